// The element-index export of a design compilation: the listed modules' elements numbered, the
// index files and the texts written, the tables completed after the target's export.

#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "support/ScopedVariable.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using targetfiles::banner;

namespace {

class ElementIndexExport : public targetfiles::TargetFilesTest {
protected:
    // A root module "Root" of controller "1" with elements whose CF texts are given.
    Modul& rootWith(std::initializer_list<std::pair<const char*, const char*>> elements) {
        runModel().root = std::make_unique<Modul>("Root", u"Anlage", u"", nullptr, nullptr);
        Modul& root = *runModel().root;
        root.ctrId = "1";
        root.ownCtrId = "1";
        for (const auto& [name, comType] : elements) {
            auto def = std::make_unique<ElementDef>();
            def->name = name;
            def->comType = comType;
            def->byteSize = 2;
            def->parseComType();
            root.appendElement(std::make_unique<Element>(def.get(), std::make_unique<Assign>(1)));
            definitions.push_back(std::move(def));
        }
        root.setElementIndexNames();
        return root;
    }

    // No agreed indices: the folders above the test's are not the test's own.
    ScopedVariable noToolFolder{"KSML_SYS", nullptr};
    Factory factory;
    std::vector<std::unique_ptr<ElementDef>> definitions;
};

TEST_F(ElementIndexExport, AnEmptyListStillWritesTheIndexFilesAndTheTexts) {
    rootWith({});
    factory.export_QLI();
    EXPECT_TRUE(factory.closeIndexTables());
    EXPECT_EQ(file("QLI_DIFF.IDX"), "");
    EXPECT_EQ(file("QLI.Def"), banner + "#define\tQLI_MAX_IDX\t0\r\n");
    EXPECT_TRUE(file("QLI.java").ends_with("\tpublic static final int\tQLI_MAX_IDX\t=\t0;\r\n\t}\r\n"));
    EXPECT_EQ(file("QLI_Text.c"), "\r\n\r\n\r\n");
    for (const char* table : {"QLI_PntTab.c", "QLI_OffTab.c", "QLI_Meta.c"}) {
        EXPECT_EQ(file(table), banner) << table;
    }
    EXPECT_EQ(factory.currentTarget, runModel().root.get());
}

TEST_F(ElementIndexExport, TheListedModulesElementsAreNumberedFromOne) {
    Modul& root = rootWith({{"first", "a"}, {"quiet", ""}, {"second", "B1"}});
    elemIdxState().modules.push_back(&root);
    factory.export_QLI();
    EXPECT_TRUE(elemIdxState().modules.empty());
    EXPECT_TRUE(factory.closeIndexTables());
    EXPECT_EQ(file("QLI_DIFF.IDX"), "Root_first\t1\r\nRoot_second\t2\r\n");
    EXPECT_EQ(file("QLI.Def"),
              banner + "#define\tQLI_Root_first\t1\r\n#define\tQLI_Root_second\t2\r\n#define\tQLI_MAX_IDX\t2\r\n");
    const std::string offsets = file("QLI_OffTab.c");
    EXPECT_NE(offsets.find("/*\r\nAnlage\r\n"), std::string::npos) << offsets;
    EXPECT_NE(offsets.find("ElemIdxOffTab1[3] = {\r\n\t/*   0    0h*/\t{ 0, 0, 0},\r\n"
                           "\t/*   1    1h*/\t{ 0, 2, 0 },\r\n\t/*   2    2h*/\t{ 2, 2, 0 },\r\n};\r\n"),
              std::string::npos)
        << offsets;
    const std::string texts = file("QLI_Text.c");
    EXPECT_NE(texts.find("wchar_t *Root_first_Unit[1] = { L\"-\"};\r\n"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("quiet"), std::string::npos);
}

// A row has a column per language of the language file, as every array of QLI_Text.c does; a
// text without translations stands untranslated in each.
TEST_F(ElementIndexExport, ALanguageRowHasAColumnPerLanguageOfTheLanguageFile) {
    languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nPUMP: 0, \"Pumpe\", \"Pump\";\r\n", "M", "");
    const int16_t before = languageTexts()->getLanguage();
    EXPECT_EQ(factory.languageRow(u"PUMP"), "\"Pumpe\", \"Pump\"");
    EXPECT_EQ(languageTexts()->getLanguage(), before);
    EXPECT_EQ(factory.languageRow(u"a \"b\""), "\"a \\\"b\\\"\", \"a \\\"b\\\"\"");
}

// The model's own text keys stand in QLI_Text.c as arrays of the language file's languages; a key
// that is no C name is left out with a warning.
TEST_F(ElementIndexExport, TheModelsTextKeysBecomeArraysOfTheirLanguages) {
    languageTexts()->importTextDefinitions(
        u"ID: GR, UK;\r\nXTXT_HELLO: 0, \"Hallo\", \"Hello\";\r\nXTXT Gruss: 0, \"Servus\", \"Hi\";\r\n", "M", "");
    rootWith({});
    factory.export_QLI();
    EXPECT_TRUE(factory.closeIndexTables());
    EXPECT_EQ(file("QLI_Text.c"), "wchar_t *XTXT_HELLO[2] = { L\"Hallo\", L\"Hello\"};\r\n\r\n\r\n\r\n");
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(), [](const std::string& line) {
        return line.find("\"XTXT Gruss\" is no C name") != std::string::npos;
    }));
}

} // namespace
