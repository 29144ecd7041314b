// The Language element of the system-information module chooses the language from its selection
// table: the definition check asks for "EV=1" in its FormatString.

#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModulDef.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture registers the device types TLang, a DBin, and TNum, a DNum, so that an element can
// be given the binary device the check looks for or one it must pass over.
class LanguageCheck : public RunTest {
protected:
    LanguageCheck() {
        newDBin()->setId("TLang");
        appendDevice(std::make_unique<DNum>()).setId("TNum");
    }
    // Adds an element that stays owned by the definition. Its contextPath becomes "MODULDEF/" plus
    // the name, which is the place later sought in the report.
    static ElementDef& element(ModulDef& definition, const char* name, const char* device, const char16_t* format) {
        ElementDef& def = *definition.newElementDef();
        def.name = name;
        def.deviceName = device;
        def.formatString = format;
        def.contextPath = std::string("MODULDEF/") + name;
        return def;
    }
    // Counts the tool lines holding the German message text. Each comparison yields 0 or 1, so a
    // message sent twice counts twice.
    int reports() const {
        int count = 0;
        for (const std::string& line : lineSink->toolLines) {
            count += line.find("Element(Language): im FormatString EV=1 setzen") != std::string::npos;
        }
        return count;
    }
};

TEST_F(LanguageCheck, OnlyTheBinaryLanguageElementOfMSysInfoWithoutEv1IsReported) {
    struct Case {
        const char* definition;
        const char* name;
        const char* device;
        const char16_t* format;
        int reported;
    };
    // A report needs all four conditions at once: MSysInfo, the name Language, a binary device and
    // no EV=1. "EV=0" is reported just like a missing EV, and EV=1 is found between other entries
    // too.
    const Case cases[] = {
        {"MSysInfo", "Language", "TLang", u"SV=0,EV=1,PL=2", 0},
        {"MSysInfo", "Language", "TLang", u"SV=0", 1},
        {"MSysInfo", "Language", "TLang", u"EV=0", 1},
        {"MSysInfo", "Language", "TNum", u"SV=0", 0},
        {"MSysInfo", "Sound", "TLang", u"SV=0", 0},
        {"Other", "Language", "TLang", u"SV=0", 0},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        lineSink->toolLines.clear();
        // The devices are registered again for every case, after CaseRun is set up and before any
        // element names them.
        newDBin()->setId("TLang");
        appendDevice(std::make_unique<DNum>()).setId("TNum");
        ModulDef definition(c.definition, u"");
        // An unrelated element comes first, so the check, called on the first element, has to walk
        // on to the second one to find anything.
        element(definition, "First", "TNum", u"");
        element(definition, c.name, c.device, c.format);
        definition.getFirstElementDef()->checkLanguageElement(&definition);
        EXPECT_EQ(reports(), c.reported) << c.definition << " " << c.name << " " << c.device;
    }
}

TEST_F(LanguageCheck, TheReportNamesTheElementsPlaceAndTheDefinitionCheckMakesIt) {
    ModulDef* definition = newModulDef("MSysInfo", "");
    element(*definition, "Language", "TLang", u"SV=0");
    // Without a definition the check stays silent although the element lacks EV=1. The single
    // report counted after checkAll therefore comes from checkAll alone.
    definition->getFirstElementDef()->checkLanguageElement(nullptr);
    EXPECT_EQ(reports(), 0);
    definition->checkAll();
    EXPECT_EQ(reports(), 1);
    bool named = false;
    for (const std::string& line : lineSink->toolLines) {
        // Place and message must stand in the same line; two separate lines would not do.
        named |= line.find("MODULDEF/Language") != std::string::npos && line.find("EV=1") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

} // namespace
