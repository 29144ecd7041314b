#pragma once

#include "lumeno/codegen/CodeWriter.h"
#include "support/VisObjSupport.h"

#include <cstddef>
#include <string>
#include <vector>

// The blocks of a binary data file from the `from`-th on, each as hexadecimal text.
inline std::vector<std::string> recordsOf(const BinDataFile& file, std::size_t from) {
    std::vector<std::string> out;
    const auto& blocks = file.blocks();
    for (std::size_t i = from; i < blocks.size(); ++i) {
        out.push_back(visobjtest::hex(file.bytes().substr(static_cast<std::size_t>(blocks[i].index) * file.alignment(),
                                                          static_cast<std::size_t>(blocks[i].size))));
    }
    return out;
}
