#pragma once

// What the user-code translator asks of the model it translates for. The translator lies below the
// model: the model answers through this interface, set on the translator by whoever binds the two.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ElementDef;
class UserCodeTranslator;

class UserCodeModel {
public:
    virtual ~UserCodeModel() = default;

    // Resolves the "$" reference at `start` of the translator's text and puts its C text in its
    // place; answers the position after the replacement, or `start` when the reference failed (it
    // keeps its "$" as "S" then, and the failure was reported).
    virtual std::size_t translateReference(UserCodeTranslator& translator, std::size_t start) = 0;

    // What a value token needs of an element definition's data type.
    struct ValueType {
        // 1 numeric, 2 selection, 3 string, 4 time, 5 date.
        int16_t type = 0;
        // The numeric type's decimals.
        int32_t decimals = 0;
        int16_t byteSize = 0;
        // The type's name as the model writes it.
        std::string name;
        // The selections' Defines in their order.
        std::vector<std::string> defines;
    };
    // Nothing when the definition has no data type.
    virtual std::optional<ValueType> valueType(const ElementDef& definition) = 0;
};
