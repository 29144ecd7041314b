/*
 * Writes a model's actions as XML elements and formats positions for the same export. writeActions
 * follows the linked list and picks the element name and attributes by each action's type code;
 * the cast to the concrete class relies on that code. commaTokens splits the parameter text of one
 * kind of action. formatPosition depends on the surface type kept in the XML writer, so that type
 * must be set before positions are formatted.
 */
#include "lumeno/xmlexport/ModelXmlExport.h"

#include "lumeno/behaviour/CallActions.h"
#include "lumeno/behaviour/NavigationActions.h"
#include "lumeno/behaviour/ValueActions.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The words of a comma list; runs of commas count as one, leading ones are skipped.
std::vector<std::string_view> commaTokens(std::string_view text) {
    // For ",5,,2" the result is "5" and "2". The tokens are views into the given text, which must
    // outlive them.
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(',', at)) != std::string_view::npos) {
        // The last word has no comma behind it, so its end is the text's size; the next search
        // then finds nothing and the loop ends.
        const std::size_t end = std::min(text.find(',', at), text.size());
        tokens.push_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

// The cast is not checked at run time: call it only where getType has already shown that the
// action is of this class.
template <class Kind> const Kind& as(const Action& action) {
    return static_cast<const Kind&>(action);
}

} // namespace

void ModelXmlExport::writeActions(Action* action, Node parent) {
    // The elements are appended in list order and all directly under the parent, so the XML keeps
    // the order of the actions. A null action writes nothing.
    for (; action; action = action->getNext()) {
        const Action& a = *action;
        switch (a.getType()) {
        case ActionCFunc::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "CFUNC"), "FuncNr", std::to_string(as<ActionCFunc>(a).funcNr));
            break;
        case ActionSet::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "SET"), "ID", as<ActionSet>(a).getElemRef());
            break;
        case ActionOpen::typeCode: {
            Node node = xml_.appendElement(parent, "OPEN");
            XmlExport::setAttribute(node, "ID", as<ActionOpen>(a).getModulRef());
            XmlExport::setAttribute(node, "SurfaceNr", as<ActionOpen>(a).getSurfaceNr());
            break;
        }
        case ActionClose::typeCode:
            xml_.appendElement(parent, "CLOSE");
            break;
        case ActionRes::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "RES"), "ID", as<ActionRes>(a).getElemRef());
            break;
        case ActionInc::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "INC"), "ID", as<ActionInc>(a).getElemRef());
            break;
        case ActionDec::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "DEC"), "ID", as<ActionDec>(a).getElemRef());
            break;
        case ActionPut::typeCode: {
            Node node = xml_.appendElement(parent, "PUT");
            XmlExport::setAttribute(node, "ID", as<ActionPut>(a).getElemRef());
            XmlExport::setAttribute(node, "Wert", as<ActionPut>(a).getValueText());
            break;
        }
        case ActionPassword::typeCode: {
            Node node = xml_.appendElement(parent, "PASSWORD");
            XmlExport::setAttribute(node, "Level", std::to_string(as<ActionPassword>(a).accessLevel));
            XmlExport::setAttribute(node, "NumJump", std::to_string(as<ActionPassword>(a).numJump));
            break;
        }
        case ActionPassword_Clear::typeCode:
            xml_.appendElement(parent, "PASSWORD_CLEAR");
            break;
        case ActionInv::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "INV"), "ID", as<ActionInv>(a).getElemRef());
            break;
        case ActionEdit::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "AEDIT"), "ID", as<ActionEdit>(a).getElemRef());
            break;
        case ActionAskOk::typeCode: {
            Node node = xml_.appendElement(parent, "ASKOK");
            // "5,2" gives DISTANCE 5 and TYPE 2. Empty words are dropped, so ",2" gives DISTANCE 2
            // and an empty TYPE. Both attributes are written even when the text has no words.
            const std::vector<std::string_view> tokens = commaTokens(as<ActionAskOk>(a).paramText);
            XmlExport::setAttribute(node, "DISTANCE", tokens.empty() ? std::string_view() : tokens[0]);
            XmlExport::setAttribute(node, "TYPE", tokens.size() < 2 ? std::string_view() : tokens[1]);
            break;
        }
        case ActionGotoPage::typeCode: {
            const auto& page = as<ActionGotoPage>(a);
            Node node = xml_.appendElement(parent, "GOTOPAGE");
            XmlExport::setAttribute(node, "PageNr", std::to_string(page.getPageNr()));
            // Names and values go into one attribute in turn, each followed by a comma and a
            // blank, the last one too. Names T1 and T2 with the single value 5 give "T1, 5, T2, ,
            // ".
            std::string pairs;
            const std::vector<std::string>& names = page.getElemNames();
            const std::vector<int16_t>& values = page.getElemValues();
            for (std::size_t i = 0; i < names.size(); ++i) {
                // A name whose value the model left out has none here either.
                pairs += names[i] + ", " + (i < values.size() ? std::to_string(values[i]) : std::string()) + ", ";
            }
            XmlExport::setAttribute(node, "Elem_Val", pairs);
            break;
        }
        case ActionGotoSurface::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "GOTOSURFACE"), "SurfaceNr",
                         as<ActionGotoSurface>(a).getSurfaceNr());
            break;
        case ActionUserFunc::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "USERFUNC"), "FuncNr", as<ActionUserFunc>(a).funcNrText);
            break;
        case ActionCallSurface::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "CALLSURFACE"), "SurfaceNr",
                         as<ActionCallSurface>(a).getSurfaceNr());
            break;
        case ActionReturn::typeCode:
            xml_.appendElement(parent, "RETURN");
            break;
        case ActionACN_PROC::typeCode:
            XmlExport::setAttribute(xml_.appendElement(parent, "ACN_PROC"), "Proc", as<ActionACN_PROC>(a).procText);
            break;
        case ActionCopy::typeCode: {
            Node node = xml_.appendElement(parent, "COPY");
            XmlExport::setAttribute(node, "Dst", as<ActionCopy>(a).getDstRef());
            XmlExport::setAttribute(node, "Src", as<ActionCopy>(a).getSrcRef());
            break;
        }
        // An action of another type leaves no element, and the loop goes on with the next one.
        default:
            break;
        }
    }
}

std::string ModelXmlExport::formatPosition(int16_t value) const {
    // Other surfaces take the number as it is; only SURFACE_CTR uses the shifted form below.
    if (xml_.currentSurfaceType != Surface::SURFACE_CTR) {
        return std::to_string(value);
    }
    // An arithmetic shift: -3 gives -2, as the controller reads a relative position.
    auto position = static_cast<uint16_t>(value >> 1);
    // The bit is flipped only while exporting XML without importing at the same time. With it, 7
    // is shifted to 3 and becomes 8195. The work is done on an unsigned value so that the bit
    // operation does not touch a signed one.
    if (hasMode(MODE_EXPORT_XML) && !hasMode(MODE_IMPORT_XML)) {
        position ^= 0x2000U;
    }
    // The cast back to signed restores negative numbers: -3 is shifted to -2 and, without the
    // flipped bit, printed as -2 and not as 65534.
    std::string text = std::to_string(static_cast<int16_t>(position));
    // The shift drops the lowest bit, so the letter carries it: without the flipped bit 6 gives
    // "3" and 7 gives "3r". The test uses the original value because position no longer holds that
    // bit.
    if ((value & 1) != 0) {
        text += 'r';
    }
    return text;
}
