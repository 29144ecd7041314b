#pragma once

// The module tree of tests/fixtures/user-code, built as the controller export builds it, and the
// translation of module.c text over it.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/UserCodeTranslator.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ElementCodeTexts.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ReferenceResolver.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// One reference in the code of a definition and what it becomes; a message number above 0 is
// reported with its argument, and the text keeps the reference with "S" for its "$".
struct TranslationCase {
    const char* definition;
    std::string code;
    std::string expected;
    int message = 0;
    const char* argument = "";
};

class UserCodeTree : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
        std::ifstream in(std::string(FIXTURES_DIR) + "/user-code/modul.xml", std::ios::binary);
        dir.write("modul.xml", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        ImportXml importer;
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        ASSERT_EQ(factory->CreateSystem(u"Plant"), 0);
        errorsBefore = errHandler().getErrorCount();
    }

    static Modul* at(const char* path) { return runModel().root->findModulByPath(path); }
    // The data access text of an element of the module at `path` ("" the root).
    static std::string data(const char* path, const char* element) {
        Modul* modul = *path ? at(path) : runModel().root.get();
        ModelElementTexts texts;
        return texts.dataAccess(*modul->findOwnElement(element), *modul);
    }

    // The code under the region label of `definition` ("*SysIntern" the system's), translated; the
    // label line left out.
    std::string translate(const std::string& definition, const std::string& code) {
        const std::string label = "// Label \x01" + definition + "    \r\n";
        UserCodeTranslator translator;
        translator.setModel(&references);
        if (sourceMap) {
            translator.setSourceMap(sourceMap);
        }
        translator.addCode(label + code);
        translator.translateSwitch();
        translated = translator.code();
        return translated.compare(0, label.size(), label) == 0 ? translated.substr(label.size()) : translated;
    }
    // The errors counted since the tree was built.
    int errors() const { return errHandler().getErrorCount() - errorsBefore; }

    void expectTranslations(const std::vector<TranslationCase>& cases) {
        for (const TranslationCase& c : cases) {
            const int before = errors();
            // Each case on a line of its own, so that no report repeats an earlier one's line (the
            // error handler sends a line once).
            std::string lines;
            for (int i = 0; i < caseNumber; ++i) {
                lines += "\r\n";
            }
            ++caseNumber;
            EXPECT_EQ(translate(c.definition, lines + c.code), lines + c.expected) << c.definition << ": " << c.code;
            if (c.message > 0) {
                EXPECT_TRUE(reported(c.message, c.argument)) << c.code << " should report " << c.message;
                EXPECT_EQ(errors(), before + 1) << c.code;
            } else {
                EXPECT_EQ(errors(), before) << c.code;
            }
        }
    }

    std::unique_ptr<Factory> factory;
    ReferenceResolver references;
    // The writer whose export the translated code goes into; none for a controller target's.
    const CodeWriter* sourceMap = nullptr;
    std::string translated;
    int errorsBefore = 0;
    int caseNumber = 0;
};
