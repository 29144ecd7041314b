#pragma once

// The CSV text of a recording: two header lines, then one line per record with its date, its time
// of day and the value of every element of the export list that the group mask selects. Every
// field, the last one too, is followed by the separator; lines end with CR LF. The whole file is
// in one encoding: UTF-8 when the controller keeps its texts as 16-bit characters or UTF-8, else
// Windows-1252, the code page of the controller's texts and of every other text of the program.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Element;
class gid_vec;

struct CsvOptions {
    // "," between the fields and a decimal point; else ";" and a decimal comma.
    bool comma = true;
    // A binary element's selection text instead of its number.
    bool selectionTexts = false;
    // How the controller keeps its texts (the setting UC): 1 16-bit characters, 2 UTF-8, any other
    // value the code page's bytes. It decides the file's encoding too.
    int16_t textCoding = 0;
};

// One element of the export list and where its value lies in a record (after the 8 bytes of time
// stamp); an offset of -1 when the record holds no value of it. `path` is the element's module path
// and name as the id list knows it, empty when it knows none.
struct CsvColumn {
    Element* element = nullptr;
    int32_t offset = -1;
    int32_t size = 0;
    std::string path;
};

// Where the records of the id list that holds the elements' ids lay out their values.
std::vector<CsvColumn> csvColumns(const std::vector<Element*>& exportList, const gid_vec& ids);

// Whether the element's export mask shares a bit with the group mask.
bool isCsvSelected(const Element& element, uint16_t groupMask);

// The two header lines: the date and time columns' texts and the selected elements' names, then
// "[-]" twice and their units in brackets (a unit of one blank as "-"). A name that more than one
// selected element bears is written as each one's path, so that the columns can be told apart.
std::string csvHeader(const std::vector<CsvColumn>& columns, uint16_t groupMask, const CsvOptions& options);

// The line of one record (8 bytes of time stamp, then the values). A value that the record does
// not hold wholly, or of a size that no number has, leaves its field empty, so that the columns
// stay under their heads. A number is read as the element's own type (its sign and size, or the
// float it is forced to). A text (a string's value, a selection text) is written as it stands, an
// empty one as one blank; a value the controller did not send leaves its field empty.
std::string csvLine(const std::vector<CsvColumn>& columns, uint16_t groupMask, std::span<const uint8_t> record,
                    const CsvOptions& options);
