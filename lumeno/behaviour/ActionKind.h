#pragma once

#include "lumeno/behaviour/Action.h"

#include <cstdint>
#include <memory>
#include <string_view>

// What the classes share: the type code, the DID under the class's context word, the clone (the
// class's member-wise copy, so a field added to a class is copied without further ado).
template <class Self> class ActionKind : public Action {
public:
    int16_t getType() const override { return Self::typeCode; }
    std::unique_ptr<Action> clone() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
    void setAttribute(std::string_view name, std::string_view value) override {
        if (name == "DID") {
            takeDid(Self::contextWord, value);
        }
    }
};
