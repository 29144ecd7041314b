#include "lumeno/codegen/DistribNode.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/OptionHeader.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/FatalError.h"

#include <utility>

namespace {

constexpr int16_t systemData = 17;
constexpr int16_t parameter = 1;

const std::string starLine = "/" + std::string(56, '*') + "\r\n";
const std::string closingStarLine = " " + std::string(56, '*') + "/\r\n";

// The assign types that share their communication type's one folded group.
bool isFolded(int16_t assignType) {
    switch (assignType) {
    case 6:  // DI
    case 7:  // DO
    case 8:  // AI
    case 9:  // AO
    case 10: // CNT
    case 16: // FLAG
    case 18: // IN
    case 19: // OUT
    case 20: // IO
    case 21: // TI
    case 22: // STAT
    case 24: // PROCESS
    case 31: // RTC
        return true;
    default:
        return false;
    }
}

// The assign types whose copy reaches the value through the controller's images by name.
bool readsImage(int16_t assignType) {
    switch (assignType) {
    case parameter:
    case 16:
    case 18:
    case 19:
    case 20:
    case 22:
    case 24:
    case 31:
        return true;
    default:
        return false;
    }
}

// The assign types whose copy reads or writes their row of the IO tables: DI, DO, AI, AO, CNT, TI.
bool readsIoRow(int16_t assignType) {
    return (assignType >= 6 && assignType <= 10) || assignType == 21;
}

// The instance number inside "__Global[...]" of an independent module's name: the text between the
// name's first "[" and its first "]". Empty when the name has none.
std::string instanceOf(std::string_view name) {
    const std::size_t open = name.find('[');
    const std::size_t close = name.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return {};
    }
    return std::string(name.substr(open + 1, close - open - 1));
}

std::string replacedOnce(std::string text, std::string_view what, std::string_view with) {
    if (const std::size_t at = text.find(what); at != std::string::npos) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The name of the structure's member: the global structure's part of the name gives way to the
// instance number alone, so that every instance's member is named apart.
std::string memberNameOf(const std::string& name) {
    const std::string instance = instanceOf(name);
    return replacedOnce(name, "__Global[" + instance + "].", instance);
}

// How the controller's code reaches the element: through its image, or, inside an independent
// module, through the global structure (whose element members carry no leading "_").
std::string accessOf(const std::string& name, std::string_view image) {
    if (name.find("__Global[") == std::string::npos) {
        return std::string(image) + name;
    }
    const std::string global = "__Global[" + instanceOf(name) + "].";
    return replacedOnce(name, global + "_", global);
}

struct Copy {
    // Empty when the member's value is not read.
    std::string send;
    // Empty when the member's value is not written back (an input).
    std::string recv;
};

// What the copy functions do with a member of that assign type; nothing for the types that have no
// place in the controller's images or IO tables.
Copy copyOf(int16_t type, const DistribNode::Member& member) {
    const std::string field = "comtab->com_" + memberNameOf(member.name);
    const auto io = [&](const char* read, const char* write, const char* table) {
        // Without a row of its own in the table the element has no input or output to copy.
        if (member.channel < 0) {
            return Copy{};
        }
        const std::string row = std::string("(&") + table + "[" + std::to_string(member.channel) + "]";
        return Copy{read + row + ")", write ? write + row + "," + field + ")" : std::string()};
    };
    const auto image = [&](std::string_view prefix) {
        if (!member.stored) {
            return Copy{};
        }
        const std::string access = accessOf(member.name, prefix);
        return Copy{access, access + " = " + field};
    };
    switch (type) {
    case parameter:
        return image("ParamEd.");
    case 6:
        return io("di_test", nullptr, "tab_e_di");
    case 7:
        return io("do_test", "do_write", "tab_e_do");
    case 8:
        return io("ai_read", nullptr, "tab_e_ai");
    case 9:
        return io("ao_read", "ao_write", "tab_e_ao");
    case 10:
        return io("cnt_read", nullptr, "tab_e_cnt");
    case 21:
        return io("ti_read", "ti_write", "tab_e_tim");
    case 16:
    case 18:
    case 19:
    case 20:
    case 22:
    case 31:
        return image("Flags.");
    case 24:
        return image("Process.");
    default:
        return {};
    }
}

bool finish(ExportFile* file, const char* name) {
    if (!deleteExportFile(file)) {
        reportUnwrittenFile(name);
        return false;
    }
    return true;
}

} // namespace

DistribNode::DistribNode(std::string comType, int16_t kind, Member first) : comType_(std::move(comType)), kind_(kind) {
    members_.push_back(std::move(first));
}

DistribNode::~DistribNode() {
    std::unique_ptr<DistribNode> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

DistribNode* DistribNode::find(std::string_view comType, int16_t kind) {
    for (DistribNode* node = this; node; node = node->next_.get()) {
        if (node->comType_ == comType && node->kind_ == kind) {
            return node;
        }
    }
    return nullptr;
}

bool DistribNode::addEntry(std::string_view comType, int16_t kind, Member member) {
    if (comType_ != comType || kind_ != kind) {
        return false;
    }
    members_.push_back(std::move(member));
    return true;
}

std::string DistribNode::kindLabel(int16_t kind) {
    if (kind == parameter) {
        return "Parameter";
    }
    if (kind == burstBlock) {
        return "Burstblock";
    }
    return std::to_string(kind);
}

std::string DistribNode::header() const {
    const std::string title = comType_ + " and assign " + kindLabel(kind_) + " \r\n";
    const std::string table = "ComTab_" + comType_ + "_" + kindLabel(kind_);
    const std::string function = "void CopyTab_" + comType_ + "_" + kindLabel(kind_);
    std::string text = "\r\n\r\n\r\n\r\n\r\n\r\n" + starLine + " * Structure for communication type " + title +
                       closingStarLine + "typedef struct {\r\n";
    for (const Member& member : members_) {
        text += "\t" + member.cType + "\tcom_" + memberNameOf(member.name) + ";\r\n";
    }
    text +=
        "} " + table + ";\r\n\r\n" + starLine + " * Copy-functions for communication type " + title + closingStarLine;
    text += function + "_send(" + table + " *comtab);\r\n";
    text += function + "_recv(" + table + " *comtab);\r\n";
    return text;
}

std::string DistribNode::source() const {
    const std::string table = "ComTab_" + comType_ + "_" + kindLabel(kind_);
    const std::string function = "void CopyTab_" + comType_ + "_" + kindLabel(kind_);
    std::string send;
    std::string recv;
    for (const Member& member : members_) {
        const Copy copy = member.valueArray ? Copy{} : copyOf(kind_ == burstBlock ? member.memberType : kind_, member);
        if (!copy.send.empty()) {
            send += "\tcomtab->com_" + memberNameOf(member.name) + " = " + copy.send + ";\r\n";
        }
        // Only a statement opens a line: a member that is not written back (an input) leaves no
        // tab behind, so every line keeps the same indentation.
        if (!copy.recv.empty()) {
            recv += "\t" + copy.recv + ";\r\n";
        }
    }
    return "\r\n\r\n\r\n\r\n\r\n\r\n" + starLine + " * Copy-functions for communication type " + comType_ +
           " and assign " + kindLabel(kind_) + " \r\n" + closingStarLine + function + "_send(" + table +
           " *comtab)\r\n{\r\n" + send + "}\r\n\r\n" + function + "_recv(" + table + " *comtab)\r\n{\r\n" + recv +
           "}\r\n\r\n\r\n";
}

void DistribNode::writeFiles(ExportFile* headerFile, ExportFile* sourceFile) const {
    for (const DistribNode* node = this; node; node = node->next_.get()) {
        FDaddToFile(headerFile, node->header());
        if (sourceFile) {
            FDaddToFile(sourceFile, node->source());
        }
    }
}

void DistribList::addDistribEntry(std::string_view comType, int16_t assignType, std::string name,
                                  const Element* element, int16_t channel, std::string cType, bool valueArray,
                                  bool stored, std::string_view place) {
    if (!element || assignType == systemData) {
        return;
    }
    const auto notCopied = [&](std::string_view why) {
        errHandler().send(ErrHandler::Severity::Warning,
                          {ErrHandler::freeText,
                           "Elem(" + name + ") : " + std::string(why) + " (" + std::string(comType) + ")"},
                          place);
    };
    if (!stored && !valueArray && readsImage(assignType)) {
        // A copy would name a member that the module's global structure does not declare.
        notCopied("no value in the global structure of its independent module, not copied by the communication "
                  "tables");
    }
    if (channel < 0 && readsIoRow(assignType)) {
        // Another element's row would be read or written in its place.
        notCopied("no row in the IO tables, not copied by the communication tables");
    }
    if (valueArray) {
        // One value of the element's C type cannot hold the text or the array, nor be assigned it:
        // the member keeps its place in the structure, and nothing is copied.
        notCopied("text or array values are not copied by the communication tables");
    }
    const bool folded = isFolded(assignType);
    const int16_t kind = folded ? DistribNode::burstBlock : assignType;
    DistribNode::Member member{std::move(name), std::move(cType), folded ? assignType : int16_t{0},
                               channel,         valueArray,       stored};
    if (DistribNode* group = head_ ? head_->find(comType, kind) : nullptr) {
        group->addEntry(comType, kind, std::move(member));
        return;
    }
    auto group = std::make_unique<DistribNode>(std::string(comType), kind, std::move(member));
    group->next_ = std::move(head_);
    head_ = std::move(group);
}

bool DistribList::writeDistribFiles() const {
    ExportFile* header = newExportFile("distrib.h");
    if (!header) {
        reportUnwrittenFile("distrib.h");
        return false;
    }
    writeFileBanner(header);
    FDaddToFile(header, "#ifndef ___distrib___\r\n#define ___distrib___\r\n" + packedHeaderStart());
    bool written = true;
    if (ExportFile* source = newExportFile("distrib.c")) {
        writeFileBanner(source);
        FDaddToFile(source, "#include \"stdafx.h\"\r\n#include \"include_all.h\"\r\n#include \"distrib.h\"\r\n");
        if (head_) {
            head_->writeFiles(header, source);
        }
        written = finish(source, "distrib.c");
    } else {
        reportUnwrittenFile("distrib.c");
        written = false;
    }
    FDaddToFile(header, packedHeaderEnd() + "#endif //___distrib___\r\n");
    return finish(header, "distrib.h") && written;
}
