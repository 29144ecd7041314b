#pragma once

// The copy rows of every kind of surface object that a module instance copies. The kinds live in
// the rooms from the surfaces up to the action objects; this room sees them all, so it fills the
// table that the surfaces keep.

class VisObjCopies;

// Adds the row of every kind that can be copied.
void registerVisObjCopies(VisObjCopies& copies);
