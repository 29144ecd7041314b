#pragma once

// What the element-index export of a run keeps: the indices, the tables, and the next free index
// and running offset, which carry over from element to element and module to module of one
// compilation.

#include "lumeno/codegen/ElemIdxRegistry.h"
#include "lumeno/codegen/ElemIdxTables.h"
#include "lumeno/plugin/RunBinding.h"

#include <cstdint>
#include <string_view>
#include <vector>

class Modul;

struct ElemIdxState {
    // The modules whose elements the export numbers, in order; the export takes them off the front.
    std::vector<Modul*> modules;
    ElemIdxRegistry registry;
    ElemIdxTables tables;
    int32_t nextFreeIndex = 1;
    int32_t runningOffset = 0;
    // The numbers of the independent modules, counted as the module walk reaches them.
    int16_t moduleCounter = 0;
};

template <> struct platform::BindingName<ElemIdxState> {
    static constexpr std::string_view text = "the plug-in library's element-index tables of the controller export";
};

// The current run's.
ElemIdxState& elemIdxState();

// The languages of the index texts: those of the loaded language file, at least one (the texts as
// written when there is none).
int32_t indexTextLanguageCount();
