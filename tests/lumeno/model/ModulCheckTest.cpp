/*
 * Runs the passes that walk a module tree from its root and compares what they leave behind:
 * messages in sentMessages(), marks on modules and surfaces, and use flags on elements. The first
 * tests put the tree together by hand with addChild; the build fixtures write a model as XML,
 * import it and let Factory create the tree that is then read from runModel().root. For the
 * documentation tables, free functions are installed as library entries and share their state with
 * the fixture through globals, so the entries and mode flags have to be set before a build.
 */
#include "lumeno/elements/Element.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

Modul* addChild(Modul& outer, const std::string& name, int16_t smType, int16_t arraySize) {
    // Ownership goes into the outer module; the pointer that comes back is only for looking at and
    // changing the child while the tree lives.
    Modul* m = outer.appendChild(std::make_unique<Modul>(name, &outer));
    m->smType = smType;
    m->arraySize = arraySize;
    // The checks put this text before the "|" of a message, which lets the expected lists tell at
    // whose place a fault was reported.
    m->entryContext = "at " + name;
    return m;
}

// A controller surface object that answers whether it shows the module and the surface names and
// keeps the module it registered its elements with.
class NameObj : public VisObj {
public:
    // Zero for either number leaves the answer to VisObj; any other number is returned as it
    // stands.
    NameObj(int moduleName, int surfaceName) : moduleName_(moduleName), surfaceName_(surfaceName) {}

    int usesModuleName() override {
        // Counted before the answer is chosen, so a call that falls back to VisObj counts as well.
        ++moduleNameAsked;
        return moduleName_ != 0 ? moduleName_ : VisObj::usesModuleName();
    }
    int usesSurfaceName() override { return surfaceName_ != 0 ? surfaceName_ : VisObj::usesSurfaceName(); }
    void registerElementUse(Modul* modul) override {
        // Noted before the base class does its part. If this is still null after a walk, the
        // object was never registered.
        registeredWith = modul;
        VisObj::registerElementUse(modul);
    }

    int moduleNameAsked = 0;
    Modul* registeredWith = nullptr;

private:
    int moduleName_;
    int surfaceName_;
};

class ModulCheck : public RunTest {
protected:
    void SetUp() override { errHandler().setSystemLanguage(1); }
};

TEST_F(ModulCheck, NestedIndependentModulesArraysAndIndistinctModulesAreReported) {
    Modul root("Root", nullptr);
    // Independent modules, one of them two levels inside another.
    Modul* a = addChild(root, "A", 1, 1);
    // B, of type 0, stands between two independent modules: C has to be reported against A
    // although its direct parent is B. D is then reported against C, the nearest one outside it,
    // and not a second time against A.
    Modul* c = addChild(*addChild(*a, "B", 0, 1), "C", 10, 1);
    addChild(*c, "D", 1, 1);
    // Arrays in arrays; an export target is no array of this check.
    Modul* x = addChild(root, "X", 0, 2);
    // Y has type 1 as well as size 3, but X around it has type 0, so only the array rule applies.
    // Z is reported against Y and not again against X, and W stays out through its type 2 although
    // its size is 2.
    Modul* y = addChild(*x, "Y", 1, 3);
    addChild(*y, "Z", 0, 4);
    addChild(*y, "W", 2, 2);
    // Global-data modules.
    addChild(root, "G", 2, 0);
    // The same size 0 as G but with type 0, so this one brings no message.
    addChild(root, "H", 0, 0);

    root.checkTree();

    // The order is part of the expectation: messages come grouped by rule, not in tree order. G is
    // added near the end and still comes first, then the arrays, then the independent modules. For
    // a nested pair the context is that of the outer module. The umlauts are single bytes written
    // as hex escapes; such an escape takes in every hex digit after it, and here the "t" or "n"
    // that follows ends it.
    const std::vector<std::string> expected{
        "at G|Indistinct module G has to be of submodule type 'submodule'",
        "at X|Modul-Array (Y) ist in einem anderen Modul-Array (X) nicht unterst\xFCtzt",
        "at Y|Modul-Array (Z) ist in einem anderen Modul-Array (Y) nicht unterst\xFCtzt",
        "at A|Unabh\xE4ngiges Modul(C) ist in einem anderen unabh\xE4ngigem Modul (A)",
        "at C|Unabh\xE4ngiges Modul(D) ist in einem anderen unabh\xE4ngigem Modul (C)",
    };
    EXPECT_EQ(sentMessages(), expected);
}

TEST_F(ModulCheck, UnknownTextKeysOfTheModuleTextsAreReported) {
    // Only RTXT_Pumpe is defined, so neither key of the second module can be found.
    languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nRTXT_Pumpe: 0, \"Pumpe\", \"Pump\";\r\n}", "M", "");
    errHandler().setSystemLanguage(1);
    Modul root("Root", nullptr);
    // Both text arguments carry the defined key, so this module has to stay silent. It gets a
    // context all the same, by which a wrong message could be traced to it.
    Modul* known = root.appendChild(std::make_unique<Modul>("Known", u"RTXT_Pumpe", u"RTXT_Pumpe", &root, nullptr));
    known->entryContext = "at Known";
    Modul* unknown =
        root.appendChild(std::make_unique<Modul>("Unknown", u"RTXT_Ventil", u"RTXT_Motor", &root, nullptr));
    unknown->entryContext = "at Unknown";

    root.checkTree();

    // One message for each of the two text arguments, in the order they were passed: the first
    // missing key does not end the check.
    const std::vector<std::string> expected{
        "at Unknown|Missing RTXT_Ventil in textdef section",
        "at Unknown|Missing RTXT_Motor in textdef section",
    };
    EXPECT_EQ(sentMessages(), expected);
}

TEST_F(ModulCheck, SurfacesNoteTheModuleNameAndTheirDescription) {
    // moduleName and surfaceName are what NameObj answers, 0 meaning the base class's answer. The
    // last two columns are the marks expected on module M and on its surface.
    struct Case {
        std::u16string description;
        int16_t surfaceType;
        int moduleName;
        int surfaceName;
        int16_t expectedUsesModuleName;
        int16_t expectedDescriptionShown;
    };
    // In the fourth row the marks have different sources: the object gives no module name, so
    // usesModuleName comes from "$DM" in the description, while descriptionShown comes from the
    // object's surface name 1.
    const Case cases[] = {
        {u"Pump", Surface::SURFACE_CTR, 0, 0, 0, 0},
        {u"Pump", Surface::SURFACE_CTR, 1, 1, 1, 1},
        // "$DM" names the module whatever the surface's kind and objects.
        {u"Pump $DM", Surface::SURFACE_VIS, 0, 0, 1, 0},
        {u"$DM", Surface::SURFACE_CTR, 0, 1, 1, 1},
        // Only the controller surfaces' objects are asked.
        {u"Pump", Surface::SURFACE_VIS, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The two answers are 0 or 1 and fill the last two digits, so each row gets a label of its
        // own; a controller surface with answers 0 and 1 ends in 01.
        SCOPED_TRACE(static_cast<int>(c.surfaceType) * 100 + c.moduleName * 10 + c.surfaceName);
        Modul root("Root", nullptr);
        Modul* m = addChild(root, "M", 0, 1);
        auto surface = std::make_unique<Surface>(c.surfaceType);
        surface->setAttr("Desc", c.description);
        auto object = std::make_unique<NameObj>(c.moduleName, c.surfaceName);
        // Taken before the move, which leaves the unique_ptr empty.
        NameObj* obj = object.get();
        surface->appendVisObj(std::move(object));
        Surface* s = m->appendSurface(std::move(surface));

        root.registerElementUses();

        EXPECT_EQ(m->usesModuleName, c.expectedUsesModuleName);
        EXPECT_EQ(s->descriptionShown, c.expectedDescriptionShown);
        // Objects on other surfaces are not merely left out of the marks, they are not registered
        // at all.
        EXPECT_EQ(obj->registeredWith, c.surfaceType == Surface::SURFACE_CTR ? m : nullptr);
        // The mark belongs to the module that holds the surface and does not climb to its parent.
        EXPECT_EQ(root.usesModuleName, 0);
    }
}

TEST_F(ModulCheck, MarksOnceSetStay) {
    Modul root("Root", nullptr);
    // Both marks are set beforehand while the object has nothing of its own to answer. A walk that
    // stored its result, instead of only raising marks, would put them back to 0.
    root.usesModuleName = 1;
    auto surface = std::make_unique<Surface>(Surface::SURFACE_CTR);
    auto object = std::make_unique<NameObj>(0, 0);
    NameObj* obj = object.get();
    surface->appendVisObj(std::move(object));
    Surface* s = root.appendSurface(std::move(surface));
    s->descriptionShown = 1;

    root.registerElementUses();

    EXPECT_EQ(root.usesModuleName, 1);
    EXPECT_EQ(s->descriptionShown, 1);
    // The objects are still asked.
    EXPECT_EQ(obj->moduleNameAsked, 1);
}

class ModulCheckBuild : public RunTest {
protected:
    // A fixture that derives from this one and overrides SetUp has to call it, as
    // ModulDisplayCheck does, or the template file and the import flag are missing.
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        setModeFlag(MODE_IMPORT_XML);
    }

    // Imports `model` and builds its tree as a run does; CreateSystem's answer.
    int buildModel(const std::string& model) {
        dir.write("modul.xml", model);
        ImportXml importer;
        // ASSERT_EQ returns without a value and so cannot stand in a function that returns int. A
        // failed import is recorded here and the build still goes on.
        EXPECT_EQ(importer.readFile("modul.xml"), 0);
        // A second build in the same test replaces the factory: the new one is constructed first,
        // then the old one is destroyed, and only then does CreateSystem run.
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        return factory->CreateSystem(u"Title");
    }

    std::unique_ptr<Factory> factory;
};

TEST_F(ModulCheckBuild, AssignedElementsOfGlobalDataModulesAreFlaggedUsed) {
    // Both sub-modules use the definition Data with SmType 0 and differ only in ArraySize, which
    // is 0 for Global and not given for Single. The flags therefore have to differ between two
    // instances of one definition.
    ASSERT_EQ(buildModel(R"(<?xml version="1.0"?>
<MODEL>
  <DEVICEDEF>
    <ENUM DID="1" ID="TLevel" Dez="1" Digits="5" Low="0" High="100" Alarm1="0 100" Alarm2="0 100"/>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL DID="10" ID="System">
      <SUBMODUL DID="11" Name="Global" ID="Data" SmType="0" ArraySize="0"/>
      <SUBMODUL DID="12" Name="Single" ID="Data" SmType="0"/>
    </MODUL>
    <MODUL DID="20" ID="Data">
      <ELEMENT DID="21" Name="Par" ID="TLevel" AssignType="PAR"/>
      <ELEMENT DID="22" Name="Const" ID="TLevel" AssignType="CONST"/>
      <ELEMENT DID="23" Name="Local" ID="TLevel" AssignType="LOCAL"/>
      <ELEMENT DID="24" Name="Evt" ID="TLevel" AssignType="EVT"/>
    </MODUL>
  </MODULDEF>
</MODEL>
)"),
              0);

    Modul* root = runModel().root.get();
    ASSERT_NE(root, nullptr);
    struct Case {
        std::string modul;
        std::string element;
        bool flagged;
    };
    const Case cases[] = {
        {"Global", "Par", true}, {"Global", "Const", false}, {"Global", "Local", false},
        {"Global", "Evt", true}, {"Single", "Par", false},   {"Single", "Evt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modul + "." + c.element);
        Modul* m = root->getFirstChild();
        // Ends with null when no child has the name, which the assertion below catches before the
        // pointer is used.
        while (m && m->getName() != c.modul) {
            m = m->getNext();
        }
        ASSERT_NE(m, nullptr);
        const Element* e = m->findOwnElement(c.element);
        ASSERT_NE(e, nullptr);
        // Only bit 0x1 is looked at; whatever other use flags the element carries do not matter
        // here.
        EXPECT_EQ((e->getUseFlags() & 0x1) != 0, c.flagged) << e->getAssignType();
    }
}

// Root and its sub-module, each with one element and a controller surface whose documentation
// table lists the names given.
std::string documentedModel(const std::string& rootList, const std::string& subList) {
    // Each raw string ends right after the quote that opens the elems value, and the next one
    // begins with the quote that closes it. The lists are put in unescaped, so they must not hold
    // characters that XML reserves.
    return R"(<?xml version="1.0"?>
<MODEL>
  <DEVICEDEF>
    <ENUM DID="1" ID="TLevel" Dez="1" Digits="5" Low="0" High="100" Alarm1="0 100" Alarm2="0 100"/>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL DID="10" ID="System">
      <SUBMODUL DID="11" Name="Sub" ID="Data" SmType="0"/>
      <ELEMENT DID="12" Name="Par" ID="TLevel" AssignType="PAR"/>
      <SURFACE_CTR DID="13" Nr="1"><DOCTAB DID="14" elems=")" +
           rootList + R"("><DT_ENTRY line="1"/></DOCTAB></SURFACE_CTR>
    </MODUL>
    <MODUL DID="20" ID="Data">
      <ELEMENT DID="21" Name="Level" ID="TLevel" AssignType="PAR"/>
      <SURFACE_CTR DID="22" Nr="1"><DOCTAB DID="23" elems=")" +
           subList + R"("><DT_ENTRY line="1"/></DOCTAB></SURFACE_CTR>
    </MODUL>
  </MODULDEF>
</MODEL>
)";
}

// The documentation tables as a simulation library keeps them: the element list of each table's
// first line, the handle its place plus one.
std::vector<std::string>* docTables = nullptr;
// The library entries are free functions that cannot reach the fixture, so the table store and
// this count of list requests are globals.
int listsAsked = 0;

int32_t keepTable(const char*, int32_t, uint16_t, uint16_t, const char16_t*, const int16_t*, const char* elements) {
    // The handle is the size after the append, so the first table gets 1 and the second 2; 0 is
    // never handed out.
    docTables->push_back(elements);
    return static_cast<int32_t>(docTables->size());
}

void answerList(void* table, char* text, int32_t capacity) {
    ++listsAsked;
    // The pointer carries the number from keepTable, not an address: handle 2 reads index 1. A
    // handle that was never given out makes at() throw.
    const std::string& list = docTables->at(static_cast<std::size_t>(reinterpret_cast<intptr_t>(table)) - 1);
    const std::size_t length = std::min(list.size(), static_cast<std::size_t>(capacity));
    // string::copy writes no terminating null, so it is set separately.
    list.copy(text, length);
    text[length] = '\0';
}

class ModulDisplayCheck : public ModulCheckBuild {
protected:
    void SetUp() override {
        ModulCheckBuild::SetUp();
        docTables = &tables;
        listsAsked = 0;
        simLibrary().entries.AddDokTabLine = &keepTable;
        simLibrary().entries.SIM_GetDtElements = &answerList;
    }
    void TearDown() override {
        // The entries outlive the test, whereas the tables they write to are a member of the
        // fixture and go with it.
        simLibrary().entries.AddDokTabLine = nullptr;
        simLibrary().entries.SIM_GetDtElements = nullptr;
        docTables = nullptr;
    }

    // Builds the model as the documentation export does, which reads the tables.
    int build(const std::string& rootList, const std::string& subList) {
        errHandler().setSystemLanguage(1);
        listsAsked = 0;
        setModeFlag(MODE_EXPORT_HTML | MODE_IMPORT_XML);
        return buildModel(documentedModel(rootList, subList));
    }

    std::vector<std::string> tables;
};

// Each module's tables are checked against that module's elements once the tree is built; every
// name that is missing is reported at its table and the check goes on.
TEST_F(ModulDisplayCheck, TheTreeReportsTheNamesItsModulesLack) {
    struct Case {
        const char* rootList;
        const char* subList;
        std::vector<std::string> messages;
    };
    const std::string rootTable = "SURFACE_CTR/DID 13/DOCTAB/DID 14/|";
    const std::string subTable = "SURFACE_CTR/DID 22/DOCTAB/DID 23/|";
    // The last row shows that a bare name is looked up in its own module only: root has Par but
    // not Level, and the sub-module has Level but not Par. The root's list reaches the other
    // element only by the path Sub.Level. Messages keep the order root before sub-module, and
    // within a table the order of the list.
    const Case cases[] = {
        {"Par", "Level", {}},
        // One blank names none; so do a table without a list and an empty piece.
        {" ", "", {}},
        {"Par,,Sub.Level", "Level", {}},
        // Blanks and tabs round a name set the list out; they are no part of it.
        {"Par, Sub.Level", " Level ,\tLevel", {}},
        {"Par, Nope", "Level", {rootTable + "Element Nope not found"}},
        {"Par,Level",
         "Nope,Level,Par",
         {rootTable + "Element Level not found", subTable + "Element Nope not found",
          subTable + "Element Par not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rootList) + " / " + c.subList);
        // Empties the store so that this build's handles start at 1 again.
        tables.clear();
        // Only what this build reports.
        const std::size_t before = sentMessages().size();
        ASSERT_EQ(build(c.rootList, c.subList), 0);
        // One request for each of the two tables, even when the list it returns is empty.
        EXPECT_EQ(listsAsked, 2);
        std::vector<std::string> messages;
        const std::vector<std::string> sent = sentMessages();
        // If the message list has become shorter than it was before the build, the old count is no
        // valid start and the whole list is read.
        const std::size_t first = before <= sent.size() ? before : 0;
        for (std::size_t i = first; i < sent.size(); ++i) {
            const std::string& line = sent[i];
            // Keeps only messages about names that were not found at a table, and cuts off
            // whatever stands before the surface's place, since the expected texts begin there.
            const std::size_t table = line.find("SURFACE_CTR/");
            if (line.find("not found") != std::string::npos && table != std::string::npos) {
                messages.push_back(line.substr(table));
            }
        }
        EXPECT_EQ(messages, c.messages);
    }
}

// The controller export keeps no tables of its own: the walk asks the library for none.
TEST_F(ModulDisplayCheck, TheControllerExportAsksForNoList) {
    // Names that no module has, so a walk that did read the tables would show up in the messages
    // as well as in the count.
    ASSERT_EQ(build("Nope", "Nope"), 0);
    const std::size_t reported = sentMessages().size();
    // The build itself has already asked for lists; only the walk called below is to be counted.
    listsAsked = 0;
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    runModel().root->checkDisplayElements();
    EXPECT_EQ(listsAsked, 0);
    EXPECT_EQ(sentMessages().size(), reported);
}

// The code of a definition's functions flags each element named after a "$" outside a comment:
// with a marker ("#", "*", ">") as a code reference, and, when the element is exchanged as an
// event (its E mask), as one the controller's code reads.
TEST_F(ModulCheckBuild, CodeReferencesFlagTheElementsTheyName) {
    // The delimiter xml is needed because ARGS="(void)" contains a closing parenthesis followed by
    // a quote, which would end a plain raw string.
    ASSERT_EQ(buildModel(R"xml(<?xml version="1.0"?>
<MODEL>
  <DEVICEDEF>
    <ENUM DID="1" ID="TLevel" Dez="1" Digits="5" Low="0" High="100" Alarm1="0 100" Alarm2="0 100"/>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL DID="10" ID="System">
      <ELEMENT DID="11" Name="Hashed" ID="TLevel" AssignType="PAR" CF="E1"/>
      <ELEMENT DID="12" Name="Starred" ID="TLevel" AssignType="PAR"/>
      <ELEMENT DID="13" Name="Arrowed" ID="TLevel" AssignType="PAR" CF="E1"/>
      <ELEMENT DID="14" Name="Plain" ID="TLevel" AssignType="PAR" CF="E1"/>
      <ELEMENT DID="15" Name="Quiet" ID="TLevel" AssignType="PAR"/>
      <ELEMENT DID="16" Name="Closed" ID="TLevel" AssignType="PAR" CF="E1"/>
      <ELEMENT DID="17" Name="Open" ID="TLevel" AssignType="PAR" CF="E1"/>
      <ELEMENT DID="18" Name="Unnamed" ID="TLevel" AssignType="PAR" CF="E1"/>
      <FUNCTION DID="30" LANG="C">
        <PROC DID="31" NAME="Run" RET="void" ARGS="(void)"><![CDATA[{
	/* $#Closed is only mentioned */
	short a = $#Hashed + $*Starred + $>Arrowed;
	short b = $Plain + $Quiet;
	/* $#Open stands in a comment that is never closed
}]]></PROC>
      </FUNCTION>
    </MODUL>
  </MODULDEF>
</MODEL>
)xml"),
              0);

    struct Case {
        const char* element;
        uint16_t flags; // of 0x10 (marked) and 0x800 (read by the code, E mask set)
    };
    // 0x810 is both bits together. Starred has a marker but no E mask and gets 0x10 alone; Plain
    // has the mask but no marker and gets 0x800 alone. Unnamed shows that the mask without a
    // mention in the code sets neither. The comment in front of Open has no end, so it runs to the
    // end of the code and hides the name.
    const Case cases[] = {{"Hashed", 0x810}, {"Starred", 0x10}, {"Arrowed", 0x810}, {"Plain", 0x800},
                          {"Quiet", 0},      {"Closed", 0},     {"Open", 0},        {"Unnamed", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const Element* e = runModel().root->findOwnElement(c.element);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getUseFlags() & 0x810, c.flags);
    }
}

} // namespace
