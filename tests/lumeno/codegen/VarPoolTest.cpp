/*
 * Checks where the variables of generated C code end up. VarPool hands out offset expressions into
 * pools that surfaces share, while TypedVarPool hands out the names of single global variables.
 * Offsets are compared as they are returned; pool sizes are read after closeSurface from the
 * defines it leaves behind. The last test joins the C text of both classes and lets gcc compile
 * it.
 */
#include "lumeno/codegen/DataSegmenter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/VarPool.h"

#include "support/CSyntaxCheck.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class VarPools : public RunTest {};

std::string dataOf(const std::string& name) {
    // A missing define gives "-", so a failed check tells it apart from a define whose data is
    // empty.
    const Define* define = Define::find(name);
    return define ? define->data : "-";
}

// Slots start aligned; each surface starts again at 0, the unique part lies behind the largest.
TEST_F(VarPools, SlotsAreAlignedAndSurfacesShareThePool) {
    VarPool pool(2);
    // The first argument is a type code, not a size: 3 is a char, 2 a short. The char at 0 ends at
    // 1, so the short moves up to 2 and ends at 4; the next char ends at 5, which the alignment of
    // 2 rounds to the 6 checked below.
    EXPECT_EQ(pool.allocate(3, false), "0");
    EXPECT_EQ(pool.allocate(2, false), "2");
    EXPECT_EQ(pool.allocate(3, false), "4");
    EXPECT_EQ(pool.surfaceOffset(false), 6);
    // Type 7 has a pool of its own, so it starts at 0 although the other pool already stands at 6.
    EXPECT_EQ(pool.allocate(7, false), "0");
    EXPECT_EQ(pool.allocate(7, true), "QL_UNIQUEPROPPOOL + 0");

    VarPool shared(2);
    shared.allocateObject(10, false);
    shared.closeSurface();
    EXPECT_EQ(shared.allocate(1, false), "0");
    EXPECT_EQ(shared.allocate(2, false), "4");
    shared.closeSurface();
    EXPECT_EQ(shared.allocate(1, true), "QL_UNIQUEPOOL + 0");
    shared.closeSurface();
    // The first surface needs 10, the second only 4 + 2 = 6, so the unique part begins at 10. Its
    // long takes 4 more, which makes 14; the length of 16 is one alignment unit above that.
    EXPECT_EQ(dataOf("QL_UNIQUEPOOL"), "(VARPOOL_IDX)10");
    EXPECT_EQ(dataOf("QL_VARPOOL_LENGTH"), "16");
    EXPECT_EQ(dataOf("QL_UNIQUEPROPPOOL"), "(VARPOOL_IDX)0");
    EXPECT_EQ(dataOf("QL_PROPPOOL_LENGTH"), "1");
    EXPECT_TRUE(Define::find("QL_VARPOOL_LENGTH")->optionHeader);
}

// Surfaces without slots still give pools of one unit; a define made before keeps its flags.
TEST_F(VarPools, EmptyPoolsHaveOneUnit) {
    // The value 9 has to give way to the computed 1, while the false flag has to survive.
    addDefine(Define("QL_PROPPOOL_LENGTH", "9", "", false));
    VarPool pool(4);
    pool.closeSurface();
    EXPECT_EQ(dataOf("QL_VARPOOL_LENGTH"), "4");
    EXPECT_EQ(dataOf("QL_PROPPOOL_LENGTH"), "1");
    EXPECT_FALSE(Define::find("QL_PROPPOOL_LENGTH")->optionHeader);
    EXPECT_EQ(VarPool(0).allocate(3, false), "0");
}

// Help variables are named per type; codes outside 1 to 7 give nothing and count nothing.
TEST_F(VarPools, HelpVariablesAreNamedAndCastByType) {
    TypedVarPool pool;
    EXPECT_EQ(pool.allocate(0), "");
    EXPECT_EQ(pool.addressOf(8), "");
    // Asking for an address also allocates: the second call for the same type yields number 1, not
    // the first variable again.
    EXPECT_EQ(pool.addressOf(4), "(unsigned long QL_MRAM *)&G_ULong_0");
    EXPECT_EQ(pool.addressOf(4), "(unsigned long QL_MRAM *)&G_ULong_1");
    EXPECT_EQ(pool.addressOf(7), "(long QL_MRAM *)&G_PropLong_0");
    EXPECT_EQ(pool.allocate(2), "G_Short_0");
    EXPECT_EQ(pool.allocate(3), "G_Char_0");
    EXPECT_EQ(pool.allocate(6), "G_Byte_0");
    EXPECT_EQ(pool.count(0), 0);
    EXPECT_EQ(pool.count(8), 0);
    EXPECT_EQ(pool.writeExterns(), "#ifndef NO_EMB_HMI\r\nextern short QL_MRAM G_Short_0;\r\n"
                                   "extern unsigned char QL_MRAM G_Byte_0;\r\n"
                                   "extern unsigned long QL_MRAM G_ULong_0;\r\nextern unsigned long QL_MRAM G_ULong_1;\r\n"
                                   "extern signed char QL_MRAM G_Char_0;\r\n#ifdef QL_PROPFONT\r\n"
                                   "extern long QL_MRAM G_PropLong_0;\r\n#endif /* QL_PROPFONT */\r\n"
                                   "#endif /* NO_EMB_HMI */\r\n");

    TypedVarPool plain;
    plain.allocate(1);
    EXPECT_EQ(plain.writeDefinitions(nullptr),
              "#ifndef NO_EMB_HMI\r\n\tlong QL_MRAM G_Long_0 = LNOVAL;\r\n#endif /* NO_EMB_HMI */\r\n");
    // The externs carry the QL_PROPFONT guard even with no type 7 variable in it; the definitions
    // above leave it out.
    EXPECT_EQ(plain.writeExterns(), "#ifndef NO_EMB_HMI\r\nextern long QL_MRAM G_Long_0;\r\n#ifdef QL_PROPFONT\r\n"
                                    "#endif /* QL_PROPFONT */\r\n#endif /* NO_EMB_HMI */\r\n");
}

// The definitions compile with and without data sections, and the sections change where the
// next variable would overfill one.
TEST_F(VarPools, TheDefinitionsCompileWithAndWithoutSections) {
    TypedVarPool pool;
    for (int16_t type = 1; type <= 7; ++type) {
        pool.allocate(type);
        pool.allocate(type);
    }
    DataSegmenter idata("#PRAGMAIDATA", "#PRAGMAIDATAEND", 6);
    DataSegmenter udata("#PRAGMAUDATA", "#PRAGMAUDATAEND", 6);
    const std::string sectioned = pool.writeDefinitions(&idata) + VarPool::writeDefinitions(&udata);
    // With a limit of 6, one long of 4 fits but a second would make 8, so section 1 must end and
    // section 2 begin directly after it.
    EXPECT_NE(sectioned.find("#PRAGMAIDATAEND\r\n#PRAGMAIDATA(2)"), std::string::npos) << sectioned;
    EXPECT_NE(sectioned.find("#PRAGMAUDATA("), std::string::npos) << sectioned;
    const std::string plain = pool.writeDefinitions(nullptr) + VarPool::writeDefinitions(nullptr);
    EXPECT_EQ(plain.find("#PRAGMA"), std::string::npos);
    if (!haveGcc()) {
        GTEST_SKIP() << "gcc is not installed";
    }
    // QL_PROPFONT is defined so that the guarded type 7 variables are compiled as well.
    const std::string prelude = "#define QL_MRAM\n#define QL_PROPFONT\n#define LNOVAL (-2147483647L-1)\n"
                                "#define SNOVAL (-32768)\n#define CNOVAL (-128)\n#define ULNOVAL 0xFFFFFFFFUL\n"
                                "#define USNOVAL 0xFFFF\n#define BNOVAL 0xFF\n#define QL_VARPOOL_LENGTH 16\n"
                                "#define QL_PROPPOOL_LENGTH 1\n";
    for (const std::string& text : {sectioned, plain}) {
        // With the externs in front of the definitions, gcc also rejects a variable whose two
        // declarations differ in type.
        const std::string externs = pool.writeExterns() + VarPool::writeExterns();
        EXPECT_TRUE(compilesAsC(dir, prelude + externs + text)) << text;
    }
}

} // namespace
