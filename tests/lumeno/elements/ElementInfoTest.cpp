/*
 * Checks the information text that an element gives about itself and the message box that shows
 * it. The fixture installs a two-language label file and a box that records calls instead of
 * opening a window, then builds one numeric, one binary and one string element with known values.
 * The tests compare the complete text, tabs and blank lines included, then the language switch,
 * and finally the way from an activated field through its bound element to the box. Labels and box
 * are installed through global setters, so they must be in place before an element is asked for
 * its text.
 */
#include "interfaces/CLang.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessageBox.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/fields/VisElem.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/ElementTestBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps what each box was asked to show.
class RecordingInfoBox : public RuntimeMessageBox {
public:
    // Holds its own copies of the strings, because show receives views that needn't stay valid
    // after the call.
    struct Shown {
        std::u16string text;
        std::u16string title;
        int32_t style;
    };
    int show(std::u16string_view text, std::u16string_view title, int32_t style) override {
        shown.push_back({std::u16string(text), std::u16string(title), style});
        // Answers at once with a fixed result, so no test waits for somebody to press a button.
        return 1;
    }
    std::vector<Shown> shown;
};

// A run whose dialog texts hold the box's labels in German and English, with a numeric, a binary and
// a string element of a module definition.
class ElementInfoBox : public ElementTestBase {
protected:
    // Each key is followed by the German and then the English text, and switchTextTables(2)
    // selects the second. There is no key for the assign of a local value, so its name stays
    // Lokaler Wert in both languages.
    ElementInfoBox() {
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ElementName\r\nElementname\r\nElement name\r\n"
                                                          u":Description\r\nBeschreibung\r\nDescription\r\n"
                                                          u":Information\r\nInformation\r\nInformation\r\n"
                                                          u":Typ\r\nTyp\r\nType\r\n"
                                                          u":Asstype\r\nZuordnung\r\nAssign type\r\n"
                                                          u":AssStr\r\nZuordnungstext\r\nAssign string\r\n"
                                                          u":SimEqu\r\nSimulation\r\nSimulation\r\n"
                                                          u":AktWert\r\nAktueller Wert\r\nCurrent value\r\n"
                                                          u":Standard\r\nStandardwert\r\nDefault\r\n"
                                                          u":TEXT38\r\nBereich\r\nRange\r\n"
                                                          u":TEXT27\r\nParameter\r\nParameter\r\n"
                                                          u":TEXT3\r\nDigitaleingang\r\nDigital input\r\n"
                                                          u":ElementInfo\r\nElement-Info\r\nElement information\r\n",
                                                          true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        // Only the address is registered and the fixture keeps the box. The destructor therefore
        // has to take it out again before the member is destroyed, or a later call would reach a
        // dead object.
        setRuntimeMessageBox(&box);
    }
    ~ElementInfoBox() override { setRuntimeMessageBox(nullptr); }

    ElementDef& describedDefinition(const std::string& name, const std::string& deviceId, std::u16string desc,
                                    std::u16string info, std::string assignString) {
        // The device ID given here must be the ID of the device that the caller builds; it is what
        // the text shows on its Typ line.
        ElementDef& def = newDefinition(name, deviceId);
        def.desc = std::move(desc);
        def.info = std::move(info);
        def.assignString = std::move(assignString);
        return def;
    }

    // A parameter in bar, -10.0 to 100.0, standard 2.5, that holds no value yet.
    std::unique_ptr<ENum> makePressure() {
        // The element is returned with its ownership, unlike those of the other two helpers. One
        // test puts it in the fixture's keeping and another hands it to a module.
        DNum* device = newDNum();
        device->setAttr("ID", u"Bar16");
        device->dez = 1;
        device->digits = 6;
        device->low = -10.0;
        device->high = 100.0;
        device->defaultValue = 2.5;
        device->unit = u"bar";
        ElementDef& def = describedDefinition("Druck", "Bar16", u"Kesseldruck", u"Druck im Kessel", "12");
        def.byteSize = 2;
        def.isSignedValue = 1;
        auto element = std::make_unique<ENum>(device, &def, std::make_unique<APar>("12", nullptr));
        // With 2 signed bytes and one decimal the smallest raw value is -32768, which reads as
        // -3276.8. It marks the absence of a value, so the text adds NOVALUE to the number.
        element->setValue(-3276.8);
        return element;
    }

    // A digital input at "Ein", standard "Aus", whose simulation copies another input.
    EBin& makeSwitch() {
        DBin* type = newDBin();
        type->setAttr("ID", "OnOff");
        type->setAttr("NumSel", "2");
        // The entry number is the value: 0 is Aus and 1 is Ein. Setting 1.0 below makes the
        // current value differ from the standard, so the two lines can't be mixed up unnoticed.
        type->setEntryAttr("SelTxt", u"Aus", 0);
        type->setEntryAttr("SelTxt", u"Ein", 1);
        type->defaultText = u"Aus";
        ElementDef& def = describedDefinition("Schalter", "OnOff", u"Hauptschalter", u"", "0.3");
        def.byteSize = 1;
        def.isSignedValue = 0;
        // The second argument is the simulation text and appears as 1 on the Simulation line. The
        // parameter and the local value are built without one and show three dashes there.
        EBin& element = keep(std::make_unique<EBin>(type, &def, std::make_unique<ADin>("0.3", "1", nullptr)));
        element.setValue(1.0);
        return element;
    }

    // A local text of at most 20 characters, standard "abc", that holds another text.
    EStr& makeLabel() {
        DStr* device = newDStr();
        device->setAttr("ID", u"Text20");
        device->maxChar = 20;
        device->defaultText = u"abc";
        ElementDef& def = describedDefinition("Beschriftung", "Text20", u"Anzeigetext", u"Zeile oben", "");
        EStr& element = keep(std::make_unique<EStr>(device, &def, std::make_unique<ALocal>("", nullptr)));
        // Replaces the default abc, so that current and standard value are different texts.
        element.setText(u"Kessel Nummer 1");
        return element;
    }

    RecordingInfoBox box;
};

TEST_F(ElementInfoBox, TextOfEachKind) {
    ENum& pressure = keep(makePressure());
    struct Case {
        Element* element;
        std::u16string expected;
    };
    // Numbers are padded to the device's 6 digits, so 2.5 gets three leading blanks and -10.0 gets
    // one, but the seven characters of -3276.8 aren't cut. The range of the binary element is a
    // list of its selections with their numbers. The string element has no range and its text ends
    // after the standard value.
    const Case cases[] = {
        {&pressure, u"Elementname:\t\tDruck\n\n"
                    u"Beschreibung:\t\tKesseldruck\n\n"
                    u"Information:\t\tDruck im Kessel\n\n"
                    u"Typ:\t\t\tBar16\n\n"
                    u"Zuordnung:\t\tParameter\n\n"
                    u"Zuordnungstext:\t\t12\n\n"
                    u"Simulation:\t---\n\n\n"
                    u"Aktueller Wert:\t\t-3276.8 bar (NOVALUE)\n\n\n"
                    u"Standardwert:     \t\t   2.5 bar\n"
                    u"\n"
                    u"Bereich:\t\t -10.0 ...  100.0 bar\n"},
        {&makeSwitch(), u"Elementname:\t\tSchalter\n\n"
                        u"Beschreibung:\t\tHauptschalter\n\n"
                        u"Information:\t\t\n\n"
                        u"Typ:\t\t\tOnOff\n\n"
                        u"Zuordnung:\t\tDigitaleingang\n\n"
                        u"Zuordnungstext:\t\t0.3\n\n"
                        u"Simulation:\t1\n\n\n"
                        u"Aktueller Wert:\t\tEin\n\n\n"
                        u"Standardwert:     \t\tAus\n"
                        u"\n"
                        u"Bereich:\t\t\n0\t-\tAus\n1\t-\tEin\n\n"},
        {&makeLabel(), u"Elementname:\t\tBeschriftung\n\n"
                       u"Beschreibung:\t\tAnzeigetext\n\n"
                       u"Information:\t\tZeile oben\n\n"
                       u"Typ:\t\t\tText20\n\n"
                       u"Zuordnung:\t\tLokaler Wert\n\n"
                       u"Zuordnungstext:\t\t\n\n"
                       u"Simulation:\t---\n\n\n"
                       u"Aktueller Wert:\t\tKessel Nummer 1\n\n\n"
                       u"Standardwert:     \t\tabc\n"},
    };
    for (const Case& c : cases) {
        // Both sides are converted to UTF-8 so that a failure prints readable text.
        EXPECT_EQ(platform::utf16ToUtf8(c.element->getElementInfoText()), platform::utf16ToUtf8(c.expected))
            << c.element->getName();
    }
}

TEST_F(ElementInfoBox, AnElementWithoutDefinitionOrAssignLeavesThoseLinesEmpty) {
    // Without an assign the Simulation line is empty, not the three dashes of an assign that has
    // no simulation. The current value is a single dash, and no range follows.
    Element plain("Kali", 4, nullptr);
    EXPECT_EQ(platform::utf16ToUtf8(plain.getElementInfoText()), "Elementname:\t\tKali\n\n"
                                                                 "Beschreibung:\t\t\n\n"
                                                                 "Information:\t\t\n\n"
                                                                 "Typ:\t\t\t\n\n"
                                                                 "Zuordnung:\t\t\n\n"
                                                                 "Zuordnungstext:\t\t\n\n"
                                                                 "Simulation:\t\n\n\n"
                                                                 "Aktueller Wert:\t\t-\n\n\n"
                                                                 "Standardwert:     \t\t\n");
}

TEST_F(ElementInfoBox, LabelsFollowTheVisualisationLanguage) {
    EStr& label = makeLabel();
    // The element is built before the switch, so the English labels below show that they are
    // looked up when the text is requested and not kept from construction.
    switchTextTables(2);
    const std::u16string text = label.getElementInfoText();
    EXPECT_EQ(text.substr(0, text.find(u'\n')), u"Element name:\t\tBeschriftung");
    EXPECT_NE(text.find(u"\n\nAssign type:\t\tLokaler Wert\n\n"), std::u16string::npos);
    label.getElementInfo();
    // Has to be an ASSERT, because the next line reads the first entry and would be out of bounds
    // if nothing was shown.
    ASSERT_EQ(box.shown.size(), 1U);
    EXPECT_EQ(box.shown[0].title, u"Element information");
}

TEST_F(ElementInfoBox, TheBoxShowsTheTextUnderItsTitleWithAnOkButton) {
    EBin& element = makeSwitch();
    element.getElementInfo();
    ASSERT_EQ(box.shown.size(), 1U);
    // The text is built a second time for the comparison. That works because showing the box
    // leaves the element's values as they were.
    EXPECT_EQ(box.shown[0].text, element.getElementInfoText());
    EXPECT_EQ(box.shown[0].title, u"Element-Info");
    // OK alone, not top-most: no owner window to stay above.
    EXPECT_EQ(box.shown[0].style, 0);
}

TEST_F(ElementInfoBox, ActivatingABoundFieldShowsItsElementsBox) {
    Modul root("Root", nullptr);
    // The module takes over the element and returns a plain pointer, which stays valid as long as
    // root lives. The field is declared after root and so is destroyed before it.
    Element* pressure = root.appendElement(makePressure());
    VisElem field;
    field.setAttr("Name", "Druck", false);
    // Binding looks for the element by the Name attribute, so the attribute has to be set first
    // and must equal the element name Druck.
    field.bind(&root);
    // Stops the test if the binding found nothing, since activating the field would then have no
    // element to show.
    ASSERT_EQ(field.getElement(), pressure);
    field.activate(testView.state);
    ASSERT_EQ(box.shown.size(), 1U);
    EXPECT_EQ(box.shown[0].text, pressure->getElementInfoText());
    EXPECT_EQ(box.shown[0].title, u"Element-Info");
}

} // namespace
