#pragma once

// The module C tables of the controller export's target, written through the run's code writer.

class Factory;

// The element tables of the tree, then its structures and descriptors, for the root as the target.
// Nothing without a code writer or a module tree.
void exportModuleTables(Factory& factory);
