/*
 * Compares the XML that the model export writes for chains of actions with literal text. The
 * helper written builds a chain from tags and attributes, exports it under the root of a fresh
 * document and returns the elements joined by "|". The last test calls formatPosition directly
 * instead; its result depends on the global mode flags and on the surface type held in the
 * document object, so both are set before each call.
 */
#include "lumeno/xmlexport/ModelXmlExport.h"

#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "support/ActionSupport.h"
#include "support/PlugInRunTest.h"
#include "lumeno/xmlexport/XmlExportSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ActionsXml = RunTest;
using actiontest::actionWith;
using xmlexporttest::body;

struct Step {
    std::string tag;
    std::vector<actiontest::Attribute> attributes;
};

// The elements that a chain of the actions writes under the root.
std::string written(const std::vector<Step>& steps) {
    // The first action becomes the head, which owns the chain, and later ones are appended through
    // it. With no steps the head stays null.
    std::unique_ptr<Action> chain;
    for (const Step& step : steps) {
        auto action = actionWith(step.tag, step.attributes);
        if (chain) {
            chain->append(std::move(action));
        } else {
            chain = std::move(action);
        }
    }
    XmlExport xml;
    ModelXmlExport(xml).writeActions(chain.get(), xml.root());
    return body(xml);
}

TEST_F(ActionsXml, EachActionIsOneElementInChainOrder) {
    struct Case {
        std::vector<Step> chain;
        // The expected attributes stand in name order, not in the order they were set: COPY gets
        // Src before Dst and is written with Dst first. The tag can differ from the one read, as
        // PSWD_CLR becomes PASSWORD_CLEAR, and the Desc of ACN_PROC is not written.
        std::string expected;
    } cases[] = {
        {{{"CFUNC", {{"FuncNr", "12"}}}}, "<CFUNC FuncNr=\"12\"/>"},
        {{{"SET", {{"ID", "Pump.Run"}}}, {"RES", {{"ID", "a"}}}, {"INC", {{"ID", "b"}}}, {"DEC", {{"ID", "c"}}},
          {"INV", {{"ID", "d"}}}, {"AEDIT", {{"ID", "e"}}}},
         "<SET ID=\"Pump.Run\"/>|<RES ID=\"a\"/>|<INC ID=\"b\"/>|<DEC ID=\"c\"/>|<INV ID=\"d\"/>|<AEDIT ID=\"e\"/>"},
        {{{"OPEN", {{"ID", "Pump"}, {"SurfaceNr", "Main"}}}, {"CLOSE", {}}, {"RETURN", {}}, {"PSWD_CLR", {}}},
         "<OPEN ID=\"Pump\" SurfaceNr=\"Main\"/>|<CLOSE/>|<RETURN/>|<PASSWORD_CLEAR/>"},
        {{{"PUT", {{"ID", "x"}, {"Wert", "<5 & \"6\">"}}}}, "<PUT ID=\"x\" Wert=\"&lt;5 &amp; &quot;6&quot;&gt;\"/>"},
        {{{"PASSWORD", {{"Level", "3"}, {"NumJump", "-2"}}}}, "<PASSWORD Level=\"3\" NumJump=\"-2\"/>"},
        {{{"GOTOSURFACE", {{"SurfaceNr", "5"}}}, {"CALLSURFACE", {{"SurfaceNr", "6"}}}},
         "<GOTOSURFACE SurfaceNr=\"5\"/>|<CALLSURFACE SurfaceNr=\"6\"/>"},
        {{{"USERFUNC", {{"FuncNr", "0x10"}}}, {"ACN_PROC", {{"Proc", "go($Speed)"}, {"Desc", "lost"}}}},
         "<USERFUNC FuncNr=\"0x10\"/>|<ACN_PROC Proc=\"go($Speed)\"/>"},
        {{{"COPY", {{"Src", "from"}, {"Dst", "to"}}}}, "<COPY Dst=\"to\" Src=\"from\"/>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written(c.chain), c.expected);
    }
}

// The parameter text is cut at commas; an empty part is no attribute in the file.
TEST_F(ActionsXml, AskOkSplitsItsParameterText) {
    // In "5,,2" the empty part takes no place, so 2 becomes the TYPE. In "2,3" the 3 is dropped.
    // Without any attribute both values are written as 0, but with DISTANCE alone TYPE is left
    // out.
    struct Case {
        std::vector<actiontest::Attribute> attributes;
        std::string expected;
    } cases[] = {
        {{}, "<ASKOK DISTANCE=\"0\" TYPE=\"0\"/>"},
        {{{"DISTANCE", "5,,2"}}, "<ASKOK DISTANCE=\"5\" TYPE=\"2\"/>"},
        {{{"DISTANCE", "5"}}, "<ASKOK DISTANCE=\"5\"/>"},
        {{{"DISTANCE", "1"}, {"TYPE", "2,3"}}, "<ASKOK DISTANCE=\"1\" TYPE=\"2\"/>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written({{"ASKOK", c.attributes}}), c.expected);
    }
}

TEST_F(ActionsXml, GotoPageListsEveryPairWithItsSeparator) {
    // The separator, a comma and a space, follows the last value too, so the expected text ends in
    // a space. Without pairs the attribute is left out.
    EXPECT_EQ(written({{"GOTOPAGE", {{"PageNr", "-1"}, {"Elem_Val", "A,1,B,-2,"}}}}),
              "<GOTOPAGE Elem_Val=\"A, 1, B, -2, \" PageNr=\"-1\"/>");
    EXPECT_EQ(written({{"GOTOPAGE", {{"PageNr", "3"}}}}), "<GOTOPAGE PageNr=\"3\"/>");
}

TEST_F(ActionsXml, PositionsOfTheControllersSurfacesAreHalvedAndMarked) {
    XmlExport xml;
    ModelXmlExport writer(xml);
    // Halving rounds down and "r" marks an odd value, so twice the number plus one for the mark
    // gives the value back: -3 becomes "-2r", and 2 * -2 + 1 is -3. With MODE_EXPORT_XML alone
    // 8192 is added to the half, 8 giving 4 + 8192 = 8196; MODE_IMPORT_XML beside it leaves that
    // out. SURFACE_VIS values pass unchanged.
    struct Case {
        int16_t surfaceType;
        uint16_t modes;
        int16_t value;
        const char* text;
    } cases[] = {
        {Surface::SURFACE_CTR, MODE_EXPORT_CTR, 8, "4"},
        {Surface::SURFACE_CTR, MODE_EXPORT_CTR, 9, "4r"},
        {Surface::SURFACE_CTR, MODE_EXPORT_CTR, 0, "0"},
        {Surface::SURFACE_CTR, MODE_EXPORT_CTR, -1, "-1r"},
        {Surface::SURFACE_CTR, MODE_EXPORT_CTR, -3, "-2r"},
        {Surface::SURFACE_CTR, MODE_EXPORT_XML, 8, "8196"},
        {Surface::SURFACE_CTR, MODE_EXPORT_XML, 9, "8196r"},
        {Surface::SURFACE_CTR, MODE_EXPORT_XML | MODE_IMPORT_XML, 8, "4"},
        {Surface::SURFACE_VIS, MODE_EXPORT_XML, 9, "9"},
        {Surface::SURFACE_VIS, MODE_EXPORT_CTR, -7, "-7"},
    };
    for (const Case& c : cases) {
        // The flags are assigned, not added, so no mode of the case before remains.
        modeState().ModeFlags = c.modes;
        xml.currentSurfaceType = c.surfaceType;
        EXPECT_EQ(writer.formatPosition(c.value), c.text) << c.value << " modes " << c.modes;
    }
}

} // namespace
