#pragma once

// What the documentation tables of the simulation library are told in the HTML export modes: the
// definitions with their instance counts, each module instance with its definition, and each
// derivation. Nothing outside those modes or while the library lacks the entry point.

#include <cstdint>

class Modul;
class ModulDef;

// The module, its sub-modules and its following siblings; `flags` the access bits gathered on the
// way down.
void announceInstances(Modul* modul, uint16_t flags);
// This definition and every following one.
void announceDefinitions(ModulDef* first);
void announceDerivation(const ModulDef& derived, const ModulDef& base);
