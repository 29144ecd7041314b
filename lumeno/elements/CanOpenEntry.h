#pragma once

// An element's object in the controller's CANopen object dictionary, read from its definition's
// CANOPEN text ("CANOPEN:<index>,<subindex>,<attributes>,<fourth>,<fifth>") and its ComType
// ("C<pdo><r|w>.<position>" for a process-data object).

#include <cstdint>
#include <string>
#include <string_view>

class CodeWriter;
class Element;

class CanOpenEntry {
public:
    // 1 when the CANOPEN text gave at least the index; 0 otherwise (a text without fields is
    // reported as too short).
    int parseIndex(const std::string& text, std::string_view context);
    // 1 when the ComType is valid or absent, 0 after a reported error.
    int parseComType(const std::string& text, std::string_view context);

    // The object-dictionary row of the element being written, its SDO range row or its PDO mapping
    // into the writer's tables. Always 0.
    int writeCanOpenRow(CodeWriter& writer, const std::string& name, int16_t bindataIndex, bool used,
                        const std::string& originExpr, std::string_view context);

    std::string attrText;
    std::string fifthText = "0";
    uint16_t index = 0;
    uint16_t subIndex = 0;
    uint8_t isPdo = 0;
    // 1 receive, 2 transmit, 255 none.
    uint8_t direction = 255;
    uint16_t pdoNumber = 0;
    uint16_t mapPosition = 0;
    // The C expression of the data's address; the row builds its own while it is empty.
    std::string dataExpr;
    std::string fourthText = "0";
};

// What a controller's line of canopenconf.txt sets.
struct CanOpenConfig {
    uint16_t indexOffset = 0;
    uint16_t transmitBase = 0x1A00;
    uint16_t receiveBase = 0x1600;
};
// The configuration of controller `ctrId` (its 1-based line) in the file's text; the defaults for
// what the text does not give.
CanOpenConfig readCanOpenConfig(std::string_view fileText, int32_t ctrId);

// The CANopen type name of the element's C type; empty without an element.
std::string getCanOpenTypeName(Element* element, bool descriptorMode);
