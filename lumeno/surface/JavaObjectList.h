#pragma once

// The Java export of one surface's chain as a list of its own: the objects link to each other and
// not to whatever was exported around them, and a shape standing on the surface itself (not in a
// picture) gets a picture and a placing of its own, so that it is reachable from the list like
// every other object, in its place in the chain.

#include <string>

class JavaExport;
class VisObj;

// Exports the chain from `first` and answers the name of its last object ("null" for a list that
// exported none). The writer's object and part chains are as before afterwards.
std::string emitJavaObjectList(JavaExport& writer, VisObj* first);
