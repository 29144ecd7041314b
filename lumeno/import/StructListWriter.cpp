#include "lumeno/import/StructListWriter.h"

#include "fundel/Fundel.h"
#include "interfaces/struct_list.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/StructLstTarget.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/Element.h"
#include "lumeno/elements/ListedLayout.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

constexpr int messageNotBinary = 174;
constexpr int messageNotNumeric = 30;
constexpr int messageNotNumericOrBinary = 175;
constexpr int messageNotMultiselective = 188;

constexpr int16_t assignLocal = 0;
constexpr int16_t assignPar = 1;
constexpr int16_t assignKey = 23;
constexpr int16_t assignConst = 25;

bool isIoType(int16_t type) {
    return (type >= 6 && type <= 10) || type == 21;
}

template <typename... Args> std::string printed(const char* pattern, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// The type name and size columns, each followed by its tab.
std::string typeColumns(const Element& element) {
    const ValueLayout layout = listedLayout(element);
    return printed("%s\t%d\t", structTypeNames[static_cast<std::size_t>(layout.type)].data(), layout.size);
}

bool isListed(const Modul& modul, int16_t type, const Assign& assign) {
    if (type == assignLocal || type == assignKey || type == assignConst) {
        return false;
    }
    if (isFlagLikeAssign(type)) {
        // Only flags exchanged with the controller have a place in its images.
        return assign.isCommunicated();
    }
    if (isIoType(type) && (modul.hasGlobalData() || modul.isUnderModulPointer())) {
        const SystemSettings* settings = systemSettingsIfAny();
        return settings && settings->eaiOption != 0;
    }
    return true;
}

// The instance number that the last component of a module's name carries after an at sign.
std::string instanceDigits(const std::string& fullName) {
    const std::size_t dot = fullName.rfind('.');
    const std::string last = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    const std::size_t at = last.find('@');
    if (at == std::string::npos) {
        return {};
    }
    std::size_t end = at + 1;
    while (end < last.size() && std::isdigit(static_cast<unsigned char>(last[end]))) {
        ++end;
    }
    return last.substr(at + 1, end - at - 1);
}

std::string withResolution(const Element& element, int value) {
    std::string text = printed("%d", value);
    if (const auto* number = dynamic_cast<const ENum*>(&element)) {
        text += ',';
        number->appendResolution(text);
    }
    return text;
}

// The model's text of a value that the compilation gives no offset in the image its line describes:
// a text that reads as an offset (the "1" of CF) would be taken for a place by every reader.
std::string modelText(const std::string& text) {
    return parseImagePlace(text) ? std::string() : text;
}

std::string assignText(const Element& element, const Assign& assign, int16_t type, const std::string& prefix) {
    std::string text = assign.getAssignString();
    if (const std::size_t dollar = text.find('$'); dollar != std::string::npos) {
        std::size_t after = dollar;
        while (after < text.size() && text[after] == '$') {
            ++after;
        }
        text = text.substr(0, dollar) + prefix + text.substr(after);
    }
    // The main program reads and writes a value at the place its line names. A value that the
    // export laid out last gave no bytes of its own in the image the line describes (it lies in
    // an independent module's global structure, behind a module pointer, or got no IO row) is
    // listed without a place: any number there would be another element's bytes.
    const bool placed = assign.hasImagePlace();
    switch (type) {
    case assignPar:
        return placed ? withResolution(element, assign.getDataOffset()) : std::string();
    case 6:
    case 7:
        if (!assign.isOnController()) {
            return modelText(text);
        }
        return placed ? printed("%d/%d", assign.getIoIndex(), assign.getIoBit()) : std::string();
    case 8:
    case 9:
    case 10:
    case 21:
        if (!assign.isOnController()) {
            return modelText(text);
        }
        return placed ? withResolution(element, assign.getIoIndex()) : std::string();
    default:
        break;
    }
    if ((type >= 16 && type <= 20) || type == 22 || type == 24 || (type >= 26 && type <= 31)) {
        // Whatever the model wrote for such a value ("1" of a communicated flag, a name), the
        // readers take the text as the value's offset: only the offset of its own member is one.
        return placed ? withResolution(element, assign.getDataOffset()) : std::string();
    }
    return modelText(text);
}

// ";" and "B<n>" for each of the embedded databases 1 to 9 that the element belongs to, ascending;
// nothing for an element of none. Readers take it as part of the address text.
std::string databasePart(const Element& element) {
    const auto mask = static_cast<int16_t>(element.getComTypeD());
    if (mask <= 0) {
        return {};
    }
    std::string part = ";";
    for (int bit = 0; bit < 9; ++bit) {
        if (mask & (1 << bit)) {
            part += 'B' + std::to_string(bit + 1);
        }
    }
    return part;
}

// The kinds of element an assign type needs; a mismatch is reported, and the line still written.
void checkType(Element& element, int16_t type) {
    const bool numeric = dynamic_cast<ENum*>(&element) != nullptr;
    auto* binary = dynamic_cast<EBin*>(&element);
    ErrHandler& errors = errHandler();
    if ((type == 6 || type == 7) && !binary) {
        errors.sendMessage(element.getName(), element.getErrorContext(), messageNotBinary);
    } else if ((type == 8 || type == 9 || type == 10 || type == 21 || type == 26) && !numeric) {
        errors.sendMessage(element.getName(), element.getErrorContext(), messageNotNumeric);
    } else if ((type == 27 || type == 29 || type == 30) && !numeric && !binary) {
        errors.sendMessage(element.getName(), element.getErrorContext(), messageNotNumericOrBinary);
    } else if (type == 28 && !(binary && binary->getNumSel() < 0)) {
        errors.sendMessage(element.getName(), element.getErrorContext(), messageNotMultiselective);
    }
}

} // namespace

std::string StructListWriter::listText(Modul* root) {
    root_ = root;
    std::string out;
    writeModul(root, "", out);
    return out;
}

bool StructListWriter::write(Modul* root) {
    const std::string text = listText(root);
    // With the compilation's other files: a compilation into another folder leaves the project's
    // list, which its running modes read, as it was. Written whole or not at all: a reader must
    // never take half a list for the controller's layout.
    if (!FDwriteOutputFile("struct.lst", text)) {
        reportUnwrittenFile("struct.lst");
        return false;
    }
    return true;
}

void StructListWriter::writeModul(Modul* modul, const std::string& prefix, std::string& out) {
    if (!modul) {
        return;
    }
    if (modul == root_) {
        out += writeBanner();
        // The lines below give the places of the root's images, and a reader takes the first
        // record for the controller whose images those are: the root's record comes first even
        // when the target mask left the root's own export out and another target's came before.
        std::vector<const StructLstTarget*> records;
        for (const StructLstTarget* t = targets_.first(); t; t = t->next.get()) {
            records.insert(t->CtrID == root_->ctrId ? records.begin() : records.end(), t);
        }
        for (const StructLstTarget* t : records) {
            out += printed("%d ParamLen\r\n", static_cast<int>(t->ParamLen));
            out += printed("%d ProcLen\r\n", static_cast<int>(t->ProcLen));
            out += printed("%d FlagLen\r\n", static_cast<int>(t->FlagLen));
            out += printed("%d IOLen\r\n", static_cast<int>(t->IOLen));
            out += t->CtrID + " CtrID\r\n";
            out += printed("%d Param_align_corr\r\n", static_cast<int>(t->Param_align_corr));
            out += printed("%d Proc_align_corr\r\n", static_cast<int>(t->Proc_align_corr));
            out += printed("%d Alignment\r\n", static_cast<int>(t->Alignment));
        }
    }
    if (targets_.takeSeparator()) {
        out += std::string(80, '-') + "\r\n";
    }
    const std::string fullName = modul->getFullNameNarrow(5);
    const std::string ownPrefix = prefix + instanceDigits(fullName);
    for (Element* element = modul->getFirstElement(); element; element = element->getNext()) {
        writeElement(*modul, *element, ownPrefix, out);
    }
    for (Modul* sub = modul->getFirstChild(); sub; sub = sub->getNext()) {
        writeModul(sub, ownPrefix, out);
    }
}

void StructListWriter::writeElement(Modul& modul, Element& element, const std::string& prefix, std::string& out) {
    const Assign* assign = element.getAssign();
    if (!assign) {
        return;
    }
    const int16_t type = assign->getType();
    if (!isListed(modul, type, *assign)) {
        return;
    }
    const std::string text = assignText(element, *assign, type, prefix);
    // The Java export's element rows name the value's place by this text.
    element.setStructListText(text);
    checkType(element, type);

    const std::string keyword = assign->getMemKeyword();
    const char* area = keyword == "PAR" || keyword == "_SYSTEM" ? "P0" : keyword == "EVT" ? "E0" : "M0";
    const std::string fullName = modul.getFullNameNarrow(5);
    const std::string path = fullName.empty() ? element.getName() : fullName + "." + element.getName();

    out += printed("%06ld\t", static_cast<long>(element.getElementId()));
    out += typeColumns(element);
    out += area;
    out += '\t';
    out += listedKindName(*assign);
    out += '\t' + path + '\t' + "1.0000" + '\t' + text + databasePart(element) + "\r\n";
}
