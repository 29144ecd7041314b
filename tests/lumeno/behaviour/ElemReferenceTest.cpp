/*
 * Runs element references through expandElemReference, resolveElemReference, getElemAccessText and
 * getCAccessName on one small module tree and compares the C text that comes back. The fixture
 * builds the tree, and writerIn makes a writer whose current module decides where a relative path
 * starts. A result has up to three parts: the returned text, the caller's reference string, which
 * the expansion may rewrite, and the writer's elemReferenceCode, which holds a packed address
 * until replaceNullElemRef puts it into the text. Complaints are read back from the sent messages
 * under one fixed context.
 */
#include "lumeno/behaviour/ElemReference.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Numbers.h"
#include "tests/support/PlugInRunTest.h"
#include "tests/support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* context = "AICON/Start";

// Root (Level, Sel)
//   Pump, Pump2: an array of two (On, Sel, Temperature each)
//   Plant / Unit / Deep (Temp): Temp three levels below Root
//   Ptr: a module pointer to Valve (Open); its own Flow has row 7 of the pointer table
//     Seat (x, row 4)
//   Indy: an independent module (v)
class ElemReference : public RunTest {
protected:
    ElemReference() {
        languageSettings()->setCtrLanguages("GR");
        add(root, "Level");
        rootSel = add(root, "Sel", std::make_unique<ALocal>("", nullptr));
        rootSel->setCVariable("QL_RootSel");
        for (const char* name : {"Pump", "Pump2"}) {
            Modul* pump = child(root, name);
            pump->arraySize = 2;
            // Taken before the push_back below, so Pump gets index 0 and Pump2 gets 1.
            pump->instanceIndex = static_cast<int16_t>(pumps.size());
            add(*pump, "On");
            // A C variable of its own per module tells which Sel an index resolved to: QL_PumpSel
            // can come from the pump, not from Root.
            add(*pump, "Sel")->setCVariable(std::string("QL_") + name + "Sel");
            add(*pump, "Temperature");
            pumps.push_back(pump);
        }
        plant = child(root, "Plant");
        unit = child(*plant, "Unit");
        deep = child(*unit, "Deep");
        add(*deep, "Temp");

        // Ptr resolves Open through an instance of its definition, so the definition has to know
        // valve for &Valve_Open to come out.
        valveDef.addInstance(&valve);
        add(valve, "Open");
        pointer = root.appendChild(std::make_unique<Modul>("Ptr", u"", u"", &root, &valveDef));
        pointer->smType = 3;
        pointer->accessNumber = 2;
        add(*pointer, "Flow")->setPointerTableNumber(7);
        add(*pointer, "Open");
        add(*pointer, "Lost");
        Modul* seat = child(*pointer, "Seat");
        add(*seat, "x")->setPointerTableNumber(4);
        // The call on Root can reach no module that isn't attached yet, so it comes after Ptr and
        // Seat are built.
        root.markUnderModulPointer(0);

        indy = child(root, "Indy");
        indy->smType = 1;
        v = add(*indy, "v", std::make_unique<ALocal>("", nullptr));
    }

    // The module takes ownership of the element. A null assign leaves it without a C access name.
    static Element* add(Modul& m, const std::string& name, std::unique_ptr<Assign> assign = nullptr) {
        return m.appendElement(std::make_unique<Element>(name, 2, std::move(assign)));
    }
    static Modul* child(Modul& m, const std::string& name) { return m.appendChild(std::make_unique<Modul>(name, &m)); }

    // A writer generating `current`, its module path that module's C name.
    std::unique_ptr<CodeWriter> writerIn(Modul* current) {
        auto writer = std::make_unique<CodeWriter>(CodeWriter::Format{});
        writer->setCurrentModul(current, current && current->virt != 0);
        writer->setModulPath(current->getCName());
        return writer;
    }

    // Compares whole lines, so a false result rules out this exact text and says nothing of other
    // messages.
    bool sentUnderContext(const std::string& text) const {
        for (const std::string& line : sentMessages()) {
            if (line == std::string(context) + "|" + text) {
                return true;
            }
        }
        return false;
    }

    Modul root{"Root", nullptr};
    std::vector<Modul*> pumps;
    Modul* plant = nullptr;
    Modul* unit = nullptr;
    Modul* deep = nullptr;
    Modul* pointer = nullptr;
    Modul* indy = nullptr;
    Element* rootSel = nullptr;
    Element* v = nullptr;
    ModulDef valveDef{"Valve", u""};
    Modul valve{"Valve", u"", u"", nullptr, nullptr};
};

TEST_F(ElemReference, ReferencesBecomeTheCTextOfTheCurrentModule) {
    struct Case {
        Modul* current;
        std::string reference;
        std::string expanded;
        std::string bufferAfter;
    };
    const Case cases[] = {
        {deep, "Temp", "&Plant_Unit_Deep_Temp", "Temp"},
        {deep, "$Temp", "&Plant_Unit_Deep_Temp", "Temp"},
        {&root, "Level", "&Level", "Level"},
        {&root, "Plant.Unit.Deep.Temp", "&Plant_Unit_Deep_Temp", "Plant.Unit.Deep.Temp"},
        {deep, "_\\_\\_\\Level", "&Level", "_\\_\\_\\Level"},
        // The tree search starts at the root whatever module is generated.
        {pumps[0], "~Temp", "&Plant_Unit_Deep_Temp", "~Temp"},
        {pumps[0], "$~Temp", "&Plant_Unit_Deep_Temp", "~Temp"},
        {pumps[0], "~Missing", "", "~Missing"},
        {&root, "QLActElement", "QLActElement", "QLActElement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        auto writer = writerIn(c.current);
        // The expansion rewrites its argument, so it gets a copy: $~Temp loses its dollar sign and
        // comes back as ~Temp, while the tilde stays.
        std::string reference = c.reference;
        EXPECT_EQ(expandElemReference(*writer, reference, context), c.expanded);
        EXPECT_EQ(reference, c.bufferAfter);
        EXPECT_EQ(writer->getModulPath(), c.current->getCName());
    }
    EXPECT_TRUE(sentMessages().empty());
}

// The limit compares with the array size, not with the last instance: for size 2 index 3 is
// reported and index 2 is not, although the instances are numbered 0 and 1.
TEST_F(ElemReference, AnIndexBeyondTheArraySizeIsReportedAndUsedAsWritten) {
    auto writer = writerIn(&root);
    std::string beyond = "Pump[3].On";
    expandElemReference(*writer, beyond, context);
    // The \xDF is one byte, the sharp s of Latin-1. A hex escape takes in all hex digits that
    // follow it, so the literal has to end there or be split.
    EXPECT_TRUE(sentUnderContext("VisElem(Pump[3].On): ArrayIndex zu gro\xDF"));
    EXPECT_EQ(beyond, "Pump[3].On");

    std::string atSize = "Pump[2].On";
    expandElemReference(*writer, atSize, context);
    EXPECT_FALSE(sentUnderContext("VisElem(Pump[2].On): ArrayIndex zu gro\xDF"));
}

// From Root the text goes through the array member: Root.pPump, the index, then ->p and the
// element. A $Sel index becomes the access name LOCAL.Sel in the result, while the caller's string
// keeps $Sel.
TEST_F(ElemReference, AnElementOfAnotherInstanceIsReachedThroughItsAccessText) {
    struct Case {
        std::string reference;
        std::string expanded;
    };
    const Case cases[] = {
        {"Pump[1].On", "Root.pPump[1]->pOn"},
        // The element name is never cut to NL.
        {"Pump[1].Temperature", "Root.pPump[1]->pTemperature"},
        {"Pump[$Sel].On", "Root.pPump[LOCAL.Sel]->pOn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        auto writer = writerIn(&root);
        std::string reference = c.reference;
        EXPECT_EQ(expandElemReference(*writer, reference, context), c.expanded);
        EXPECT_EQ(reference, c.reference);
    }
    EXPECT_TRUE(sentMessages().empty());
}

// The path climbs out of the pump and comes back to it, so the text is the pump's own &Pump_On
// without an index. $Sel is looked up in the pump although the path goes through Root, hence
// QL_PumpSel rather than QL_RootSel.
TEST_F(ElemReference, AnIndexElementIsReplacedByItsCVariableOrNamedWhenMissing) {
    struct Case {
        std::string reference;
        std::string bufferAfter;
    };
    const Case cases[] = {
        {"_\\Pump[$Sel].On", "_\\Pump[QL_PumpSel].On"},
        // The reference keeps its index and is resolved as it stands.
        {"_\\Pump[$Gone].On", "_\\Pump[$Gone].On"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        auto writer = writerIn(pumps[0]);
        std::string reference = c.reference;
        EXPECT_EQ(expandElemReference(*writer, reference, context), "&Pump_On");
        EXPECT_EQ(reference, c.bufferAfter);
    }
    EXPECT_TRUE(sentUnderContext(errHandler().formatMessage(3, "$Gone")));
    EXPECT_FALSE(sentUnderContext(errHandler().formatMessage(3, "$Sel")));
}

// The limit is 149 characters: 160 draw the report, yet the whole name is still expanded and
// nothing is cut.
TEST_F(ElemReference, AnOverlongReferenceIsReportedAndExpandedWhole) {
    std::string name(160, 'a');
    add(root, name);
    auto writer = writerIn(&root);
    std::string reference = name;
    EXPECT_EQ(expandElemReference(*writer, reference, context), "&" + name);
    EXPECT_TRUE(sentUnderContext("Element reference longer than 149 characters: " + name));
    const int errors = errHandler().getErrorCount();
    std::string fits(149, 'b');
    expandElemReference(*writer, fits, context);
    EXPECT_EQ(errHandler().getErrorCount(), errors);
}

// The packed value has the access number 2 in the low half of the top byte and arrayBitMask in the
// high half, then the instance, then the table row. Ptr[3].Flow with 255 gives F2, 03, 0007;
// Ptr.Flow with 3 gives 32, 01, 0007. NULL stands in the text until the value replaces it.
TEST_F(ElemReference, ElementsBehindAModulePointerLeaveTheirPackedAddress) {
    struct Case {
        std::string reference;
        uint8_t arrayBitMask;
        std::string resolved;
        // -1 means that no address is pending. Values from 0x80000000 up don't fit int32_t without
        // the casts in the table, as brace initialisation refuses narrowing.
        int32_t packed;
    };
    const Case cases[] = {
        // A module pointer picks instance 1 unless an index names one; BMA unset puts it in bank 0xF0.
        {"Ptr.Flow", 255, "NULL", static_cast<int32_t>(0xF2010007)},
        {"Ptr[3].Flow", 255, "NULL", static_cast<int32_t>(0xF2030007)},
        {"Ptr.Flow", 3, "NULL", 0x32010007},
        // Below the pointer module the row number alone.
        {"Ptr.Seat.x", 255, "NULL", 4},
        // What the target instance holds is addressed in its own structure.
        {"Ptr.Open", 255, "&Valve_Open", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference + " BMA " + std::to_string(c.arrayBitMask));
        systemSettings().arrayBitMask = c.arrayBitMask;
        auto writer = writerIn(&root);
        EXPECT_EQ(resolveElemReference(*writer, &root, c.reference, context), c.resolved);
        EXPECT_EQ(writer->elemReferenceCode, c.packed);
        std::string text = c.resolved;
        writer->replaceNullElemRef(text);
        EXPECT_EQ(text, c.packed == -1 ? c.resolved : platform::formatC("0x%x", static_cast<unsigned>(c.packed)));
        EXPECT_EQ(writer->elemReferenceCode, -1);
        EXPECT_EQ(writer->getModulPath(), "Root");
    }
    EXPECT_TRUE(sentMessages().empty());
}

// Expansion cuts the dollar sign but leaves the code pending, so the caller has to run
// replaceNullElemRef on the text to get the address into it.
TEST_F(ElemReference, TheExpansionLeavesThePackedAddressForTheCaller) {
    auto writer = writerIn(&root);
    std::string reference = "$Ptr.Flow";
    std::string expanded = expandElemReference(*writer, reference, context);
    EXPECT_EQ(expanded, "NULL");
    EXPECT_EQ(reference, "Ptr.Flow");
    writer->replaceNullElemRef(expanded);
    EXPECT_EQ(expanded, "0xf2010007");
    EXPECT_EQ(writer->getModulPath(), "Root");
}

// The argument is the part that failed, not the whole path: Nowhere for a missing module, Lost for
// a missing element. The code stays at -1, so no address is left over for a later text.
TEST_F(ElemReference, UnresolvableReferencesAreReportedAndGiveNoText) {
    struct Case {
        std::string reference;
        int message;
        std::string argument;
    };
    const Case cases[] = {
        {"Nowhere.Temp", 0, "Nowhere"},
        // Neither the target nor a pointer-table row knows it.
        {"Ptr.Lost", 3, "Lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        auto writer = writerIn(&root);
        EXPECT_EQ(resolveElemReference(*writer, &root, c.reference, context), "");
        EXPECT_TRUE(sentUnderContext(errHandler().formatMessage(c.message, c.argument)));
        EXPECT_EQ(writer->elemReferenceCode, -1);
    }
    auto writer = writerIn(&root);
    EXPECT_EQ(resolveElemReference(*writer, &root, "Gone", context), "");
}

// With a name length of 5 Temperature is cut to Tempe unless keepLastPart is set. An empty path
// names the starting module through its outer module; Root has none and gives &Root, as does plain
// Pump without index or element.
TEST_F(ElemReference, AModuleIsReachedThroughItsOuterModulesPointerMember) {
    systemSettings().nameLength = 5;
    struct Case {
        Modul* from;
        std::string path;
        bool keepLastPart;
        std::string text;
    };
    const Case cases[] = {
        {&root, "", false, "&Root"},
        {pumps[0], "", false, "Root.pPump"},
        {deep, "", false, "Plant_Unit.pDeep"},
        {&root, "Pump[1].Temperature", false, "Root.pPump[1]->pTempe"},
        {&root, "Pump[1].Temperature", true, "Root.pPump[1]->pTemperature"},
        {&root, "Pump[$Sel].On", true, "Root.pPump[LOCAL.Sel]->pOn"},
        {&root, "Pump", false, "&Root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.from->getElemAccessText(c.path, context, c.keepLastPart), c.text);
    }
    EXPECT_TRUE(sentMessages().empty());
}

// Text comes back even after an error: an index on Plant, which is no array, falls back to &Root,
// and an unknown index element drops the index from the pump's text.
TEST_F(ElemReference, AnAccessTextNeedsAnArrayAndAKnownIndexElement) {
    EXPECT_EQ(root.getElemAccessText("Plant[1].Unit", context, false), "&Root");
    EXPECT_TRUE(sentUnderContext(errHandler().formatMessage(118, "Plant")));
    EXPECT_EQ(root.getElemAccessText("Pump[$Gone].On", context, true), "Root.pPump->pOn");
    EXPECT_TRUE(sentUnderContext(errHandler().formatMessage(3, "$Gone")));
}

// The assign picks the structure, LOCAL for ALocal and (*PARORG) for APar, and the module's C name
// goes in front of the element: Pump_Limit. Root adds no prefix, so its Sel is LOCAL.Sel. No
// assign or no module gives empty text.
TEST_F(ElemReference, CAccessNamesFollowTheAssignsOrigin) {
    Element* param = add(*pumps[0], "Limit", std::make_unique<APar>("", nullptr));
    Element* plain = pumps[0]->findOwnElement("On");
    struct Case {
        Element* element;
        Modul* module;
        uint8_t uke;
        std::string name;
    };
    const Case cases[] = {
        {rootSel, &root, 0, "LOCAL.Sel"},
        {param, pumps[0], 0, "(*PARORG).Pump_Limit"},
        // Without a kind name there is no member to name.
        {plain, pumps[0], 0, ""},
        {param, nullptr, 0, ""},
        // An independent module's global structure holds only the elements in use: v, unused, has
        // no member there; copied flat, it has its own.
        {v, indy, 0, ""},
        {v, indy, 1, "LOCAL.Indy_v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element->getDisplayName() + " UKE " + std::to_string(c.uke));
        systemSettings().ukeOption = c.uke;
        EXPECT_EQ(c.element->getCAccessName(c.module), c.name);
    }
}

} // namespace
