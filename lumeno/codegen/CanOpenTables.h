#pragma once

// What the object-dictionary rows of a controller export collect for the CANopen object dictionary
// of the generated sources, vL_OBD_APP.c and vL_OBD_APP.h: the object rows sorted by index, the SDO
// rows, the value descriptors and the PDO mapping objects of each direction, sorted by PDO number.

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Element;

// What the tables keep of an element; the writer lies below the elements, whose row writer hands
// these over.
struct CanOpenElement {
    Element* element = nullptr;
    // The name that reports about it give.
    std::string name;
    // Where reports about the element, and about its module, point.
    std::string context;
    std::string modulContext;
    // The access attributes of its CANopen object.
    std::string attribute;
};

// One object of the dictionary: the element's finished row.
struct CO_OBJ_DIR {
    std::string row;
    uint32_t index = 0;
    int32_t subIndex = 0;
    Element* element = nullptr;
    std::string elementName;
};

// The mapping object of one PDO number and direction.
class PDO_OBJ {
public:
    static constexpr int positions = 8;

    PDO_OBJ(uint8_t direction, uint16_t pdoNumber, uint16_t base)
        : pdoNumber(pdoNumber), base(base), direction(direction) {}

    // Places the element at its mapping position (0 to 7) with the mapping entry of its object:
    // index, subindex and length in bits. 1; 0, reported and nothing placed, for a position outside
    // 0 to 7 or one already taken.
    int addElement(const CanOpenElement& element, uint16_t index, uint8_t subIndex, int16_t size, int position);
    // The positions taken.
    int countEntries() const;
    // The mapping record "rp<n>" or "tp<n>" (n = `mappingNumber`) with its value descriptors, and its
    // row of the object directory, which names the mapping object of row `rowNumber`.
    void writeMapping(std::string& mappingText, std::string& directoryRow, int mappingNumber, int rowNumber) const;

    struct Mapping {
        Element* element = nullptr;
        std::string name;
        std::string attribute;
        uint16_t index = 0;
        uint8_t subIndex = 0;
        int16_t size = 0;
        // The 32-bit mapping entry as C text; "0" while the position is free.
        std::string text = "0";
    };
    std::array<Mapping, positions> mappings{};
    uint16_t pdoNumber;
    uint16_t base;
    // 1 receive, 2 transmit.
    uint8_t direction;
};

// The node table of canopenconf.txt: each line's text up to and including its first ",".
struct CanOpenNodes {
    int32_t count = 0;
    std::string ids;
    // Lines (from 1) of more than 99 characters, whose further pieces the table takes as lines of
    // their own, and lines with text but without a ",", which the table leaves out.
    std::vector<int32_t> longLines;
    std::vector<int32_t> linesWithoutNode;
};
CanOpenNodes readCanOpenNodes(std::string_view fileText);

// The bytes of canopenconf.txt, as the output or the project folder holds it; nothing without the
// file. A file there that cannot be read (a FIFO, a device, a folder, larger than a project's file
// may be) gives nothing too, and, when `report`, an error that names it and why.
std::optional<std::string> readCanOpenConfFile(bool report);

class CanOpenTables {
public:
    // Inserts the object behind the last one of a smaller index, so that among equal indexes the
    // newest comes first. An object of the same index clashes, unless `indexOnly` also of the same
    // subindex; the first clash is reported when `reportClash`. The object goes in all the same.
    void addObject(std::string row, uint32_t index, int32_t subIndex, const CanOpenElement& element, bool indexOnly,
                   bool reportClash);
    const std::vector<CO_OBJ_DIR>& objects() const { return objects_; }

    // The mapping object of that direction and number, made (at its sorted place) when missing.
    PDO_OBJ& pdo(uint8_t direction, uint16_t pdoNumber, uint16_t base);
    // Ascending PDO numbers.
    const std::list<PDO_OBJ>& transmitPdos() const { return transmit_; }
    const std::list<PDO_OBJ>& receivePdos() const { return receive_; }

    // Writes vL_OBD_APP.c and vL_OBD_APP.h when there are SDO rows or PDOs; `directoryLayout` (COT=1)
    // makes one object directory with value descriptors instead of the tables by index range.
    // canopenconf.txt gives the node table. False when a file could not be made or written (each
    // reported as -31).
    bool writeFiles(bool directoryLayout);

    int32_t sdoCount = 0;
    std::string sdoRanges;
    std::string descriptors;

private:
    std::vector<CO_OBJ_DIR> objects_;
    std::list<PDO_OBJ> transmit_;
    std::list<PDO_OBJ> receive_;
};
