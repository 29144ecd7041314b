#pragma once

// Who owns an element's value decides what it shows before a source answered and where the
// source cannot read it.

class Element;

// Whether the program holds the value itself (a local value, an evaluation, a key, a constant, or
// an element without a role on the controller): it shows its own value, the standard value
// included, from the start. Any other value is the controller's and shows only what it sent.
bool holdsOwnValue(const Element& element);

// A value of the controller that struct.lst gives no place: the program never reads it, so it has
// no value, online, offline and in a play-back.
bool isUnreadControllerValue(const Element& element);

// The no-value marker of a number element's type: the float marker for the counting kinds and for
// sizes other than 1, 2 and 4 bytes, else the limit of its integer type.
double numberNoValue(const Element& element);
