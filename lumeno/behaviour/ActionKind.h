#pragma once

#include "lumeno/behaviour/Action.h"

#include <cstdint>
#include <memory>
#include <string_view>

// What the classes share: the type code, the DID under the class's context word, the clone.
template <class Self> class ActionKind : public Action {
public:
    int16_t getType() const override { return Self::typeCode; }
    std::unique_ptr<Action> clone() const override {
        auto copy = std::make_unique<Self>();
        copyBaseInto(*copy);
        return copy;
    }
    void setAttribute(std::string_view name, std::string_view value) override {
        if (name == "DID") {
            takeDid(Self::contextWord, value);
        }
    }
};
