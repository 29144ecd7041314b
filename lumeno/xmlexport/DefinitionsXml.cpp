/*
 * Writes the definition sections of a model document: module, picture, data-type, display and text
 * definitions. Each section writer appends its section element first and then walks a list held by
 * the run, so an empty list still leaves an empty section. Module templates reuse addSurface and
 * setDefinitionAttributes, and pictures reuse addVisObj, which gives templates the same XML form
 * as the instances. Code text first passes through helpers that undo what the import changed, and
 * only then becomes UTF-16 for the DOM.
 */
#include "lumeno/xmlexport/ModelXmlExport.h"

#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/Colours.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Codec.h"

#include <xercesc/dom/DOMElement.hpp>

#include <charconv>
#include <string>

namespace {

// "%.2f" in any locale.
std::string twoDecimals(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    // to_chars writes no terminating null, so the string is cut at result.ptr: 2.5 gives exactly
    // the four characters "2.50".
    return std::string(text, result.ptr);
}

// The code without the origin marks ("@@@" place "@@@") that the import put in front of each code
// text for the reports of the code writer: the document holds the code as the model file gave it.
// A mark without its end is code.
std::string withoutOriginMarks(std::string_view code) {
    constexpr std::string_view mark = "@@@";
    std::string kept;
    // Text is only ever left out, so the input's length is enough room for the result.
    kept.reserve(code.size());
    std::size_t at = 0;
    for (;;) {
        // Each pass copies the text in front of one mark pair and jumps behind it. For "a@@@x@@@b"
        // open is 1 and close is 5, "a" is kept and at becomes 8; the next pass finds no mark,
        // appends "b" and answers "ab".
        const std::size_t open = code.find(mark, at);
        // The search for the end starts behind the opening mark, so a mark cannot close itself.
        // When there is no opening mark, npos is passed on as it is; adding the mark's length to
        // it would wrap round to 2 and search from there.
        const std::size_t close = open == std::string_view::npos ? open : code.find(mark, open + mark.size());
        if (close == std::string_view::npos) {
            // Covers both the rest after the last pair and an opening mark that lacks its end.
            // When the code ends in a mark, at equals the size and substr gives an empty text.
            kept += code.substr(at);
            return kept;
        }
        kept += code.substr(at, open - at);
        at = close + mark.size();
    }
}

// The group's code as the model file gave it: the import moved the declarations in front of the
// end-of-declarations mark out of the code, so they go back in front of the mark.
std::string groupCode(const FunctionList& group) {
    std::string declarations;
    group.writeDeclarations(declarations);
    if (const FunctionList* next = group.getNext()) {
        std::string following;
        next->writeDeclarations(following);
        // Taking the next group's length off the end relies on writeDeclarations writing a group's
        // own declarations followed by those of the groups behind it. If this group writes 120
        // characters and the next one 80, the first 40 are this group's own. The last group has no
        // follower and keeps everything.
        declarations.resize(declarations.size() - following.size());
    }
    const std::string code = withoutOriginMarks(group.getCode());
    if (declarations.empty()) {
        // A group without declarations gets no end-of-declarations mark either, only its code.
        return code;
    }
    // The import put a blank line after them and took the mark's line comment away.
    if (declarations.ends_with("\r\n\r\n")) {
        // All four characters go, and nothing is put in their place. Declarations that do not end
        // in two line breaks are kept as they are.
        declarations.resize(declarations.size() - 4);
    }
    // No line break is added between the mark and the code: whatever the code begins with
    // continues the line of the mark.
    return declarations + "// " + std::string(endOfDefinitionMarker) + code;
}

} // namespace

ModelXmlExport::Node ModelXmlExport::addModulDefs(Node parent) {
    Node section = xml_.appendElement(parent, "MODULDEF");
    addModulDef(modulDefList(), section);
    return section;
}

// Writes `def` and every definition after it as siblings under `parent`, and answers the first
// MODUL, or null for an empty chain. Inside a MODUL the order is sub-module entries, element
// definitions, surfaces, function groups.
ModelXmlExport::Node ModelXmlExport::addModulDef(ModulDef* def, Node parent) {
    Node first = nullptr;
    for (; def; def = def->getNext()) {
        Node node = xml_.appendElement(parent, "MODUL");
        first = first ? first : node;
        XmlExport::setAttribute(node, "ID", def->getName());
        XmlExport::setAttribute(node, "Info", std::u16string_view(def->getInfo()));
        for (const SubModulDef* entry = def->getFirstSubModul(); entry; entry = entry->getNext()) {
            Node sub = xml_.appendElement(node, "SUBMODUL");
            XmlExport::setAttribute(sub, "Info", std::u16string_view(entry->getInfo()));
            XmlExport::setAttribute(sub, "ID", entry->getId());
            XmlExport::setAttribute(sub, "Name", entry->getName());
        }
        // The definitions hang on one another through smart pointers; the loop only borrows them,
        // so the list must stay unchanged while it is written.
        for (const ElementDef* element = def->getFirstElementDef(); element; element = element->next.get()) {
            Node row = xml_.appendElement(node, "ELEMENT");
            XmlExport::setAttribute(row, "Desc", std::u16string_view(element->desc));
            XmlExport::setAttribute(row, "Info", std::u16string_view(element->info));
            // The same helper serves the ELEMENT of a module instance in addElement, so a change
            // to these attributes shows in both places.
            setDefinitionAttributes(row, *element);
            XmlExport::setAttribute(row, "ID", element->deviceName);
            XmlExport::setAttribute(row, "Name", element->name);
        }
        if (Surface* surface = def->getFirstSurface()) {
            // One call is enough, because addSurface follows the chain of surfaces itself. Calling
            // it in a loop over the surfaces would write the later ones again.
            addSurface(surface, node);
        }
        for (const FunctionList* group = def->getFirstFunctionList(); group; group = group->getNext()) {
            Node function = xml_.appendElement(node, "FUNCTION");
            XmlExport::setAttribute(function, "LANG", group->lang);
            // The marks are removed while the text is still in Windows-1252, and the conversion
            // comes last because the DOM holds UTF-16. As CDATA the code can keep characters such
            // as < and & unescaped. It stands in front of the PROC rows, inside the same FUNCTION.
            xml_.appendCData(function, platform::windows1252ToUtf16(groupCode(*group)));
            for (const Function* proc = group->getFirstFunction(); proc; proc = proc->getNext()) {
                Node row = xml_.appendElement(function, "PROC");
                XmlExport::setAttribute(row, "DESC", proc->desc);
                XmlExport::setAttribute(row, "RET", proc->ret);
                XmlExport::setAttribute(row, "NAME", proc->name);
                XmlExport::setAttribute(row, "ARGS", proc->args);
                XmlExport::setAttribute(row, "TYP", proc->typ);
                // The code starts on a line of its own, as the model file gives it.
                const std::string code = withoutOriginMarks(proc->getCode());
                // Only the first character is tested: "x = 1;" becomes "\r\nx = 1;", while a code
                // that starts with a carriage return stays as it is. An empty code comes out as a
                // single line break.
                xml_.appendCData(row, platform::windows1252ToUtf16(code.starts_with('\r') ? code : "\r\n" + code));
            }
        }
    }
    return first;
}

ModelXmlExport::Node ModelXmlExport::addPictDefs(Node parent) {
    Node section = xml_.appendElement(parent, "PICTDEF");
    const RunModel& model = runModel();
    // The run may have no picture list at all; the loop then does not start and PICTDEF stays
    // empty.
    for (VisPict* picture = model.pictures ? model.pictures->head() : nullptr; picture;
         picture = picture->getNextPict()) {
        Node node = xml_.appendElement(section, "PICT");
        XmlExport::setAttribute(node, "ID", picture->getName());
        XmlExport::setAttribute(node, "OffX", std::to_string(picture->getPosition().x));
        XmlExport::setAttribute(node, "OffY", std::to_string(picture->getPosition().y));
        XmlExport::setAttribute(node, "BkColor", rgbToColorName(picture->getBkColour()));
        if (VisObj* objects = picture->getChain()) {
            // The objects of a picture go through the same writer as those of a surface, which
            // takes the whole chain from its first object.
            addVisObj(objects, node);
        }
    }
    return section;
}

ModelXmlExport::Node ModelXmlExport::addDeviceDefs(Node parent) {
    Node section = xml_.appendElement(parent, "DEVICEDEF");
    for (const Device* device = deviceList(); device; device = device->getNext()) {
        // The type number decides both the tag and the class that the device is cast to. The casts
        // are unchecked, so a number must belong to the class used in its case; a new type needs
        // its own case here.
        switch (device->getType()) {
        case 1: {
            const auto& number = static_cast<const DNum&>(*device);
            Node node = xml_.appendElement(section, "ENUM");
            // Both limits share one attribute, lower one first, separated by a blank: 5 and 95
            // give "5.00 95.00".
            XmlExport::setAttribute(node, "Alarm1",
                                    twoDecimals(number.alarm1Low) + " " + twoDecimals(number.alarm1High));
            XmlExport::setAttribute(node, "Alarm2",
                                    twoDecimals(number.alarm2Low) + " " + twoDecimals(number.alarm2High));
            XmlExport::setAttribute(node, "Default", twoDecimals(number.defaultValue));
            XmlExport::setAttribute(node, "ID", number.getId());
            XmlExport::setAttribute(node, "Dez", std::to_string(number.dez));
            XmlExport::setAttribute(node, "Digits", std::to_string(number.digits));
            XmlExport::setAttribute(node, "High", twoDecimals(number.high));
            XmlExport::setAttribute(node, "Low", twoDecimals(number.low));
            XmlExport::setAttribute(node, "Unit", std::u16string_view(number.unit));
            break;
        }
        case 2: {
            const auto& selection = static_cast<const DBin&>(*device);
            Node node = xml_.appendElement(section, "EBIN");
            XmlExport::setAttribute(node, "NumSel", std::to_string(selection.getNumSel()));
            XmlExport::setAttribute(node, "ID", selection.getId());
            // A multiselective template (NumSel below 0) lists no entries.
            for (int32_t n = 0; n < selection.getNumSel() && n <= INT16_MAX; ++n) {
                const auto entry = static_cast<int16_t>(n);
                Node row = xml_.appendElement(node, "EB_ENTRY");
                XmlExport::setAttribute(row, "DescTxt", std::u16string_view(selection.getDescTxt(entry)));
                XmlExport::setAttribute(row, "Define", selection.getDefine(entry));
                XmlExport::setAttribute(row, "SelTxt", std::u16string_view(selection.getSelTxt(entry)));
            }
            break;
        }
        case 3: {
            Node node = xml_.appendElement(section, "ESTR");
            XmlExport::setAttribute(node, "ID", device->getId());
            XmlExport::setAttribute(node, "MaxChar", std::to_string(static_cast<const DStr&>(*device).maxChar));
            break;
        }
        case 4: {
            Node node = xml_.appendElement(section, "ETIM");
            XmlExport::setAttribute(node, "ID", device->getId());
            XmlExport::setAttribute(node, "Type", std::to_string(static_cast<const DTim&>(*device).type));
            break;
        }
        case 5:
            XmlExport::setAttribute(xml_.appendElement(section, "EDAT"), "ID", device->getId());
            break;
        default:
            // Devices of other types leave no element and no log entry.
            break;
        }
    }
    return section;
}

ModelXmlExport::Node ModelXmlExport::addVisualDefs(Node parent) {
    Node section = xml_.appendElement(parent, "VISUALDEF");
    for (VisDef* def = visDefList().head(); def; def = def->next) {
        // Both tests must hold: the definition says that it uses images, and it really is a
        // VisBinDefIcon. The dynamic_cast gives null for any other class, and the definition is
        // then passed over.
        auto* icons = def->usesImages() == 1 ? dynamic_cast<VisBinDefIcon*>(def) : nullptr;
        if (!icons) {
            continue;
        }
        Node node = xml_.appendElement(section, "VISBINICON");
        XmlExport::setAttribute(node, "ID", icons->name);
        // A picture the model named but does not define was reported when read: it stays empty.
        XmlExport::setAttribute(node, "BKImg", icons->bkImage ? icons->bkImage->getName() : std::string());
        XmlExport::setAttribute(node, "DelImg", icons->delImage ? icons->delImage->getName() : std::string());
        std::string list;
        for (const VisPict* picture : icons->images) {
            if (!picture) {
                // The first empty place ends the list, so pictures behind a gap are not named: P1,
                // P2, empty, P4 gives "P1 P2". The count attribute is written from imageCount and
                // does not depend on this loop.
                break;
            }
            list += (list.empty() ? "" : " ") + picture->getName();
        }
        XmlExport::setAttribute(node, "ImgList", list);
        XmlExport::setAttribute(node, "count", std::to_string(icons->imageCount));
    }
    return section;
}

ModelXmlExport::Node ModelXmlExport::addTextDef(Node parent) {
    Node section = xml_.appendElement(parent, "TEXTDEF");
    std::u16string records;
    if (const LanguageTexts* texts = languageTexts()) {
        // The flags start at zero and are filled by markLanguages. The same flags then select the
        // codes in the header line and are handed to writeTextDefinitions, which keeps header and
        // columns in step.
        LanguageFlags languages{};
        texts->markLanguages(languages);
        // The records' columns are the marked languages in ascending number; without the line
        // that names them, as every text block of the model file begins, no reader could tell
        // which text is which language.
        std::string codes;
        // Language numbers are taken from 1 up to, but not including, the capacity; slot 0 is not
        // looked at.
        for (int16_t number = 1; number < static_cast<int16_t>(LanguageList::capacity); ++number) {
            if (languages[static_cast<std::size_t>(number)] != 0) {
                codes += (codes.empty() ? "" : ", ") + LanguageList::codeOf(number);
            }
        }
        if (!codes.empty()) {
            // The header is put into the string before writeTextDefinitions gets it, so that it
            // stands in front of the records. With no language marked there is no header.
            records = platform::windows1252ToUtf16("ID: " + codes + ";\r\n");
        }
        texts->writeTextDefinitions(languages, records);
    }
    // Appended in every case: a run without language texts gives a TEXTDEF with empty CDATA.
    xml_.appendCData(section, records);
    return section;
}
