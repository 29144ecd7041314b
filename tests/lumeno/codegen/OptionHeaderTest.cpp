/*
 * Checks the generated header qlnum.h in two steps: its text is built in memory from a set of
 * inputs, then written into the project folder only where the old file differs. The first test
 * compares the complete text. The others place a file, or a directory of the same name, and look
 * at the return value, the time stamp and the bytes left behind. A placed file must be aged before
 * the write, or a rewrite could not be told from an untouched file.
 */
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/codegen/OptionHeader.h"

#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using targetfiles::TargetFilesTest;
using namespace std::chrono_literals;

class OptionHeader : public TargetFilesTest {
protected:
    std::filesystem::path header() const { return dir / "qlnum.h"; }
    void put(const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so its flush cannot renew the
        // time stamp set next. Binary mode keeps the \r\n pairs as given.
        std::ofstream(header(), std::ios::binary) << bytes;
        // Back in time, so that a rewrite shows in the time stamp.
        std::filesystem::last_write_time(header(), std::filesystem::file_time_type::clock::now() - 1h);
    }
};

// The switches come in their order before the display's lines and the define list's body.
TEST_F(OptionHeader, TheSwitchesComeBeforeTheDisplayAndTheBody) {
    EmbDisplay display;
    OptionHeaderInputs in;
    // Goes into pack(push, 4); the BINARYALIGNMENT 2 further down comes from the body and is
    // independent of it.
    in.alignment = 4;
    in.farPointers = true;
    in.embeddedHmi = false;
    in.attributes = false;
    in.forceMode = false;
    // The define tells only that a value is set: 5 still gives EXTENDED_KALI 1.
    in.extendedCalibration = 5;
    in.usesChipCardModule = true;
    in.display = &display;
    in.body = "#define BINARYALIGNMENT\t2\r\n";
    EXPECT_EQ(optionHeaderText(in),
              "#ifndef ___QLNUM_H___\r\n#define ___QLNUM_H___\r\n"
              "\r\n#ifndef ___CTR___\r\n#define QL_PACK_BEGIN\t_Pragma(\"pack(push, 4)\")\r\n"
              "#define QL_PACK_END\t_Pragma(\"pack(pop)\")\r\n#define __far\r\n"
              "#else\r\n#define QL_PACK_BEGIN\r\n#define QL_PACK_END\r\n#endif\r\nQL_PACK_BEGIN\r\n\r\n"
              "#ifdef ___CTR___\r\ntypedef long IMG_long;\r\ntypedef unsigned long IMG_ulong;\r\n"
              "#else\r\ntypedef int IMG_long;\r\ntypedef unsigned int IMG_ulong;\r\n"
              "typedef char IMG_long_has_not_the_4_bytes_of_struct_lst[sizeof(IMG_long) == 4 ? 1 : -1];\r\n"
              "#endif\r\n\r\n"
              "#define\tNO_EMB_HMI\t1\r\n#define\tNO_EMB_ATTR\t1\r\n#define\tNO_FORCEMODE\t1\r\n"
              "#define\tEXTENDED_KALI\t1\r\n#define\tMODUL_CHIPCARD\t1\r\n"
              "\r\n#define CHARSIZE_Y\t8\r\n#define MAXLINES8\t1\r\n#define MAXCOLUMNS21\t1\r\n"
              "#define NUMCURKEYS\t4\r\n#define NUMFKEYS\t1\r\n"
              "#define BINARYALIGNMENT\t2\r\nQL_PACK_END\r\n#endif //___QLNUM_H___\r\n");
}

// The file is rewritten only when its text up to its end or a byte 0xFF differs.
TEST_F(OptionHeader, AnUnchangedHeaderKeepsItsTimeStamp) {
    const std::string text = optionHeaderText(OptionHeaderInputs{});
    struct Case {
        const char* what;
        std::string old;
        bool rewritten;
    };
    // With 0xFF after 20 bytes, the old text counts as those 20 bytes only and so differs,
    // although the rest of the file matches.
    const Case cases[] = {
        {"the same text", text, false},
        {"the same text, then 0xFF and leftovers", text + "\xFF" + "junk", false},
        {"0xFF inside", text.substr(0, 20) + "\xFF" + text.substr(20), true},
        {"another define", text + "#define X\t1\r\n", true},
        {"shorter", text.substr(0, text.size() - 1), true},
    };
    for (const Case& c : cases) {
        put(c.old);
        const auto before = std::filesystem::last_write_time(header());
        EXPECT_TRUE(writeOptionHeader(text)) << c.what;
        EXPECT_EQ(std::filesystem::last_write_time(header()) != before, c.rewritten) << c.what;
        // An accepted file keeps even its leftovers behind the 0xFF; a rewritten one holds exactly
        // the new text.
        EXPECT_EQ(dir.read("qlnum.h"), c.rewritten ? text : c.old) << c.what;
    }
    // A missing header counts as different and is created.
    std::filesystem::remove(header());
    EXPECT_TRUE(writeOptionHeader(text));
    EXPECT_EQ(dir.read("qlnum.h"), text);
}

// A header that cannot be replaced is an export error, not a silent stale file.
TEST_F(OptionHeader, AHeaderThatCannotBeWrittenIsReported) {
    // A directory in the header's place makes the write fail whatever rights the test runs with.
    std::filesystem::create_directory(header());
    EXPECT_FALSE(writeOptionHeader("#define X\r\n"));
    EXPECT_TRUE(reportedUnwritten("qlnum.h"));
    EXPECT_TRUE(std::filesystem::is_directory(header()));
}

} // namespace
