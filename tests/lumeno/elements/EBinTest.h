#pragma once

#include "interfaces/CLang.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/ElementTestBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A selection template and the definition of an element that uses it.
struct BinShape {
    // One entry each; Define names are "D<n>" unless given.
    std::vector<std::u16string> selections = {u"Off", u"On"};
    std::vector<std::u16string> descriptions;
    std::vector<std::string> defines;
    // 0: one selection per text; negative: a bit set of that many bits.
    int32_t numSel = 0;
    std::u16string defaultText;
    int16_t byteSize = 1;
    int16_t isSigned = 0;
    int16_t arraySize = 1;
    std::u16string format;
    // Empty: a name of its own.
    std::string name;
    std::u16string desc;
    std::u16string info;
    int16_t assignType = 0;
    std::string assignString;
    int32_t elementId = 0;
    int32_t imageOffset = 0;
    // Taken over from a base module definition.
    int16_t inheritedFromBase = 0;
};

// A fresh run in which binary elements are built from their own templates; they live until the
// test ends. The dialog texts are the few that the elements use.
class BinaryElementTest : public ElementTestBase {
protected:
    BinaryElementTest() {
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(
                                      u":Status\r\nZustand\r\nStatus\r\n:Description\r\nBeschreibung\r\nDescription\r\n"
                                      u":TEXT29\r\nStandardwert\r\nDefault\r\n:TEXT35\r\nWert\r\nValue\r\n"
                                      u":INFO33\r\nGleichung\r\nEquation\r\n:INFO46\r\nNicht ausgetauscht\r\n"
                                      u"Not exchanged\r\n",
                                      true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
        // A project shown and built in German and English; a text that is no key stays as it is.
        languageTexts()->importTextDefinitions(
            u"ID: GR, UK;\r\nAN: 0, \"Ein\", \"On\";\r\nLAUF: 0, \"L\u00E4uft\", \"Running\";\r\n"
            u"AN_2: 0, \"Ein zwei\", \"On two\";\r\n}",
            "M", "");
        LanguageSettings& languages = *languageSettings();
        languages.setVisLanguages("GR+UK");
        languages.setCtrLanguages("GR+UK");
        languages.setVisLanguage(1);
    }
    ~BinaryElementTest() override { setRuntimeMessageBox(nullptr); }

    // The assign is a plain one of the shape's type unless one is given.
    EBin& makeBin(const BinShape& shape, std::unique_ptr<Assign> assign = nullptr) {
        const std::string id = "B" + nextNumber();
        const auto count = static_cast<int32_t>(shape.selections.size());
        const int32_t numSel = shape.numSel != 0 ? shape.numSel : count;
        DBin* type = newDBin();
        type->setAttr("ID", id);
        type->setAttr("NumSel", std::to_string(numSel));
        type->defaultText = shape.defaultText;
        for (int16_t n = 0; n < count; ++n) {
            const auto at = static_cast<std::size_t>(n);
            type->setEntryAttr("SelTxt", shape.selections[at], n);
            if (at < shape.descriptions.size()) {
                type->setEntryAttr("DescTxt", shape.descriptions[at], n);
            }
            const std::string define = at < shape.defines.size() ? shape.defines[at] : "D" + std::to_string(n);
            type->setEntryAttrText("Define", define, n);
        }
        ElementDef& def = newDefinition(shape.name.empty() ? "Value" + id : shape.name, id);
        def.byteSize = shape.byteSize;
        def.isSignedValue = shape.isSigned;
        def.arraySize = shape.arraySize;
        def.formatString = shape.format;
        def.desc = shape.desc;
        def.info = shape.info;
        def.inheritedFromBase = shape.inheritedFromBase;
        if (!assign) {
            assign = std::make_unique<Assign>(shape.assignType);
            assign->setAssignString(shape.assignString.c_str());
        }
        EBin& element = keep(std::make_unique<EBin>(type, &def, std::move(assign)));
        element.setElementId(shape.elementId);
        element.setImageOffset(shape.imageOffset);
        return element;
    }

    // A multiselective shape of `bits` bits named "B0", "B1" ...
    static BinShape bitsShape(int bits) {
        BinShape shape;
        shape.selections.clear();
        for (int i = 0; i < bits; ++i) {
            shape.selections.push_back(u"B" + platform::windows1252ToUtf16(std::to_string(i)));
        }
        shape.numSel = -bits;
        shape.byteSize = 4;
        return shape;
    }

    RecordingMessageBox box;
};
