/*
 * Sends a real tree through the struct list and back: build imports the XML and creates the
 * system, StructListWriter writes struct.lst with the head records from targets, and struct_list
 * reads it again. The reader's header is compared with the targets, and its entries with the
 * columns of the raw text and with the elements of the tree. Checking against the text as well as
 * the tree shows whether a mismatch lies in the file or in its reading.
 */
#include "interfaces/struct_list.h"
#include "lumeno/codegen/StructLstTarget.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/StructListWriter.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "platform/Numbers.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the line ends as they are. A fixture that cannot be opened gives empty text,
// not an error.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Empty parts are kept, so "a|b|" split at "|" gives "a", "b" and "". The test below relies on
// that last empty part.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + separator.size();
    }
}

// An unknown name gives N, one past the last index, and not -1.
template <std::size_t N> int indexIn(const std::array<std::string_view, N>& names, const std::string& name) {
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

// The fixture tree compiled for the controller: its ids and offsets placed, then its list written
// into the project folder behind two head records.
class StructListRoundTrip : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    }

    // A failed step is recorded but does not stop the build, so the result can be null and the
    // caller has to check it. The run model keeps ownership of the tree.
    Modul* build(const std::string& model) {
        dir.write("modul.xml", model);
        ImportXml importer;
        EXPECT_EQ(importer.readFile("modul.xml"), 0);
        EXPECT_EQ(factory.CreateSystem(u"Title"), 0);
        return runModel().root.get();
    }

    std::vector<std::string> problems;
    // The sink reaches problems through the fixture, so it must not be called after the fixture is
    // gone.
    StructListMessageSink sink = [this](const std::string& text, const std::string&, int16_t, int16_t) {
        problems.push_back(text);
    };
    Factory factory{std::make_unique<ConsoleProgress>(true)};
    StructLstTargets targets;
};

TEST_F(StructListRoundTrip, TheReaderTakesEveryLineOfTheTreesListWithEveryColumnAndHeadValue) {
    Modul* root = build(fixture("structlst-tree/modul.xml"));
    ASSERT_NE(root, nullptr);
    auto first = std::make_unique<StructLstTarget>(32, 16, 120, 64);
    // The arguments are the IO, flag, parameter and process lengths, in that order. They differ
    // from each other and from those of the second target, so a swapped field or record shows up.
    first->CtrID = "1";
    first->Param_align_corr = 2;
    first->Proc_align_corr = 0;
    first->Alignment = 4;
    auto second = std::make_unique<StructLstTarget>(16, 8, 80, 40);
    second->CtrID = "2";
    second->Proc_align_corr = 2;
    second->Alignment = 2;
    targets.add(std::move(first));
    targets.add(std::move(second));
    ASSERT_TRUE(StructListWriter(targets).write(root));

    struct_header header;
    const struct_list list("struct.lst", &header, sink);
    ASSERT_TRUE(list.found());
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // vector.
    EXPECT_TRUE(problems.empty()) << problems.front();

    ASSERT_EQ(header.targetCount(), 2);
    int index = 0;
    // The header is indexed in step with the linked targets, which ties the order of the records
    // in the file to the order of this list.
    for (const StructLstTarget* t = targets.first(); t; t = t->next.get(), ++index) {
        EXPECT_EQ(header.paramLen(index), t->ParamLen);
        EXPECT_EQ(header.procLen(index), t->ProcLen);
        EXPECT_EQ(header.flagLen(index), t->FlagLen);
        EXPECT_EQ(header.ioLen(index), t->IOLen);
        EXPECT_EQ(header.ctrId(index), std::stoi(t->CtrID));
        EXPECT_EQ(header.paramAlignCorr(index), t->Param_align_corr);
        EXPECT_EQ(header.procAlignCorr(index), t->Proc_align_corr);
    }
    // One alignment is kept: the last one given.
    EXPECT_EQ(header.alignment(), 2);

    const std::string text = dir.read("struct.lst");
    // The 82 steps over the 80 dashes and their CR LF to the first element line.
    const std::vector<std::string> lines = split(text.substr(text.find(std::string(80, '-')) + 82), "\r\n");
    std::vector<std::string> elementLines(lines.begin(), lines.end() - 1);
    EXPECT_EQ(lines.back(), "");
    // Entries and lines are paired by index below, so a line the reader left out has to end the
    // test here.
    ASSERT_EQ(list.entries().size(), elementLines.size()) << text;
    std::vector<std::string> kinds;
    std::vector<int> areas;
    for (std::size_t i = 0; i < elementLines.size(); ++i) {
        SCOPED_TRACE(elementLines[i]);
        const std::vector<std::string> columns = split(elementLines[i], "\t");
        ASSERT_EQ(columns.size(), 8u);
        const struct_entry& entry = list.entries()[i];
        EXPECT_EQ(entry.id, std::stoi(columns[0]));
        EXPECT_EQ(entry.type, indexIn(structTypeNames, columns[1]));
        EXPECT_EQ(entry.size, std::stoi(columns[2]));
        // Text other than P0 or E0 is expected as area 1.
        EXPECT_EQ(entry.area, columns[3] == "P0" ? 2 : columns[3] == "E0" ? 3 : 1);
        EXPECT_EQ(entry.kind, indexIn(structKindNames, columns[4]));
        EXPECT_EQ(entry.path, columns[5]);
        // The period is checked against a fixed 1.0, not against its column in the text.
        EXPECT_FLOAT_EQ(entry.period, 1.0F);
        EXPECT_EQ(entry.address, columns[7]);
        // The path names the element that carries the id.
        const Element* element = root->findElementInTree(entry.path);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getElementId(), entry.id);
        kinds.push_back(columns[4]);
        areas.push_back(entry.area);
    }
    // Every exchanged kind and area of the tree is there.
    for (const char* kind : {"PAR", "EVAL", "EVT", "PROCESS", "_SYSTEM", "FLAG", "DI", "DO", "AI", "AO", "CNT", "TI"}) {
        // The loop above compares only the lines that exist; without this check a tree lacking a
        // kind would pass unnoticed.
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    }
    for (int area : {1, 2, 3}) {
        EXPECT_NE(std::find(areas.begin(), areas.end(), area), areas.end()) << area;
    }
}

} // namespace
