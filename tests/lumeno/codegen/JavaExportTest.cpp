/*
 * Checks the export of visualisation and communication data to visdata.java and comdata.java. A
 * JavaExportFiles object collects rows through its add methods, fills them into the numbered
 * sections of the template java.txt and writes both files when it is destroyed, so the tests keep
 * it in an inner block and read the files afterwards. A template that prints section numbers and
 * fields makes the order and content of the rows comparable as plain text. The last test instead
 * takes the template that comes with the program and hands the result to javac. Messages are
 * checked in the log and on the tool lines.
 */
#include "lumeno/codegen/JavaExportFiles.h"

#include "fundel/Fundel.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/surface/Surface.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// A template whose every section shows its number and its first thirteen fields.
std::string showingTemplate() {
    // Section 2 becomes 2($1|$2|...|$13), so a row shows which section it came from and what stood
    // in each field. Section 37 is the highest one the tests expect, and 13 fields are what the
    // widest rows need, those of sections 4 and 31.
    std::string text;
    for (int n = 1; n <= 37; ++n) {
        text += "###" + std::to_string(n) + " " + std::to_string(n) + "(";
        for (int k = 1; k <= 13; ++k) {
            text += (k > 1 ? "|$" : "$") + std::to_string(k);
        }
        text += ")\r\n";
    }
    return text;
}

// What showingTemplate gives for section n with those fields.
std::string row(int n, std::initializer_list<std::string> fields = {}) {
    std::vector<std::string> all(fields);
    // Fields that are not given stay empty but keep their bars: row(2, {"v_1", "e_4"}) is
    // 2(v_1|e_4 followed by eleven bars and the bracket. A fourteenth field would be cut off here
    // without a message.
    all.resize(13);
    std::string out = std::to_string(n) + "(";
    for (std::size_t k = 0; k < all.size(); ++k) {
        out += (k > 0 ? "|" : "") + all[k];
    }
    return out + ")\r\n";
}

class JavaExport_ : public RunTest {
protected:
    JavaExport_() {
        // The language is fixed, as the tests compare the wording of messages.
        errHandler().setSystemLanguage(1);
        std::filesystem::create_directories(dir / "tool");
    }

    static std::string logText() {
        // Read as binary so that the carriage returns remain; the expected log lines end with
        // them.
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Whether the log holds the line since the last look.
    bool logged(const std::string& line) const { return logText().find(line, logSeen) != std::string::npos; }
    // Moves the mark to the present end of the log. Searching does not move it, so several lines
    // can be looked for in any order, and a test with more than one export calls this before the
    // next one.
    void lookAtNewLinesOnly() { logSeen = logText().size(); }
    bool toolLineHas(const std::string& text) const {
        return std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // The position in bytes from which the log is searched. It starts at 0, so without a call of
    // lookAtNewLinesOnly the whole log counts.
    std::size_t logSeen = 0;

    // The communication file of an export without elements.
    static std::string comdataWithoutElements() { return row(13) + row(17) + row(21) + row(23); }

    // Points to a directory that stays empty, so that a test without its own java.txt really has
    // none. With the variable unset the template of the program would be found, which the last
    // test makes use of.
    ScopedVariable tool{"KSML_SYS", (dir / "tool").c_str()};
};
using JavaExport = JavaExport_;

TEST_F(JavaExport, PicturePartsShareOneCounterAndChainToTheirPredecessor) {
    dir.write("java.txt", showingTemplate());
    {
        JavaExportFiles java;
        // The path and the ending are dropped and the name is put under jpg, whichever slash the
        // path uses. The name internal has no ending and leaves nothing in front of .jpg. The x
        // value changes its sign, 5 to -5 and -7 to 7, while y stays.
        java.addBitmapPart("C:\\bmp\\Pump.bmp", 5, 6);
        java.addBitmapPart("bmp/Valve.bmp", -7, 8);
        java.addBitmapPart("internal", 0, 0);
        // Parts and pictures draw on one counter, so after p_0 to p_2 the picture is pict_3. Its
        // row names the picture before it, here null, and then p_2, the last part, from which the
        // others are reached backwards.
        java.addPicture("", java.getLastObject());
        EXPECT_EQ(java.getLastObject(), "pict_3");
    }
    EXPECT_EQ(dir.read("visdata.java"),
              row(1) + row(9, {"p_0"}) + row(9, {"p_1"}) + row(9, {"p_2"}) + row(24, {"pict_3"}) + row(3) +
                  row(10, {"p_0", "null", "\"jpg\\\\Pump.jpg\"", "-5", "6"}) +
                  row(10, {"p_1", "p_0", "\"jpg\\\\Valve.jpg\"", "7", "8"}) +
                  row(10, {"p_2", "p_1", "\"jpg\\\\.jpg\"", "0", "0"}) + row(25, {"pict_3", "null", "p_2", "null"}) +
                  row(5, {"null"}) + row(6));
    EXPECT_EQ(dir.read("comdata.java"), comdataWithoutElements());
    // Only pictures were added, so each of the three communication buffers is reported as empty,
    // yet comdata.java is still written with its four fixed sections.
    for (const char* buffer : {"com_decl_buffer", "com_init_buffer", "com_read_buffer"}) {
        EXPECT_TRUE(logged("JavaExport: " + std::string(buffer) + " empty\r\n")) << buffer;
    }
    EXPECT_FALSE(logged("JavaExport: vis_decl_buffer empty\r\n"));
}

TEST_F(JavaExport, ShapesWriteTheirNumbersAsTabledAndChainAsParts) {
    dir.write("java.txt", showingTemplate());
    {
        JavaExportFiles java;
        // The colour 0xFF0000 appears in decimal as 16711680. As with bitmaps, the sign of x is
        // turned for all three shapes.
        java.addRect(10, -20, 0xFF0000, 30, 40, 1);
        java.addArc(1, 2, 3, 4, 5, 0, 180);
        // Replaces the predecessor of the next part only, not the counter: the circle is still p_2
        // but follows p_9 instead of p_1.
        java.setPartChain("p_9");
        java.addCircle(-6, 7, 8, 9, 10, 0, 360);
        java.setImageText("img");
        // The picture takes the given predecessor pict_0, the last part p_2 and the image text set
        // just before, which is null in the row if none was set.
        java.addPicture("", "pict_0");
    }
    EXPECT_EQ(dir.read("visdata.java"),
              row(1) + row(36, {"p_0"}) + row(11, {"p_1"}) + row(27, {"p_2"}) + row(24, {"pict_3"}) + row(3) +
                  row(37, {"p_0", "null", "-10", "-20", "16711680", "30", "40", "1"}) +
                  row(12, {"p_1", "p_0", "-1", "2", "3", "4", "5", "0", "180"}) +
                  row(26, {"p_2", "p_9", "6", "7", "8", "9", "10", "0", "360"}) +
                  row(25, {"pict_3", "pict_0", "p_2", "img"}) + row(5, {"null"}) + row(6));
}

TEST_F(JavaExport, VisualObjectsChainFromNullToTheLastOne) {
    dir.write("java.txt", showingTemplate());
    {
        JavaExportFiles java;
        JavaTextField field;
        // The key holds two fields in one string. The first opens the row and the second, the
        // element, closes it, whatever number of fields lies between.
        field.key = "v_1, e_4";
        field.valueX = 10;
        field.valueY = 20;
        field.valueWidth = 50;
        field.valueHeight = 14;
        field.descX = 7;
        field.descY = 37;
        field.unitX = 60;
        field.unitY = 20;
        // Texts with the characters that would split the row or end a Java literal.
        field.descText = "Temp, \"inlet\" \\ A";
        // The text null stands for no text and is written bare, without quotes.
        field.unitText = "null";
        java.addTextField(field);
        // The umlaut comes out as the single byte E4 of windows-1252. A missing text, as in the
        // next call, gives a bare null.
        java.addBinaryPicture("v_2, e_5", u"Pumpe l\u00e4uft", 3, -4, "pict_0", "null", "pict_1");
        java.addBinaryPicture("v_3, e_6", std::nullopt, 0, 0, "null", "null", "null");
        java.addSizeObject("v_4", "pict_2");
        // The row for an icon is passed ready made, including its predecessor v_4. The other
        // objects get theirs from the exporter.
        java.addIcon("v_5", "v_5, v_4, v_-17, 1, 2, 3, 4, null, 5, 6, \"Info\", -7, 8");
        // After the reset v_6 starts a new chain with null, although v_5 comes before it in the
        // file. Section 5 then names v_6, the last object.
        java.resetObjectChain();
        java.addSizeObject("v_6", "pict_3");
    }
    EXPECT_EQ(dir.read("visdata.java"),
              row(1) + row(2, {"v_1", "e_4"}) + row(7, {"v_2", "e_5"}) + row(7, {"v_3", "e_6"}) + row(28, {"v_4"}) +
                  row(30, {"v_5"}) + row(28, {"v_6"}) + row(3) +
                  row(4, {"v_1", "null", "-10", "20", "50", "14", "\"Temp\\u002c \\\"inlet\\\" \\\\ A\"", "-7", "37",
                          "null", "-60", "20", "e_4"}) +
                  row(8, {"v_2", "v_1", "pict_0", "null", "pict_1", "\"Pumpe l\xe4uft\"", "-3", "-4", "e_5"}) +
                  row(8, {"v_3", "v_2", "null", "null", "null", "null", "0", "0", "e_6"}) +
                  row(29, {"v_4", "v_3", "pict_2"}) +
                  row(31, {"v_5", "v_4", "v_-17", "1", "2", "3", "4", "null", "5", "6", "\"Info\"", "-7", "8"}) +
                  row(29, {"v_6", "null", "pict_3"}) + row(5, {"v_6"}) + row(6));
}

TEST_F(JavaExport, ElementsGetTheirDeclarationInitialisationAndRead) {
    dir.write("java.txt", showingTemplate());
    {
        JavaExportFiles java;
        // Each element yields three rows: a declaration and an initialisation, in sections that
        // belong to its type, and a read in section 22, which all types share. The blanks behind
        // the commas do not reach the fields.
        java.addNumberElement("e_1, 12, 0, 3, 0.000, 100.000");
        java.addBinaryElement("e_2, 4, B");
        java.addStringElement("e_3, 5, S");
        java.addTimeElement("e_4, 6, T");
        java.addDateElement("e_5, 7, D");
    }
    EXPECT_EQ(dir.read("comdata.java"),
              row(13) + row(16, {"e_1", "12", "0", "3", "0.000", "100.000"}) + row(14, {"e_2", "4", "B"}) +
                  row(15, {"e_3", "5", "S"}) + row(32, {"e_4", "6", "T"}) + row(33, {"e_5", "7", "D"}) + row(17) +
                  row(19, {"e_1", "12", "0", "3", "0.000", "100.000"}) + row(18, {"e_2", "4", "B"}) +
                  row(20, {"e_3", "5", "S"}) + row(34, {"e_4", "6", "T"}) + row(35, {"e_5", "7", "D"}) + row(21) +
                  row(22, {"e_1", "12", "0", "3", "0.000", "100.000"}) + row(22, {"e_2", "4", "B"}) +
                  row(22, {"e_3", "5", "S"}) + row(22, {"e_4", "6", "T"}) + row(22, {"e_5", "7", "D"}) + row(23));
    // Without visual objects the frame of visdata.java remains and section 5 gets null. Of the two
    // visual buffers only the one for declarations is reported as empty.
    EXPECT_EQ(dir.read("visdata.java"), row(1) + row(3) + row(5, {"null"}) + row(6));
    EXPECT_TRUE(logged("JavaExport: vis_decl_buffer empty\r\n"));
    EXPECT_FALSE(logged("JavaExport: vis_init_buffer empty\r\n"));
}

TEST_F(JavaExport, WithoutAUsableTemplateTheRowsAloneAreWritten) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: no file
        const char* logLine;
    };
    // A file of 10000 blanks exists but is refused for its size, so it must give a different log
    // line from a missing file, though the same message 54.
    const Case cases[] = {
        {"missing", std::nullopt, "MakeConstTxt: couldn't open java.txt for Init\r\n"},
        {"too long", std::string(10000, ' '), "MakeConstTxt: couldn't read java.txt for Init\r\n"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // Set again for each case, within its own run, since the constructor of the fixture does
        // it only once.
        errHandler().setSystemLanguage(1);
        lineSink->clear();
        lookAtNewLinesOnly();
        // Removes what an earlier case may have left, so that the missing file is really missing
        // whatever the order of the table.
        std::filesystem::remove(dir / "java.txt");
        if (c.bytes) {
            dir.write("java.txt", *c.bytes);
        }
        {
            JavaExportFiles java;
            java.addRect(1, 2, 3, 4, 5, 6);
        }
        EXPECT_TRUE(logged(c.logLine)) << c.name;
        EXPECT_TRUE(reported(54, "java.txt")) << c.name;
        // The rectangle added above leaves no trace: all text of a row comes from its template
        // section, and without a template there is none. The files are created nevertheless.
        EXPECT_EQ(dir.read("visdata.java"), "") << c.name;
        EXPECT_TRUE(std::filesystem::exists(dir / "comdata.java")) << c.name;
    }
}

TEST_F(JavaExport, AFileThatCannotBeMadeEndsTheWritingThere) {
    dir.write("java.txt", showingTemplate());
    // A directory with the name of the file makes opening it for writing fail on any user account,
    // which withdrawn file permissions would not do.
    std::filesystem::create_directories(dir / "visdata.java");
    {
        JavaExportFiles java;
    }
    EXPECT_TRUE(logged("JavaExport: couldn't open visdata.java for writing\r\n"));
    EXPECT_TRUE(toolLineHas("ExportFile: couldn't open \"visdata.java\" for Export"));
    // visdata.java is written first, and its failure ends the export before comdata.java is begun.
    EXPECT_FALSE(std::filesystem::exists(dir / "comdata.java"));

    std::filesystem::remove(dir / "visdata.java");
    std::filesystem::create_directories(dir / "comdata.java");
    {
        JavaExportFiles java;
    }
    EXPECT_TRUE(logged("JavaExport: couldn't open comdata.java for writing\r\n"));
    EXPECT_TRUE(toolLineHas("ExportFile: couldn't open \"comdata.java\" for Export"));
    // In the reverse case the first file is already complete when the second one fails, and it is
    // kept.
    EXPECT_EQ(dir.read("visdata.java"), row(1) + row(3) + row(5, {"null"}) + row(6));
}

TEST_F(JavaExport, TheModuleExportsItsMainSurfaceAndSaysWhetherItHadObjects) {
    dir.write("java.txt", showingTemplate());
    Modul root("Root", u"", u"", nullptr, nullptr);
    {
        JavaExportFiles java;
        // A module without a surface has nothing to export and says so by false. The files still
        // get their frame, so the return value and the log line are what tells the caller.
        EXPECT_FALSE(root.runJavaExport(&java));
    }
    EXPECT_TRUE(logged("Java-Export failed\r\n"));
    EXPECT_EQ(dir.read("visdata.java"), row(1) + row(3) + row(5, {"null"}) + row(6));

    // Both surfaces hold the same two rectangles, and only two are expected in the export, not
    // four. So the test shows that just one surface is taken, but not which one.
    for (const char16_t* name : {u"1", u"0"}) {
        auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
        surface->setAttr("Nr", name);
        surface->appendVisObj(std::make_unique<VisRect>(3, 4, 1, 1, 1, 0, "RED"));
        surface->appendVisObj(std::make_unique<VisRect>(5, 6, 2, 2, 1, 0, "RED"));
        root.appendSurface(std::move(surface));
    }
    lineSink->clear();
    lookAtNewLinesOnly();
    {
        JavaExportFiles java;
        // Read while the exporter still exists. Each rectangle needs three names, a part, a
        // picture and an object: p_0, pict_1 and v_1 for the first, p_2, pict_3 and v_2 for the
        // second.
        EXPECT_TRUE(root.runJavaExport(&java));
        // Each rectangle on the surface itself is placed as a picture of its own, in its place.
        EXPECT_EQ(java.visualDeclarations(), row(36, {"p_0"}) + row(24, {"pict_1"}) + row(28, {"v_1"}) +
                                                 row(36, {"p_2"}) + row(24, {"pict_3"}) + row(28, {"v_2"}));
        const std::string& rows = java.visualInitialisations();
        // The two rows must follow each other directly. Both pictures have null as predecessor, as
        // each stands alone, whereas the objects are chained from v_2 to v_1. Searching for these
        // pairs leaves the rows of the rectangles themselves open.
        for (const std::string& placing :
             {row(25, {"pict_1", "null", "p_0", "null"}) + row(29, {"v_1", "null", "pict_1"}),
              row(25, {"pict_3", "null", "p_2", "null"}) + row(29, {"v_2", "v_1", "pict_3"})}) {
            EXPECT_NE(rows.find(placing), std::string::npos) << placing << " in " << rows;
        }
    }
    EXPECT_TRUE(logged("Java-Export finished\r\n"));
}

// The template that comes with the program gives Java that compiles, with rows of every kind.
TEST_F(JavaExport, TheShippedTemplateGivesJavaThatCompiles) {
    // Hides the setting of the fixture for this test, and no java.txt is written here, so the
    // template of the program is the one that is found.
    const ScopedVariable shipped("KSML_SYS", nullptr);
    const MakeConstTxt shippedTemplate("java.txt");
    ASSERT_TRUE(shippedTemplate.isLoaded());
    // A section that is missing would silently drop its rows, so each number is checked before any
    // are used.
    for (int n = 1; n <= 37; ++n) {
        EXPECT_NE(shippedTemplate.section(n, " "), "") << n;
    }
    {
        JavaExportFiles java;
        java.addRect(10, -20, 0xFF0000, 30, 40, 1);
        java.addArc(1, 2, 3, 4, 5, 0, 180);
        java.addCircle(-6, 7, 8, 9, 10, 0, 360);
        java.addBitmapPart("C:\\bmp\\Pump.bmp", 5, 6);
        // The picture is to have no predecessor, so the last object is set to null before it is
        // read in the next line.
        java.setLastObject("null");
        java.addPicture("", java.getLastObject());
        java.addSizeObject("v_1", java.getLastObject());
        JavaTextField field;
        field.key = "v_2, e_1";
        field.descText = "Temp, \"inlet\" \\ A";
        field.unitText = "null";
        java.addTextField(field);
        // The name pict_4 is written out: the four parts above use up 0 to 3. Another part added
        // before the picture would shift the number, and this row would name a picture that is not
        // declared.
        java.addBinaryPicture("v_3, e_2", u"Pumpe l\u00e4uft", 3, -4, "pict_4", "null", "pict_4");
        // The title contains a comma and quotes, so it must pass through javaStringLiteral before
        // it is put into the row. Otherwise the row would split into too many fields.
        java.addIcon("v_4", "v_4, v_3, v_-17, 1, 2, 3, 4, v_1, 5, 6, " + javaStringLiteral("Tank, \"Nord\"") + ", -7, 8");
        java.addNumberElement("e_1, 12, 0, 3, 0.000, 100.000");
        java.addNumberElement("e_3, Tank_Level, 0, 9, -1.500, 2.000");
        java.addBinaryElement("e_2, 4, B");
        java.addStringElement("e_5, 5, S");
        java.addTimeElement("e_6, 6, T");
        java.addDateElement("e_7, 7, D");
    }
    // Checked before the search for javac, so that these two also count where no Java compiler is
    // installed. As rows of both kinds were added, no buffer may be reported as empty.
    EXPECT_FALSE(logged("MakeConstTxt"));
    EXPECT_FALSE(logged("JavaExport:"));
    if (std::system("command -v javac >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no javac";
    }
    // The encoding must match the single byte umlauts in the files. Both files go into one call,
    // because the visual rows name elements such as e_1 that the communication rows introduce.
    const std::string command = "javac -encoding windows-1252 -d '" + (dir / "classes").string() + "' '" +
                                (dir / "visdata.java").string() + "' '" + (dir / "comdata.java").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("visdata.java") << dir.read("comdata.java");
}

} // namespace
