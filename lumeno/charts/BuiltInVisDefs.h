#pragma once

// The display definitions that every run has before the model adds its own: texts, bars and
// radio buttons of the element fields and the definitions of the charts. The charts' room sees
// both kinds, so it fills the list that the fields keep.

struct VisDefList;

// Appends the built-in definitions in their list order.
void appendBuiltInVisDefs(VisDefList& list);
