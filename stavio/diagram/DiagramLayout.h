#pragma once

// Places the nodes of a diagram so that its picture can be read: each node as large as its
// drawing needs, children inside their parent, no two nodes on one another.
//
// A diagram whose every node has a stored place keeps its arrangement: the places are stretched
// (each axis by one factor) until every node's stored box holds what the node draws. A diagram
// with a node without a stored place is laid out by the graph layout library: its transitions
// or flows become edges, unit states clusters around their children, and the concurrent regions
// of a unit state lie side by side below its texts. The places are handed to the nodes as their
// laid-out positions, which the drawing takes in place of the stored ones; transitions get the
// layout's bend points and label places.

#include "platform/Dc.h"

class DiagramRoot;

// False, with the reason in `error`, when the graph layout failed; the diagram then keeps the
// drawing's own placing.
bool layoutDiagram(DiagramRoot& root, platform::Dc& measure, std::string& error);
