#pragma once

// The memory-layout list "struct.lst" that the design compilation writes into the project: a head
// with the image sizes of each controller target, a line of dashes, then one tab-separated line
// per element exchanged with the controller. The main program and the plug-in both read it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Element ids are numbered by the design compilation from 1; anything beyond this is a broken list,
// not a controller, and would only make the id-indexed element table huge.
constexpr int32_t maxElementId = (1 << 20) - 1;

// Value types, the index into structTypeNames.
constexpr std::array<std::string_view, 11> structTypeNames{"BYTE", "FLOAT",  "STRING", "DATE",   "TIME", "SHORT",
                                                           "LONG", "DOUBLE", "CHAR",   "USHORT", "ULONG"};
// Element kinds, the index into structKindNames.
constexpr std::array<std::string_view, 22> structKindNames{
    "LOCAL", "EVAL", "SIM", "MEAS", "PAR", "RECIPE", "DI",   "DO", "AI",      "AO",    "CNT",
    "POS",   "DRV",  "EVT", "MSG",  "DIP", "DOP",    "FLAG", "TI", "PROCESS", "CONST", "_SYSTEM"};

// The place in a controller image that a line's address text names: "120", "34/3" (bit 3 of the
// byte at 34), "10/34" (a protocol's mark, no bit), "200,0.1" (scale 0.1), "34/3,0.5", each
// perhaps followed by the element's embedded databases (";B1B3").
struct ImagePlace {
    int32_t offset = 0;
    std::optional<int> bit;
    std::optional<double> scale;
};

// None for every other text: the list also carries texts of the model where an element has no
// place (an input not on the controller keeps "DI25"), and a number inside such a text is no offset.
std::optional<ImagePlace> parseImagePlace(std::string_view address);

// One element line.
struct struct_entry {
    int32_t id = 0;
    int type = 0;
    int16_t size = 0;
    int kind = 0;
    std::string path;    // module path and element name joined by points
    float period = 0.0F; // sampling period in seconds
    std::string address; // where the value lies in the controller's images
    int area = 0;        // recording record: 0 none, 1 measurement, 2 parameter, 3 event
};

// The head of the list: one value per controller target and key, in the order of the lines.
class struct_header {
public:
    enum class List { IOLen, FlagLen, ParamLen, ProcLen, CtrID, ParamAlignCorr, ProcAlignCorr };

    // Each getter answers 0 for an index beyond its list.
    int ioLen(int index) const { return value(List::IOLen, index); }
    int flagLen(int index) const { return value(List::FlagLen, index); }
    int paramLen(int index) const { return value(List::ParamLen, index); }
    int procLen(int index) const { return value(List::ProcLen, index); }
    int ctrId(int index) const { return value(List::CtrID, index); }
    int paramAlignCorr(int index) const { return value(List::ParamAlignCorr, index); }
    int procAlignCorr(int index) const { return value(List::ProcAlignCorr, index); }

    // The number of controller targets: one "CtrID" line each.
    int targetCount() const { return static_cast<int>(lists_[static_cast<int>(List::CtrID)].size()); }

    int16_t alignment() const { return alignment_; }
    // The length of one image over all targets, which the readers lay one after the other (the
    // flags of each target but the last filled up to the alignment); none when the head names none.
    std::optional<int64_t> imageLength(List list) const;
    // Only positive alignments are taken.
    void setAlignment(int16_t alignment);

    void append(List list, int value) { lists_[static_cast<int>(list)].push_back(value); }

private:
    int value(List list, int index) const;

    std::array<std::vector<int>, 7> lists_;
    int16_t alignment_ = 4;
};

// Where the reader's complaints go beyond the log: the error handler of the program or plug-in
// whose run reads the list. The number -100 means the text is the whole message.
using StructListMessageSink =
    std::function<void(const std::string& text, const std::string& context, int16_t number, int16_t category)>;

// Logs the text and hands it to the sink, when there is one, as a plain-text message.
void reportStructListProblem(const StructListMessageSink& sink, const std::string& text);

// One reading of the list: its element entries in file order.
class struct_list {
public:
    // Reads the list from the project's run folder. `header` may be null; the head is then read but
    // not kept. A missing file leaves the list empty. Every problem is logged and handed to `sink`.
    struct_list(const char* fileName, struct_header* header, const StructListMessageSink& sink = {});

    const std::vector<struct_entry>& entries() const { return entries_; }
    // False when the file could not be opened.
    bool found() const { return found_; }

    // The file that a reading of `fileName` opens, or an empty path when it is not there. The run
    // folder of a program started from the project's "win" folder is that folder's parent.
    static std::filesystem::path locate(const char* fileName);
    // The folder the list is read from, as 8-bit text.
    static std::string runFolder();

private:
    void read(const std::filesystem::path& path, std::string_view text, struct_header& header,
              const StructListMessageSink& sink);

    std::vector<struct_entry> entries_;
    bool found_ = false;
};
