#pragma once

// What the object-dictionary rows of a controller export collect for the CANopen tables of the
// generated sources: the object rows sorted by index and subindex, the SDO range rows, the value
// descriptors and the PDO mapping objects of each direction, sorted by PDO number.

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

class Element;

// The mapping object of one PDO number and direction.
class PDO_OBJ {
public:
    static constexpr int positions = 8;

    PDO_OBJ(uint8_t direction, uint16_t pdoNumber, uint16_t base)
        : pdoNumber(pdoNumber), base(base), direction(direction) {}

    // Places the element at its mapping position (0 to 7) with its object's index, subindex and
    // size; false, and nothing placed, outside the positions.
    bool addElement(Element* element, uint16_t index, uint16_t subIndex, int16_t size, uint16_t position);

    struct Mapping {
        Element* element = nullptr;
        uint16_t index = 0;
        uint16_t subIndex = 0;
        int16_t size = 0;
    };
    std::array<Mapping, positions> mappings{};
    uint16_t pdoNumber;
    uint16_t base;
    // 1 receive, 2 transmit.
    uint8_t direction;
};

class CanOpenTables {
public:
    struct Object {
        std::string row;
        uint16_t index = 0;
        uint16_t subIndex = 0;
    };
    // Inserted behind the objects of a lower or equal index and subindex.
    void addObject(std::string row, uint16_t index, uint16_t subIndex);
    const std::vector<Object>& objects() const { return objects_; }

    // The mapping object of that direction and number, made (at its sorted place) when missing.
    PDO_OBJ& pdo(uint8_t direction, uint16_t pdoNumber, uint16_t base);
    // Ascending PDO numbers.
    const std::list<PDO_OBJ>& transmitPdos() const { return transmit_; }
    const std::list<PDO_OBJ>& receivePdos() const { return receive_; }

    int32_t sdoCount = 0;
    std::string sdoRanges;
    std::string descriptors;

private:
    std::vector<Object> objects_;
    std::list<PDO_OBJ> transmit_;
    std::list<PDO_OBJ> receive_;
};
