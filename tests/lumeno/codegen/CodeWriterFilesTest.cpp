/*
 * Checks the target files a CodeWriter produces and the sections it collects in memory. The file
 * tests open a writer on the fixture's folder, feed it, destroy it and then read the files back,
 * because the writer's end puts the closing texts in place. Heads and tails are compared as exact
 * text, while the date is matched by a pattern and the pools' parts come from the pools' own
 * functions. The later tests build a CodeWriter directly and read its sections, where a virtual
 * module, the emit switch or a format flag decides whether an added text is kept.
 */
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/ControllerTables.h"
#include "lumeno/model/Modul.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace std::string_literals;
using targetfiles::banner;
using targetfiles::filesIn;

namespace {

class CodeWriterFiles : public targetfiles::TargetFilesTest {};

// Kept in sorted order, because the vector is compared element by element with what filesIn
// returns; the capital C stands first as in byte order.
const std::vector<std::string> allFiles{"CharsOver800h.bin", "ctr.ini",  "ctr.txt",  "doku.ini",   "doku.txt",
                                        "ksml.bmp",          "module.c", "module.h", "module.ref", "project.io",
                                        "project.tio",       "qlnum.h",  "source.c", "source.h"};
// These come on top of allFiles when splitSources is set; source.c itself is still made then.
const std::vector<std::string> splitFiles{"source_eldef.c", "source_helpvar.c", "source_moddef.c", "source_visdef.c"};

// Each source's head, as far as the opening writes it: the banner and its include lines.
TEST_F(CodeWriterFiles, TheSourcesGetTheirHeadsWithAndWithoutSplitSources) {
    // The part common to the heads of all cases; the cases differ in whether init, attributes or
    // both follow it.
    const std::string includes = "#include \"stdafx.h\"\r\n#include \"include_all.h\"\r\n"
                                 "#include \"source.h\"\r\n#include \"module.h\"\r\n\r\n#include <win.h>\r\n\r\n";
    const std::string init = "#include \"ctr_init.h\"\r\n\r\n";
    const std::string attributes = "\r\n#ifndef NO_EMB_ATTR\r\n";
    struct Case {
        bool split;
        const char* file;
        std::string head;
    };
    // Splitting leaves the head of source.c as it is. The attribute guard opens in source.c and
    // source_eldef.c, the init include stands in source.c and source_helpvar.c, and the other two
    // go no further than the common includes.
    const Case cases[] = {
        {false, "source.c", banner + includes + init + attributes},
        {true, "source.c", banner + includes + init + attributes},
        {true, "source_eldef.c", banner + includes + attributes},
        {true, "source_visdef.c", banner + includes},
        {true, "source_moddef.c", banner + includes},
        {true, "source_helpvar.c", banner + includes + init},
    };
    for (const Case& c : cases) {
        CodeWriter::Format format;
        format.splitSources = c.split;
        // The writer is destroyed at once, so the files are complete before they are listed and
        // read.
        openWriter(format).reset();
        std::vector<std::string> expected = allFiles;
        if (c.split) {
            expected.insert(expected.end(), splitFiles.begin(), splitFiles.end());
            // An underscore sorts behind a dot in ASCII, so source_eldef.c and its companions
            // belong after source.h.
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(filesIn(dir.path()), expected) << c.file;
        // Cutting the text to the length of the head leaves out whatever the writer's end put
        // behind it.
        EXPECT_EQ(file(c.file).substr(0, c.head.size()), c.head) << c.file << " split " << c.split;
        // Each split case must make these files anew instead of finding those of the case before.
        // In the unsplit case there is nothing to delete, and remove then returns false without
        // throwing.
        for (const std::string& name : splitFiles) {
            std::filesystem::remove(dir / name);
        }
    }
}

// Nothing is added to the writer here, so counts are 0 and tables hold only their fixed entries.
// The typedefs expected at the end of source.h are compile-time checks: an array size of 1
// compiles and -1 does not, so a compiler that puts checksum of PARAM anywhere but at offset 8, or
// makes PARAM other than 10 bytes long, stops there.
TEST_F(CodeWriterFiles, HeadersOpenAndCloseTheirGuardsInCrLfLines) {
    CodeWriter::Format format;
    format.analysis = true;
    openWriter(format).reset();
    const std::string moduleH = file("module.h");
    // QL_PACK_BEGIN stands inside the guard and QL_PACK_END before its #endif, so a second
    // inclusion skips both and the packing stays balanced.
    EXPECT_TRUE(moduleH.starts_with(
        banner + "#ifndef _modul_h_\r\n #define _modul_h_\r\n#include \"qlnum.h\"\r\nQL_PACK_BEGIN\r\n"))
        << moduleH;
    EXPECT_TRUE(moduleH.ends_with("\r\nQL_PACK_END\r\n#endif //_modul_h_\r\n"));
    EXPECT_NE(moduleH.find("\r\n * Global definitions of the function definition segments\r\n"), std::string::npos);
    EXPECT_NE(moduleH.find("//Function for ACN_PROC-calls\r\nshort doACNPROC(short fnr);\r\n"), std::string::npos);
    const std::string sourceH = file("source.h");
    EXPECT_TRUE(sourceH.starts_with(banner +
                                    "#ifndef _source_h_\r\n#define _source_h_\r\n\r\n#ifndef ___CTR___\r\n"
                                    "#include <stddef.h>\r\n#endif\r\n#include \"qlnum.h\"\r\nQL_PACK_BEGIN\r\n\r\n"
                                    "#define NUM_IO_BYTES\t0\r\n"))
        << sourceH;
    // The images' layout checks for other compilers, then the help variables' and the pools' externs close it.
    EXPECT_TRUE(sourceH.ends_with(
        "} SYSTEM; /* For assign type SYS */\r\n\r\n#ifndef ___CTR___\r\n#include <stddef.h>\r\n"
        "typedef char PARAM_is_not_laid_out_as_struct_lst_says[offsetof(PARAM, checksum) == 8 ? 1 : "
        "-1];\r\n"
        "typedef char QL_PROC_is_not_laid_out_as_struct_lst_says[offsetof(QL_PROC, checksum) == 8 ? 1 : "
        "-1];\r\n"
        "typedef char SYSTEM_is_not_laid_out_as_struct_lst_says[offsetof(SYSTEM, checksum) == 6 ? 1 : "
        "-1];\r\n"
        "typedef char PARAM_is_not_as_long_as_struct_lst_says[sizeof(PARAM) == 10 ? 1 : -1];\r\n"
        "typedef char QL_PROC_is_not_as_long_as_struct_lst_says[sizeof(QL_PROC) == 10 ? 1 : -1];\r\n"
        "#endif\r\n\r\n" +
        TypedVarPool().writeExterns() + VarPool::writeExterns() + "\r\nQL_PACK_END\r\n#endif /* _source_h_ */\r\n"))
        << sourceH;
    EXPECT_TRUE(file("project.io")
                    .starts_with(banner + "#ifndef __project_io__\r\n#define __project_io__\r\n"
                                          "#include \"qlnum.h\"\r\nQL_PACK_BEGIN\r\n"));
    // The IO counts stand behind the guard, then the declarations of the code statistics.
    EXPECT_TRUE(
        file("project.io")
            .ends_with(
                "#endif // NO_EMB_HMI\r\n\r\nQL_PACK_END\r\n#endif //__project_io__\r\n\r\n#define QL_NumEcnt 0\r\n"
                "#define QL_NumEdip 0\r\n#define QL_NumEdi 0\r\n#define QL_NumEai 0\r\n"
                "#define QL_NumEao 0\r\n#define QL_NumEdop 0\r\n#define QL_NumEdo 0\r\n\r\n"
                "extern long ElemNumbers[];\r\nextern char NodeNames[];\r\nextern long G_moduleCount[];\r\n"));
    // The IO tables follow the includes, the gamma table last.
    EXPECT_TRUE(file("project.tio")
                    .starts_with(banner + "#include <ctr_def.h>\r\n#include <ctr_elem.h>\r\n#include <ctr_io.h>\r\n"
                                          "#include <ctr_him.h>\r\n\r\n// Digital port inputs\r\n"));
    // Without any IO the gamma table still gets one empty entry, which keeps the array from having
    // no elements.
    EXPECT_NE(file("project.tio").find("tab_e_gamma[] = {\r\n\t{}\r\n};\r\n#endif\r\n"), std::string::npos);
    // The code statistics end it.
    const std::string tio = file("project.tio");
    EXPECT_NE(tio.find("QL_CONST short NumEdo  = QL_NumEdo;\r\n\r\n#ifndef ___CTR___\r\nlong ElemNumbers[] = { "),
              std::string::npos)
        << tio;
    // No module was closed, so the list of names is an empty string.
    EXPECT_TRUE(tio.ends_with("char NodeNames[] = \"\";\r\n#endif\r\n")) << tio;
    EXPECT_TRUE(file("module.c")
                    .starts_with(banner + "#include \"stdafx.h\"\r\n#include \"include_all.h\"\r\n"
                                          "#ifdef ___FVS___\r\n#include <analysis_header.h>\r\n"
                                          "#endif // ___FVS___\r\n"));
    // Every line of the text files ends in CR LF; the banner's line 2 names the compiler.
    for (const char* name : {"module.c", "module.h", "source.h", "source.c", "project.io", "project.tio"}) {
        const std::string text = dir.read(name);
        // Position 2 means that the banner's first line is just two characters long before its CR
        // LF.
        EXPECT_EQ(text.find("\r\n * Generated by Vorlane, VorlaneComp Version 4.6.0s Revision: 1\r\n"), 2u) << name;
        // The time differs with each run, so only its shape is checked: the weekday must be a real
        // one, the month any capitalised word, and the day and the clock parts two digits each.
        EXPECT_TRUE(std::regex_search(text, std::regex("\r\n \\* Generated on (Sunday|Monday|Tuesday|Wednesday|"
                                                       "Thursday|Friday|Saturday), [A-Z][a-z]+ [0-9]{2}, [0-9]{4} "
                                                       "\\([0-9]{2}:[0-9]{2}:[0-9]{2}\\)\r\n")))
            << name;
        // Walks from one line feed to the next and stops at the first that has no carriage return
        // before it, naming its offset.
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            ASSERT_EQ(text[at - 1], '\r') << name << " at " << at;
        }
    }
}

// The closing of the sources: the element table and the module lookup stand even when empty, so
// that the controller program links.
TEST_F(CodeWriterFiles, TheSourcesCloseWithTheirTablesAndSections) {
    {
        // The inner scope ends the writer before source.c is read; the tail expected below is
        // written by that end.
        const auto writer = openWriter(CodeWriter::Format{});
        // One recognisable line for each section, so that the tail shows where each lands: eldef
        // inside the NO_EMB_ATTR guard, moduleData right behind it, vis inside NO_EMB_HMI, and
        // modulDef after the lookup function.
        writer->addEldefCode("int eldef;\r\n");
        writer->addModuleData("int moduleData;\r\n");
        writer->addVisCode("int vis;\r\n");
        writer->addModulDefCode("int modulDef;\r\n");
    }
    const std::string source = file("source.c");
    // Without module pointers and global-data modules the instance tables hold their end marks only.
    const std::string instanceTables =
        "#ifdef USE_INSTANCE_ARRAY\r\n\r\n Pnt_Array QL_MRAM* QL_MROM InstArray_Module[5] = {\r\nNULL};\r\n\r\n"
        "\r\n short QL_MROM InstArray_MaxLen[5] = {\r\n0};\r\n\r\n"
        "\r\n short QL_MRAM* QL_MROM InstArray_Indizes[5] = {\r\nNULL};\r\n\r\n#endif // USE_INSTANCE_ARRAY\r\n"
        "\r\n CModul QL_MROM* QL_MROM Unbestimmte_Module[] = {\r\n\tNULL\r\n};\r\n\r\n"
        "\r\n CElement QL_MROM ** QL_MROM Elemente_der_Unbestimmten_Module[] = {\r\nNULL};\r\n\r\n";
    // With no modules the lookup's switch has only case -1 and default, which share one body, so
    // each index gives 0 after the optional error call. The pools' definitions are asked of the
    // pools themselves, so their wording is not fixed here.
    const std::string tail = "\r\n#ifndef NO_EMB_ATTR\r\nint eldef;\r\n" + instanceTables +
                             "\r\n#endif\r\nint moduleData;\r\n"
                             "\r\n#ifndef NO_EMB_HMI\r\nint vis;\r\n\r\n#endif\r\n"
                             "\r\nQL_CONST CElement QL_MROM* QL_MROM elementtabelle[] = {\r\n\tNULL\r\n};\r\n"
                             "\r\nCModul QL_MROM* modultabelle__getModul(short ind) \r\n{\r\n\tswitch(ind)\r\n\t{\r\n"
                             "\r\n\t/* -1 to prevent warning */\r\n\tcase -1:\r\n\tdefault:\r\n"
                             "\t\t#ifdef QL_ERROR_CHECK\r\n\t\t\tQlSystemErrorA(NULLPTR_MODTAB, ind);\r\n"
                             "\t\t#endif\r\n\t\treturn 0;\r\n\t};\r\n}\r\nint modulDef;\r\n" +
                             TypedVarPool().writeDefinitions(nullptr) + VarPool::writeDefinitions(nullptr);
    EXPECT_TRUE(source.ends_with(tail)) << source;
}

// Target texts and pictures are padded to the target data alignment with 'e'; a file without a
// picture holds one 'e'; without documentation there is no doku.ini.
TEST_F(CodeWriterFiles, TextAndPictureFilesArePaddedAndDocumentationIsOptional) {
    struct Case {
        bool documentation;
        int32_t alignment;
        // The expected values need the s literal: as a plain C string "\0e" would end at its first
        // byte and compare as empty. One byte padded to a multiple of 2 gets one 'e', padded to a
        // multiple of 4 it gets three.
        std::string ctrTxt;
    };
    // No controller language: ctr.txt is the single byte 0.
    for (const Case& c : {Case{true, 2, "\0e"s}, Case{false, 4, "\0eee"s}}) {
        CodeWriter::Format format;
        format.documentation = c.documentation;
        format.dataAlignment = c.alignment;
        openWriter(format).reset();
        EXPECT_EQ(dir.read("ctr.txt"), c.ctrTxt);
        // The single 'e' is the same under both alignments; it is not padded further.
        EXPECT_EQ(dir.read("ksml.bmp"), "e");
        EXPECT_EQ(dir.read("doku.txt"), "");
        EXPECT_EQ(std::filesystem::exists(dir / "doku.ini"), c.documentation);
        // The folder is shared by both cases, so the doku.ini of the first would otherwise be
        // found in the second, which expects none.
        std::filesystem::remove(dir / "doku.ini");
    }
}

// A folder where a target file belongs ends the opening there: the error names the file, the
// files after it are not made, nothing is written of the target, and the writer's sections and
// its end still take what comes.
TEST_F(CodeWriterFiles, AFileThatCannotBeMadeIsNamedAndNothingOfTheTargetIsWritten) {
    // A folder of that name exists already, so source.h cannot be opened as a file for writing.
    std::filesystem::create_directory(dir / "source.h");
    // Starts as true so that the false expected below can only come from finishTargetFiles.
    bool finished = true;
    {
        const auto writer = openWriter(CodeWriter::Format{});
        EXPECT_TRUE(reportedUnwritten("source.h"));
        // A file that was not opened is handed out as a null pointer, so callers have to test for
        // it.
        EXPECT_EQ(writer->file(CodeWriter::sourceCFile), nullptr);
        // These calls have no result to check; they must simply get through while the target files
        // are not open.
        writer->writeProjectIo("#define X 1\r\n");
        writer->writeSourceH("int x;\r\n");
        writer->writeModuleCode("@@@A@@@int a;\r\n");
        writer->setModuleHeaderWrite(0);
        writer->writeModulDefCode();
        // Called by hand, while the writer still exists, because the destructor could not return
        // whether the files were finished.
        finished = writer->finishTargetFiles();
    }
    EXPECT_FALSE(finished);
    // The one entry left is the folder made at the start.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"source.h"});
}

TEST_F(CodeWriterFiles, AnOutputFolderThatTakesNoFilesIsNamed) {
    // A plain file takes the place of the parent folder, so nothing can be created beneath it.
    dir.write("taken", "a file, not a folder");
    FDsetOutputFolder(dir / "taken" / "out");
    openWriter(CodeWriter::Format{}).reset();
    EXPECT_TRUE(reportedUnwritten("module.c"));
    EXPECT_TRUE(reportedUnwritten("module.h"));
    EXPECT_FALSE(reportedUnwritten("module.ref"));
    // The folder is not set on the writer and would outlast it, so it is put back to an empty
    // path. The checks above are EXPECTs, which do not leave the test early, so this line is
    // reached even when one fails.
    FDsetOutputFolder({});
}

// A writer of the views and tests collects in memory and makes no file.
TEST_F(CodeWriterFiles, AWriterWithoutTargetFilesWritesNothing) {
    {
        // Built directly and not through openWriter, so no target files are attached; what is
        // written can be read back through projectIo.
        CodeWriter writer(CodeWriter::Format{});
        writer.writeProjectIo("#define X 1\r\n");
        writer.writeModuleCode("int a;\r\n");
        EXPECT_EQ(writer.projectIo(), "#define X 1\r\n");
    }
    // Looked at after the scope has closed, so the writer's end is covered as well.
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// --- Sections and their gates ----------------------------------------------------------------------

TEST_F(CodeWriterFiles, FlagArraysGetBracketsOnlyAboveOne) {
    CodeWriter writer(CodeWriter::Format{});
    // A section already holds its opening text when the writer is built, so that text is taken
    // first and the additions are compared behind it.
    const std::string head = writer.sections().flagStruct;
    writer.addFlagArray("unsigned char", "Lamp", 1);
    writer.addFlagArray("short", "Count", 3);
    EXPECT_EQ(writer.sections().flagStruct, head + "unsigned char\tLamp;\r\nshort\tCount[3];\r\n");
    // Local flags go to a section of their own but follow the same rule for brackets.
    writer.addLocalFlagArray("short", "Local", 2);
    EXPECT_TRUE(writer.sections().localFlags.ends_with("short\tLocal[2];\r\n"));
}

TEST_F(CodeWriterFiles, AVirtualModuleAddsNoDefinitionsAndKeepsTheSwitch) {
    CodeWriter writer(CodeWriter::Format{});
    // A copy and not a reference, otherwise the comparisons below would compare the sections with
    // themselves.
    const CodeWriter::Sections before = writer.sections();
    Modul modul("Shadow", nullptr);
    writer.setCurrentModul(&modul, true);
    // While the virtual module is current, the request to switch off has no effect: the call
    // returns true and the switch stays on.
    EXPECT_TRUE(writer.setEmitDefinitions(false));
    EXPECT_TRUE(writer.getEmitDefinitions());
    writer.addModulDefCode("m");
    writer.addEldefCode("e");
    writer.addVisCode("v");
    writer.addModuleData("d");
    writer.addElementDefCode("p");
    writer.addLocalFlagMember("l");
    writer.addParamInit("1", "p");
    EXPECT_EQ(writer.sections().modulDef, before.modulDef);
    EXPECT_EQ(writer.sections().eldef, before.eldef);
    EXPECT_EQ(writer.sections().moduleData, before.moduleData);
    EXPECT_EQ(writer.sections().pendingElementDefs, before.pendingElementDefs);
    EXPECT_EQ(writer.sections().localFlags, before.localFlags);
    EXPECT_EQ(writer.sections().paramInit, before.paramInit);
    EXPECT_EQ(writer.visCode(), "");
}

// Element definitions wait in pendingElementDefs until a flush moves them to modulDef.
TEST_F(CodeWriterFiles, PendingElementDefinitionsMoveOnlyWhileDefinitionsAreEmitted) {
    CodeWriter writer(CodeWriter::Format{});
    writer.addElementDefCode("kept;");
    writer.flushElementDefCode();
    writer.setEmitDefinitions(false);
    writer.addElementDefCode("dropped;");
    writer.flushElementDefCode();
    writer.setEmitDefinitions(true);
    // Flushing again with the switch back on shows that "dropped;" was not merely held back: it is
    // neither in modulDef nor still pending.
    writer.flushElementDefCode();
    EXPECT_EQ(writer.sections().modulDef, "kept;");
    EXPECT_EQ(writer.sections().pendingElementDefs, "");
    // The definitions are added before the pointer table, yet the flush puts the table first,
    // giving "a;b;". This pair ends in modulDefinitions, not in modulDef.
    writer.addElementDefs("b;");
    writer.addElementPtrTable("a;");
    writer.flushElementDefs();
    EXPECT_EQ(writer.sections().modulDefinitions, "a;b;");
}

TEST_F(CodeWriterFiles, InitialValuesInGlobalStructModeNeedAnIndependentModuleWithFlatCopies) {
    struct Case {
        bool globalMode;
        bool inIndependent;
        bool flatCopies;
        bool added;
    };
    // Outside global struct mode the value is added even with both other flags off. In that mode
    // the second and third case each lack one condition and add nothing; the last has both.
    const Case cases[] = {
        {false, false, false, true}, {true, false, true, false}, {true, true, false, false}, {true, true, true, true}};
    for (const Case c : cases) {
        CodeWriter::Format format;
        format.flatCopies = c.flatCopies;
        CodeWriter writer(format);
        Modul modul("Unit", nullptr);
        writer.setCurrentModul(&modul, false, c.inIndependent);
        writer.setGlobalStructMode(c.globalMode);
        const std::string head = writer.sections().flagInit;
        writer.addFlagInit("0", "Lamp", true);
        // An added value becomes one line with a tab, the value, a comma and the name as a
        // comment. A refused one leaves the section exactly at its head.
        EXPECT_EQ(writer.sections().flagInit, c.added ? head + "\t0,//Lamp\r\n" : head)
            << c.globalMode << c.inIndependent << c.flatCopies;
    }
    CodeWriter writer(CodeWriter::Format{});
    EXPECT_TRUE(writer.sections().paramInit.ends_with(
        " * Initial values of all Parameters\r\n ********************************************************/\r\n"
        "QL_CONST PARAM QL_MROM InitPar = {MEM_PAR_LEN,DEVICE_ID,VERS_PARAM,PAR_ALIGN_CORR,\r\n"));
    // An offset is shown with four hex digits in a text 17 characters wide: four blanks, twelve
    // for the comment and one blank. A negative offset gives 17 blanks, so the columns stay
    // aligned.
    EXPECT_EQ(CodeWriter::offsetComment(0x2A), "    /* 0x002A */ ");
    EXPECT_EQ(CodeWriter::offsetComment(-1), std::string(17, ' '));
}

TEST_F(CodeWriterFiles, HmiLinesNeedEmbeddedAttributes) {
    for (const bool on : {true, false}) {
        CodeWriter::Format format;
        format.hmiAttributes = on;
        CodeWriter writer(format);
        writer.addHmiCode("hmi;");
        writer.writeProjectIoHmi("io;");
        // Switched off, the added text is dropped but the block keeps its opening #ifndef.
        EXPECT_EQ(writer.sections().hmiBlock, on ? "\r\n#ifndef NO_EMB_HMI\r\nhmi;" : "\r\n#ifndef NO_EMB_HMI\r\n");
        EXPECT_EQ(writer.projectIo(), on ? "io;" : "");
    }
}

// The surface objects' table keeps its 100 entries and refuses the next.
TEST_F(CodeWriterFiles, TheSurfaceTableRefusesAnEntryBeyondItsSize) {
    CodeWriter writer(CodeWriter::Format{});
    for (int32_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(writer.addSurfaceEntry({i, static_cast<int16_t>(i)}));
    }
    // Entries 0 to 99 fill the table, so the 101st returns false and changes nothing: the count
    // stays 100, index 99 is the last one held, and index 100 gives a null pointer.
    EXPECT_FALSE(writer.addSurfaceEntry({100, 100}));
    EXPECT_EQ(writer.surfaceEntryCount(), 100u);
    EXPECT_EQ(writer.surfaceEntry(99)->value, 99);
    EXPECT_EQ(writer.surfaceEntry(100), nullptr);
    EXPECT_TRUE(writer.sections().undeterminedModules.ends_with("Unbestimmte_Module[] = {\r\n"));
}

} // namespace
