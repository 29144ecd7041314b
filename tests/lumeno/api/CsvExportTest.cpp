#include "interfaces/PlugInServices.h"
#include "interfaces/gid_vec.h"

#include "ServiceTestModel.h"
#include "lumeno/api/CsvExport.h"
#include "lumeno/api/ElementPath.h"
#include "lumeno/api/ProjectCommand.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessageBox.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/CCustomView.h"
#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "platform/Dc.h"
#include "support/FakeHost.h"
#include "support/SentMessages.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The export list's elements, each with its id, its size in the records and its place in them.
struct Listed {
    const char* path;
    int32_t id;
    int16_t size;
};
constexpr Listed listed[] = {{"setpoint", 1, 2}, {"temp", 2, 2}, {"mode", 3, 1}, {"label", 4, 8}, {"mask", 5, 1}};
constexpr std::size_t recordSize = 8 + 2 + 2 + 1 + 8 + 1;

// 12 March 2026, 08:30:05.250, then setpoint 12.50, temp 12.5, mode 2, label "ab;c", mask 5.
std::vector<uint8_t> record(int32_t second = 5) {
    std::vector<uint8_t> bytes(recordSize, 0);
    platform::storeLittleEndian<int32_t>(bytes.data(), 2026 << 16 | 3 << 8 | 12);
    platform::storeLittleEndian<int32_t>(bytes.data() + 4, ((8 * 60 + 30) * 60 + second) * 1000 + 250);
    platform::storeLittleEndian<int16_t>(bytes.data() + 8, 1250);
    platform::storeLittleEndian<int16_t>(bytes.data() + 10, 125);
    bytes[12] = 2;
    std::memcpy(bytes.data() + 13, "ab;c", 4);
    bytes[21] = 5;
    return bytes;
}

// A main program whose recording holds `count` copies of the record, read in the pieces asked for.
class RecordingHost : public FakeHost {
public:
    RecordBlock readRecords(const gid_vec&, int32_t first, int32_t maxCount, int32_t) override {
        ++reads;
        RecordBlock block;
        const int32_t n = std::max(0, std::min(maxCount, count - first));
        for (int32_t i = 0; i < n; ++i) {
            const std::vector<uint8_t> one = record();
            block.bytes.insert(block.bytes.end(), one.begin(), one.end());
        }
        block.count = n;
        return block;
    }
    int32_t count = 0;
    int reads = 0;
};

class CsvExport : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        setRuntimeMessageBox(&box);
        dlgTexts().setLanguage(1);
        std::vector<Element*>& exportList = elementState().comTypeXElements;
        exportList.clear();
        for (const Listed& l : listed) {
            Element* element = findElementByPath(l.path);
            ASSERT_NE(element, nullptr) << l.path;
            element->setElementId(l.id);
            exportList.push_back(element);
            host.listElement(l.id, l.size);
        }
    }
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    RecordingHost host;
    RecordingMessageBox box;
};

TEST_F(CsvExport, BothSeparatorsByteForByte) {
    struct Case {
        bool comma;
        bool selectionTexts;
        short mask;
        const char* expected;
    };
    const Case cases[] = {
        {true, false, 7,
         "Datum,Zeit,setpoint,temp,mode,label,mask,\r\n"
         "[-],[-],[bar],[-],[-],[],[-],\r\n"
         "12.03.2026,08:30:05.250,12.50,12.5,2,ab;c,101,\r\n"},
        {false, true, 7,
         "Datum;Zeit;setpoint;temp;mode;label;mask;\r\n"
         "[-];[-];[bar];[-];[-];[];[-];\r\n"
         "12.03.2026;08:30:05.250;12,50;12,5;Auto;ab;c;101;\r\n"},
        // Group 2 is the temperature alone.
        {false, false, 2,
         "Datum;Zeit;temp;\r\n"
         "[-];[-];[-];\r\n"
         "12.03.2026;08:30:05.250;12,5;\r\n"},
        // No group still writes the heads and the date and time.
        {true, false, 0,
         "Datum,Zeit,\r\n"
         "[-],[-],\r\n"
         "12.03.2026,08:30:05.250,\r\n"},
    };
    host.count = 1;
    for (const Case& c : cases) {
        piSetKommaAlsTrenner(c.comma);
        piSetSelektionsTextInCSV(c.selectionTexts);
        const std::filesystem::path file = dir.path() / "out.csv";
        piWriteCSV(c.mask, file.c_str());
        EXPECT_EQ(read(file), c.expected) << c.comma << " " << c.mask;
    }
    EXPECT_TRUE(box.shown.empty()) << "a given path is exported without a message";
}

TEST_F(CsvExport, EightByteNumbersAreDoublesAndOtherSizesLeaveTheirFieldEmpty) {
    Element* setpoint = findElementByPath("setpoint");
    struct Case {
        int32_t size;
        std::vector<uint8_t> bytes;
        const char* field;
    };
    std::vector<uint8_t> eight(8);
    platform::storeLittleEndian<uint64_t>(eight.data(), platform::doubleBits(1250.0));
    std::vector<uint8_t> four(4);
    platform::storeLittleEndian<int32_t>(four.data(), -70000);
    // The setpoint is signed: a byte of 200 is -56 steps, as its own type reads it.
    const Case cases[] = {
        {8, eight, "12.50"}, {4, four, "-700.00"}, {1, {200}, "-0.56"},
        {3, {1, 2, 3}, ""},  {2, {1}, ""}, // the record ends inside the value
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = record();
        bytes.resize(8);
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        const std::vector<CsvColumn> columns{{setpoint, 0, c.size, {}}, {setpoint, 0, 0, {}}};
        EXPECT_EQ(csvLine(columns, 1, bytes, {}), std::string("12.03.2026,08:30:05.250,") + c.field + ",,\r\n")
            << c.size;
    }
}

// The recorder's no-value markers, which stand where the controller sent no value (a lost line,
// the time before its first answer), leave the field empty as a value the record lacks; the same
// widths holding values stay numbers and bit strings.
TEST_F(CsvExport, AValueTheControllerDidNotSendLeavesItsFieldEmpty) {
    struct Case {
        const char* path;
        std::vector<uint8_t> bytes;
        const char* field;
    };
    const Case cases[] = {
        {"temp", {0x00, 0x80}, ""},         // the short marker of a signed value
        {"temp", {0x01, 0x80}, "-3276.7"},  // a value beside it
        {"setpoint", {0, 0, 0, 0x80}, ""},  // the long marker, as a time and a date get it
        {"setpoint", {0, 0, 0, 0}, "0.00"}, // a real 0
        {"mode", {0xFF}, ""},               // a selection's byte marker
        {"mask", {0xFF}, ""},               // three bits cannot be all of a byte's
        {"mask", {0x07}, "111"},
        // Four signed bytes of a number are the controller's integer, with its own marker beside
        // the type's.
        {"wide", {0x01, 0, 0, 0x80}, ""},
        {"wide", {0x02, 0, 0, 0x80}, "-2147483646"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.field);
        std::vector<uint8_t> bytes = record();
        bytes.resize(8);
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        const std::vector<CsvColumn> columns{{findElementByPath(c.path), 0, static_cast<int32_t>(c.bytes.size()), {}}};
        EXPECT_EQ(csvLine(columns, 0xFF, bytes, {}), std::string("12.03.2026,08:30:05.250,") + c.field + ",\r\n");
    }
}

// A time or a date column holds the text the element shows, in either separator's form; a value
// that is none leaves the field empty.
TEST_F(CsvExport, TimesAndDatesStandAsTheirElementsShowThem) {
    struct Case {
        const char* path;
        int32_t value;
        const char* field;
    };
    const Case cases[] = {
        {"clock", ((8 * 60 + 30) * 60 + 5) * 1000 + 250, "08:30:05"},
        {"clock", 0, "00:00:00"},
        {"clock", -1, ""},
        {"clock", 86'400'000, ""},
        {"clock", std::numeric_limits<int32_t>::min(), ""},
        {"day", 2026 << 16 | 2 << 8 | 11, "12.03.2026"},
        {"day", 0, ""},
        {"day", -1, ""},
        {"day", 2026 << 16 | 12 << 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.value));
        std::vector<uint8_t> bytes = record();
        bytes.resize(12);
        platform::storeLittleEndian<int32_t>(bytes.data() + 8, c.value);
        const std::vector<CsvColumn> columns{{findElementByPath(c.path), 0, 4, {}}};
        EXPECT_EQ(csvLine(columns, 0xFF, bytes, {}), std::string("12.03.2026,08:30:05.250,") + c.field + ",\r\n");
        EXPECT_EQ(csvLine(columns, 0xFF, bytes, {false, false}),
                  std::string("12.03.2026;08:30:05.250;") + c.field + ";\r\n");
    }
}

// Elements of the same name in several modules (a motor's temperature in each pump) are told apart
// by their paths; a name borne once stays as it is, and so does a column without a path.
TEST_F(CsvExport, ANameThatRepeatsIsWrittenAsEachElementsPath) {
    Element* setpoint = findElementByPath("setpoint");
    Element* temp = findElementByPath("temp");
    Element* mode = findElementByPath("mode");
    const std::vector<CsvColumn> columns{{setpoint, 0, 2, "Pump.setpoint"},
                                         {temp, 2, 2, "Pump.Motor.temp"},
                                         {temp, 4, 2, "Doser.Motor.temp"},
                                         {mode, 6, 1, "Pump.mode"},
                                         {mode, 7, 1, ""}};
    EXPECT_EQ(csvHeader(columns, 7, {}), "Datum,Zeit,setpoint,Pump.Motor.temp,Doser.Motor.temp,Pump.mode,mode,\r\n"
                                         "[-],[-],[bar],[-],[-],[-],[-],\r\n");
    // Group 2 selects the temperatures alone.
    EXPECT_EQ(csvHeader(columns, 2, {false, false}),
              "Datum;Zeit;Pump.Motor.temp;Doser.Motor.temp;\r\n[-];[-];[-];[-];\r\n");
    // The export takes each path from the recording's list of elements.
    const auto table = std::make_shared<element_table>();
    struct_entry entry;
    entry.id = 1;
    entry.size = 2;
    table->set(1, entry);
    entry.id = 2;
    entry.path = "Pump.Motor.temp";
    table->set(2, entry);
    gid_vec ids(table);
    ids.add(1);
    ids.add(2);
    const std::vector<CsvColumn> listed = csvColumns({setpoint, temp}, ids);
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].path, "");
    EXPECT_EQ(listed[1].path, "Pump.Motor.temp");
    EXPECT_EQ(listed[1].offset, 2);
}

// The file is in one encoding, the units' row too: UTF-8 where the controller keeps its texts as
// 16-bit characters or UTF-8, else the code page. A text's field holds the text as it stands, its
// blanks too, an empty text one blank; the recorder's dashes of a text without value leave the field
// empty. Every field is followed by the separator, the last one too.
TEST_F(CsvExport, TheFileIsInOneEncodingAndTextsStandAsStored) {
    struct Case {
        int16_t textCoding;
        std::vector<uint8_t> label;
        const char* header;
        const char* line;
    };
    const Case cases[] = {
        {1,
         {'-', '-', '-', '-', '-', '-', '-', 0},
         "Datum,Zeit,work,label,mode,\r\n[-],[-],[m\xC2\xB3],[],[-],\r\n",
         "12.03.2026,08:30:05.250,7,,Auto,\r\n"},
        {0,
         {'G', 'r', 0xFC, 0xDF, ' ', ' ', 0, 0},
         "Datum,Zeit,work,label,mode,\r\n[-],[-],[m\xB3],[],[-],\r\n",
         "12.03.2026,08:30:05.250,7,Gr\xFC\xDF  ,Auto,\r\n"},
        {2,
         {'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, ' ', ' '},
         "Datum,Zeit,work,label,mode,\r\n[-],[-],[m\xC2\xB3],[],[-],\r\n",
         "12.03.2026,08:30:05.250,7,Gr\xC3\xBC\xC3\x9F  ,Auto,\r\n"},
        {1,
         {'G', 0, 0xFC, 0, ' ', 0, 0, 0},
         "Datum,Zeit,work,label,mode,\r\n[-],[-],[m\xC2\xB3],[],[-],\r\n",
         "12.03.2026,08:30:05.250,7,G\xC3\xBC ,Auto,\r\n"},
        {0,
         {0, 0, 0, 0, 0, 0, 0, 0},
         "Datum,Zeit,work,label,mode,\r\n[-],[-],[m\xB3],[],[-],\r\n",
         "12.03.2026,08:30:05.250,7, ,Auto,\r\n"},
        {2,
         {' ', ' ', ' ', ' ', 0, 0, 0, 0},
         "Datum,Zeit,work,label,mode,\r\n[-],[-],[m\xC2\xB3],[],[-],\r\n",
         "12.03.2026,08:30:05.250,7,    ,Auto,\r\n"},
    };
    const std::vector<CsvColumn> columns{{findElementByPath("work"), 0, 2, {}},
                                         {findElementByPath("label"), 2, 8, {}},
                                         {findElementByPath("mode"), 10, 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.textCoding) + " " + c.line);
        std::vector<uint8_t> bytes = record();
        bytes.resize(8);
        bytes.push_back(7);
        bytes.push_back(0);
        bytes.insert(bytes.end(), c.label.begin(), c.label.end());
        bytes.push_back(2);
        const CsvOptions options{true, true, c.textCoding};
        EXPECT_EQ(csvHeader(columns, 0xFF, options), c.header);
        EXPECT_EQ(csvLine(columns, 0xFF, bytes, options), c.line);
    }
}

// Records a store period apart share their second: the time keeps all three digits of its
// milliseconds.
TEST_F(CsvExport, TimesKeepTheirMilliseconds) {
    struct Case {
        int32_t milliseconds;
        const char* time;
    };
    const Case cases[] = {{0, "00:00:00.000"}, {5, "00:00:00.005"}, {50, "00:00:00.050"}, {86'399'999, "23:59:59.999"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = record();
        platform::storeLittleEndian<int32_t>(bytes.data() + 4, c.milliseconds);
        EXPECT_EQ(csvLine({}, 1, bytes, {}), std::string("12.03.2026,") + c.time + ",\r\n");
    }
}

TEST_F(CsvExport, EveryRecordIsExportedInPieces) {
    host.count = 70000;
    const std::filesystem::path file = dir.path() / "all.csv";
    piWriteCSV(1, file.c_str());
    const std::string text = read(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 70000);
    EXPECT_EQ(host.reads, 9); // eight whole blocks of 8,192 records and the rest
}

// The program is asked to end during the export, in its first block or in its last, after eight
// blocks were written: the end is not held back, and neither the file nor a part of it stays.
TEST_F(CsvExport, AnEndAskedForDuringTheExportLeavesNoFileNorAPartOfIt) {
    class EndingHost : public TestHost {
    public:
        bool endRequested() override { return ++asked > endAfter; }
        int asked = 0;
        int endAfter = 0;
    };
    host.count = 70000;
    for (const int endAfter : {10, 66000}) {
        SCOPED_TRACE(endAfter);
        EndingHost ending;
        ending.endAfter = endAfter;
        const std::filesystem::path file = dir.path() / "ended" / "all.csv";
        std::filesystem::create_directories(file.parent_path());
        piWriteCSV(1, file.c_str());
        EXPECT_TRUE(std::filesystem::is_empty(file.parent_path()));
        EXPECT_TRUE(box.shown.empty());
        EXPECT_LT(ending.asked, 70000) << "the export went on after the end was asked for";
    }
}

TEST_F(CsvExport, NoRecordsNoFile) {
    host.count = 0;
    const std::filesystem::path file = dir.path() / "none.csv";
    piWriteCSV(1, file.c_str());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(CsvExport, AFileThatCannotBeWrittenIsReported) {
    host.count = 1;
    piWriteCSV(1, (dir.path() / "missing" / "x.csv").c_str());
    EXPECT_EQ(box.shown.size(), 1U);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// The records' layout comes from the host's id list: a host that makes none gets a refusal, and
// no file.
TEST_F(CsvExport, AHostWithoutIdListsIsRefusedWithoutAFile) {
    host.count = 1;
    host.withIdLists = false;
    const std::filesystem::path file = dir.path() / "refused.csv";
    piWriteCSV(1, file.c_str());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(host.reads, 0);
    EXPECT_EQ(box.shown.size(), 1U);
}

TEST_F(CsvExport, TheProjectScriptGetsPathAndSeparatorAsTyped) {
    dir.write("export_post.sh", "printf '%s\\n' \"$1\" \"$2\" \"$#\" > args.txt\n");
    host.count = 1;
    for (const bool comma : {true, false}) {
        piSetKommaAlsTrenner(comma);
        const std::filesystem::path file = dir.path() / "my \"data\"; $(touch pwned) .csv";
        piWriteCSV(1, file.c_str());
        EXPECT_EQ(read(dir.path() / "args.txt"), file.native() + "\n" + (comma ? "," : ";") + "\n2\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
}

TEST_F(CsvExport, AChosenFileIsToldDoneAndACancelWritesNothing) {
    class ChoosingHost : public TestHost {
    public:
        std::optional<std::filesystem::path> askSaveFileName(const SaveFileRequest& request) override {
            EXPECT_EQ(request.filters.size(), 1U);
            asked.push_back(
                {request.title, request.filters.at(0).name, request.filters.at(0).pattern, request.defaultExtension});
            return chosen;
        }
        struct Ask {
            std::u16string title;
            std::u16string filter;
            std::string pattern;
            std::string extension;
        };
        std::vector<Ask> asked;
        std::optional<std::filesystem::path> chosen;
    } program;
    host.count = 1;
    piWriteCSV(1, nullptr);
    ASSERT_EQ(program.asked.size(), 1U);
    EXPECT_EQ(program.asked[0].filter, u"CSV (*.csv)");
    EXPECT_EQ(program.asked[0].pattern, "*.csv");
    EXPECT_EQ(program.asked[0].extension, ".csv");
    EXPECT_FALSE(program.asked[0].title.empty());
    EXPECT_TRUE(box.shown.empty());

    program.chosen = dir.path() / "chosen.csv";
    piWriteCSV(1, nullptr);
    EXPECT_TRUE(std::filesystem::exists(*program.chosen));
    EXPECT_EQ(box.shown.size(), 1U) << "export done";
}

TEST_F(CsvExport, GroupListsBecomeMasks) {
    struct Case {
        std::string list;
        short mask;
    };
    const Case cases[] = {
        {"1,3 5", 21},
        {"1\t2\r\n16", static_cast<short>(0x8003)},
        {"", 0},
        {"17", 0},
        {"0", 0},
        {"33", 1},
        {"x,2", 2},
        {std::string(200, '1'), 0},
        {std::string(201, ' '), 0},
        // Numbers beyond the range count modulo 32 as the others do, the lowest one included.
        {"-99999999999,2", 2},
        {"-31", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(piGetAsciiExportMask(c.list.c_str()), c.mask) << c.list.substr(0, 20);
    }
    EXPECT_EQ(piGetAsciiExportMask(nullptr), 0);
}

TEST_F(CsvExport, TheEventTextListsTheMarkedElements) {
    findElementByPath("temp")->setValue(21.5);
    findElementByPath("mode")->setValue(1);
    // A binary element's unit is a dash.
    EXPECT_EQ(piGetEvtExport(), u"\nTemperatur:\t\t21.5 [ ]\nBetriebsart:\t\tHand [-]");
}

TEST_F(CsvExport, CommandsAreSplitIntoWordsAndNothingElse) {
    struct Case {
        std::string command;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"x \"my file.csv\" \";\"", {"x", "my file.csv", ";"}},
        {"say $(id) `id` %PATH% a&b|c>d", {"say", "$(id)", "`id`", "%PATH%", "a&b|c>d"}},
        {"\"\" \"a\"b\"c\"", {"", "abc"}},
        {"open \"to the end", {"open", "to the end"}},
        {"\t ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitCommandWords(c.command), c.words) << c.command;
    }
}

TEST_F(CsvExport, ACommandRunsInItsFolderWithoutAShellAndAnswersWhetherItStarted) {
    dir.write("show.sh", "pwd > where.txt; printf '%s|' \"$@\" > args.txt; exit 3\n");
    const std::filesystem::path before = std::filesystem::current_path();
    const std::u16string folder = platform::utf8ToUtf16(dir.path().string());
    EXPECT_EQ(piExecuteCmd(folder, u"/bin/sh show.sh \"a b\" $HOME ;"), 1);
    EXPECT_EQ(std::filesystem::current_path(), before) << "only the child's folder changes";
    EXPECT_EQ(dir.read("args.txt"), "a b|$HOME|;|");
    EXPECT_EQ(dir.read("where.txt"), dir.path().string() + "\n");

    // Whatever the program's exit code, the caller learns that it ran; the log names a failing one.
    struct Case {
        std::u16string command;
        short answer;
        std::string warned; // empty: no warning
    };
    const Case cases[] = {
        {u"/bin/sh -c \"exit 0\"", 1, ""},
        {u"/bin/sh -c \"exit 3\"", 1, "w: /bin/sh -c exit 3: exit code 3"},
        {u"/bin/sh -c \"kill -9 $$\"", -2, "w: /bin/sh -c kill -9 $$: ended by signal 9"},
        {u"no-such-program-here", -1, ""},
        {u"", -1, ""},
    };
    errHandler().setWarningLevel(1);
    for (const Case& c : cases) {
        const std::size_t earlier = sentMessages().size();
        EXPECT_EQ(piExecuteCmd(folder, c.command), c.answer) << platform::utf16ToUtf8(c.command);
        std::vector<std::string> sent = sentMessages();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(earlier));
        const bool warned = std::any_of(sent.begin(), sent.end(),
                                        [](const std::string& line) { return line.find("|w: ") != std::string::npos; });
        EXPECT_EQ(warned, !c.warned.empty()) << platform::utf16ToUtf8(c.command);
        if (!c.warned.empty()) {
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&c](const std::string& line) {
                return line.find(c.warned) != std::string::npos;
            })) << c.warned;
        }
    }
    EXPECT_EQ(piExecuteCmd(u"", u""), -1);

    // Still running after the wait: it was started, the caller goes on, the program is not ended.
    const ProjectCommandEnd late =
        startProjectCommand(dir.path(), {"/bin/sh", "-c", "sleep 1; echo done > late.txt"}, 50);
    EXPECT_EQ(late.kind, ProjectCommandEnd::Kind::StillRunning);
    EXPECT_EQ(run.runningCommands.size(), 1U);
    run.runningCommands.front().wait();
    EXPECT_EQ(dir.read("late.txt"), "done\n");
}

} // namespace

// The module a view of which took the focus last is the one printed, unless the preview took the
// focus; the preview's window is placed at the print surface's place once per module.
TEST_F(CsvExport, PrintingTakesTheFocusedViewsModuleAndPlacesThePreviewOncePerModule) {
    struct PreviewHost : TestHost {
        void placePrintPreview(const platform::Rect& place) override { places.push_back(place); }
        std::vector<platform::Rect> places;
    } host;
    Modul* root = runModel().root.get();
    Modul* pump = root->findModulByPath("Pump");
    ASSERT_NE(pump, nullptr);
    platform::Bitmap page = std::move(platform::Bitmap::create(200, 100).bitmap);
    platform::Dc dc(page);

    EXPECT_EQ(piIsSurfacePrintSelected(), 1);
    piPrint(dc, "PrinterPreview");
    piPrint(dc, "PrinterPreview");
    piPrint(dc, "Printer");
    EXPECT_EQ(host.places, (std::vector<platform::Rect>{{20, 30, 420, 330}}));

    // Bound or focused while the preview is open, a view leaves the module as it is.
    plugInSystem()->setPreviewOpen(1);
    CCustomView pumpView;
    pumpView.SetModul(pump, "0", Surface::SURFACE_VIS);
    pumpView.OnSetFocus();
    piPrint(dc, "PrinterPreview");
    EXPECT_EQ(host.places.size(), 1U) << "the preview's focus keeps the module";
    plugInSystem()->setPreviewOpen(0);
    pumpView.OnSetFocus();
    piPrint(dc, "PrinterPreview");
    ASSERT_EQ(host.places.size(), 2U);
    EXPECT_EQ(host.places[1], (platform::Rect{50, 50, 800, 600})) << "a print surface without a place";
}
