/*
 * Prints two text reports on the actions of a module tree. The first runs the code writer over the
 * controller surfaces and splits its output by object: temporary marks in the object chains note
 * how far the writer had come, and the pieces between two notes are printed as records, C lines
 * and table rows. The second walks the visualisation surfaces and really carries out the actions
 * that change an element, printing the value before and after. The run therefore alters the
 * model's values, and a later event starts from what an earlier one left. Both visit a module
 * before its children.
 */
#include "ActionDump.h"

#include "SurfaceRef.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/actionobj/VisAMenu.h"
#include "lumeno/actionobj/VisActionCondition.h"
#include "lumeno/actionobj/VisActionEnterExit.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/actionobj/VisTouchKey.h"
#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/model/Modul.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <array>
#include <charconv>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Converts narrow model text for output only. Searches and comparisons use the text as the model
// holds it.
std::string shown(std::string_view text) {
    return platform::windows1252ToUtf8(text);
}

std::string shown(std::u16string_view text) {
    return platform::utf16ToUtf8(text);
}

// The model tags of the action classes by type code.
constexpr std::array<std::pair<int16_t, const char*>, 20> actionTags{{
    {1, "CFUNC"},     {2, "SET"},          {3, "OPEN"},    {4, "CLOSE"},     {5, "RES"},
    {6, "INC"},       {7, "DEC"},          {8, "PUT"},     {9, "PASSWORD"},  {10, "PSWD_CLR"},
    {11, "INV"},      {12, "AEDIT"},       {13, "ASKOK"},  {14, "GOTOPAGE"}, {15, "GOTOSURFACE"},
    {17, "USERFUNC"}, {18, "CALLSURFACE"}, {19, "RETURN"}, {20, "ACN_PROC"}, {21, "COPY"},
}};

// A code that the table lacks still gets a readable name: 16 has no entry and becomes "ACTION16".
std::string actionTag(int16_t type) {
    for (const auto& [code, tag] : actionTags) {
        if (code == type) {
            return tag;
        }
    }
    return "ACTION" + std::to_string(type);
}

// The model keyword of an object that carries actions or a key.
std::string objectKeyword(const VisObj& object) {
    // An icon's own keyword comes before the type switch. With an empty keyword the object is
    // named by its type like the others.
    if (const auto* icon = dynamic_cast<const VisActionIcon*>(&object); icon && !icon->keyword.empty()) {
        return icon->keyword;
    }
    switch (object.getType()) {
    case VisType::ActionEnter:
        return VisActionEnter::modelKeyword;
    case VisType::ActionExit:
        return VisActionExit::modelKeyword;
    case VisType::ActionPerm:
        return VisActionPerm::modelKeyword;
    case VisType::AMenu:
        return VisAMenu::modelKeyword;
    case VisType::ActionCondition:
        return VisActionCondition::modelKeyword;
    case VisType::TouchKey:
        return "TOUCHKEY";
    case VisType::Card:
        return "CARD";
    default:
        // A dash keeps the column filled, so that a line always has the same number of fields.
        return "-";
    }
}

// Wider than actionsOf: touch keys pass here although they are no action list.
bool isActionObject(const VisObj& object) {
    return dynamic_cast<const VisActionList*>(&object) || dynamic_cast<const VisTouchKey*>(&object);
}

const Action* actionsOf(const VisObj& object) {
    // Null for an object that is no VisActionList. blockLabels then has no chain to match and
    // names the blocks only "data" and "record".
    const auto* list = dynamic_cast<const VisActionList*>(&object);
    return list ? list->actions.get() : nullptr;
}

std::string didText(const VisObj& object) {
    return object.getDid().empty() ? "-" : shown(object.getDid());
}

// The lines of a piece of generated code, without their line ends.
std::vector<std::string> codeLines(std::string_view code) {
    std::vector<std::string> lines;
    // A line end at the very end adds no empty line, but one in the middle does: "a\n\nb\n" gives
    // "a", an empty line and "b".
    while (!code.empty()) {
        const std::size_t end = code.find('\n');
        // Without a further line end, end is npos and substr takes the rest of the text.
        std::string line(code.substr(0, end));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        code = end == std::string_view::npos ? std::string_view() : code.substr(end + 1);
    }
    return lines;
}

// A generated table row without the tabs that indent it in the C file.
std::string row(std::string_view line) {
    // Strips tabs at the front only. A line of nothing but tabs becomes empty.
    const std::size_t start = line.find_first_not_of('\t');
    return shown(start == std::string_view::npos ? std::string_view() : line.substr(start));
}

std::string hexBytes(std::string_view bytes) {
    std::string hex;
    for (const char c : bytes) {
        // The cast to unsigned char has to come first. Where char is signed, byte FF would
        // otherwise widen to ffffffff instead of printing as ff.
        hex += platform::formatC("%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    }
    return hex;
}

// --- Action records --------------------------------------------------------------------------------

// How far the writer had come: the part of one object is what it wrote between two such states.
struct WriterState {
    std::size_t blocks = 0;
    std::size_t code = 0;
    std::size_t modulTable = 0;
    // Kept as the whole text and not as a length, because an object's share of it is found by
    // comparing lines and not by position.
    std::string procText;
};

// Fills WriterState by position, so the order here has to follow the order of its fields.
WriterState stateOf(const CodeWriter& writer) {
    return {writer.ctrBinData().blocks().size(), writer.visCode().size(), writer.modulTableRows().size(),
            writer.acnProcText()};
}

using StatesByObject = std::map<const VisObj*, WriterState>;

// Put behind an object for one emission: a chain is written from its end, so what the writer holds
// once the mark's own successors are written is where the object's part starts. It writes nothing
// and counts as nothing.
class PartMark : public VisObj {
public:
    // Keeps two references: the owner serves as the key under which the start is noted, and the
    // map has to outlive the emission.
    PartMark(const VisObj& owner, StatesByObject& starts) : owner_(owner), starts_(starts) {}

    // For a chain A, B the list reads A, mark of A, B, mark of B. The mark of B notes the start of
    // B, B writes, the mark of A notes the start of A, and A writes last.
    void emitC(CodeWriter* writer) override {
        emitNext(writer);
        starts_[&owner_] = stateOf(*writer);
    }
    // Passes the question on to the rest of the chain, so the writer counts the same objects as
    // without marks. At the end of the chain the count is 0.
    int16_t countObjects() override { return getNext() ? getNext()->countObjects() : int16_t{0}; }
    int16_t countMenuItems(int16_t inMenu) override {
        return getNext() ? getNext()->countMenuItems(inMenu) : int16_t{0};
    }

private:
    const VisObj& owner_;
    StatesByObject& starts_;
};

// The compilation's sink, noting where each surface's chain ends: the end of its first object's part.
class PartSink : public CodeWriterSink {
public:
    // The base class writes to the same writer whose state is noted here, so both have to be given
    // the one object.
    PartSink(CodeWriter& writer, StatesByObject& chainEnds)
        : CodeWriterSink(writer), writer_(writer), ends_(chainEnds) {}

    std::string emitObjects(VisObj& first) override {
        // The state is taken after the base class has written the whole chain. The first object is
        // written last, so this is where its part ends.
        std::string name = CodeWriterSink::emitObjects(first);
        ends_[&first] = stateOf(writer_);
        return name;
    }

private:
    CodeWriter& writer_;
    StatesByObject& ends_;
};

// Lets a module without controller actions skip the emission. A true result also proves that the
// first surface is not null, which the caller relies on.
bool holdsControllerActions(const Surface* surfaces) {
    for (const Surface* s = surfaces; s; s = s->getNext()) {
        if (s->getType() != Surface::SURFACE_CTR) {
            continue;
        }
        for (const VisObj* object = s->getFirstVisObj(); object; object = object->getNext()) {
            if (isActionObject(*object)) {
                return true;
            }
        }
    }
    return false;
}

void insertMarks(Surface* surfaces, StatesByObject& starts) {
    for (Surface* s = surfaces; s; s = s->getNext()) {
        if (s->getType() != Surface::SURFACE_CTR) {
            continue;
        }
        // The loop has no step of its own, because the chain is rebuilt while it runs.
        for (VisObj* object = s->getFirstVisObj(); object;) {
            auto mark = std::make_unique<PartMark>(*object, starts);
            // The rest of the chain moves behind the mark before the mark goes behind the object,
            // so each part has exactly one owner throughout.
            mark->setNext(object->takeNext());
            VisObj* after = mark->getNext();
            object->setNext(std::move(mark));
            // Continues with the object behind the mark. Following the object's own next would
            // reach the new mark and put another one behind it, without end.
            object = after;
        }
    }
}

// Relies on insertMarks having put exactly one mark behind each object. On a chain without marks
// it would take out real objects, so the two have to be called as a pair.
void removeMarks(Surface* surfaces) {
    for (Surface* s = surfaces; s; s = s->getNext()) {
        if (s->getType() != Surface::SURFACE_CTR) {
            continue;
        }
        for (VisObj* object = s->getFirstVisObj(); object; object = object->getNext()) {
            // Owns the mark until the end of this round. Its successors are taken from it before
            // it is destroyed, so they live on behind the object.
            const std::unique_ptr<VisObj> mark = object->takeNext();
            object->setNext(mark->takeNext());
        }
    }
}

// Builds the number from its most significant byte down, which lies first or last depending on the
// byte order. The bytes 34 12 give 0x1234 little-endian and 0x3412 big-endian.
uint32_t readUnsigned(std::string_view bytes, std::size_t at, std::size_t width, bool bigEndian) {
    uint32_t value = 0;
    for (std::size_t n = 0; n < width && at + n < bytes.size(); ++n) {
        const std::size_t from = bigEndian ? at + n : at + width - 1 - n;
        value = value << 8 | static_cast<unsigned char>(bytes[from]);
    }
    return value;
}

// Names the blocks of one object's part. Its chain's records come first, the last action's first:
// each begins with the link to the record written before it (0 for the first) and its type code.
// The object's own record is the part's last block; what lies between (pictures) is data.
std::vector<std::string> blockLabels(const CodeWriter& writer, std::size_t from, std::size_t to, const Action* first) {
    std::vector<const Action*> writingOrder;
    for (const Action* action = first; action; action = action->getNext()) {
        // Inserting at the front reverses the chain, since the last action's record is written
        // first.
        writingOrder.insert(writingOrder.begin(), action);
    }
    const CodeWriter::Format& format = writer.format();
    const std::size_t linkWidth = format.longLinks ? 4 : 2;
    const std::string& bytes = writer.ctrBinData().bytes();
    const auto& blocks = writer.ctrBinData().blocks();
    std::vector<std::string> labels;
    std::size_t candidate = 0;
    uint32_t expectedLink = 0;
    bool inChain = true;
    for (std::size_t n = from; n < to; ++n) {
        // A block's index counts units of the alignment: index 3 with an alignment of 4 starts at
        // byte 12.
        const std::size_t start =
            static_cast<std::size_t>(blocks[n].index) * static_cast<std::size_t>(writer.ctrBinData().alignment());
        // The part's last block is always "record". The others start out as "data" and get an
        // action's name only when the check below succeeds.
        std::string label = n + 1 == to ? "record" : "data";
        if (inChain && n + 1 < to) {
            const uint32_t link = readUnsigned(bytes, start, linkWidth, format.bigEndian);
            const auto type = static_cast<int16_t>(readUnsigned(bytes, start + linkWidth, 2, format.bigEndian));
            std::size_t match = candidate;
            // Skips actions of other types, so an action that wrote no block does not end the
            // matching.
            while (match < writingOrder.size() && writingOrder[match]->getType() != type) {
                ++match;
            }
            // The type code alone could match data by chance, so the link has to fit as well. With
            // records at index 5 and 8, the first must hold link 0 and the second link 5.
            if (match < writingOrder.size() && link == expectedLink) {
                label = actionTag(type);
                candidate = match + 1;
                expectedLink = static_cast<uint32_t>(blocks[n].index);
            } else {
                // After the first block that does not fit, the rest counts as data, even if a
                // later one happened to look like a record.
                inChain = false;
            }
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

// The lines of `after` that `before` does not hold: the cases an object's actions added.
std::vector<std::string> addedLines(const std::string& before, const std::string& after) {
    // A copy that is used up during the comparison, because matched lines are cleared in it.
    std::vector<std::string> old = codeLines(before);
    std::vector<std::string> added;
    for (std::string& line : codeLines(after)) {
        bool known = false;
        for (std::string& kept : old) {
            if (!known && kept == line) {
                // Clearing the match lets one old line account for one new line only: if the old
                // text holds a line once and the new text twice, the second one counts as added.
                kept.clear();
                known = true;
            }
        }
        if (!known && !line.empty()) {
            added.push_back(std::move(line));
        }
    }
    return added;
}

void printPart(const std::string& place, const VisObj& object, const CodeWriter& writer, const WriterState& from,
               const WriterState& to) {
    std::cout << "chain " << place << ' ' << didText(object) << ' ' << object.getType() << ' ' << objectKeyword(object)
              << '\n';
    // Holds one label for each block from from.blocks on, hence the subtraction when it is indexed
    // below.
    const std::vector<std::string> labels = blockLabels(writer, from.blocks, to.blocks, actionsOf(object));
    const auto& blocks = writer.ctrBinData().blocks();
    const std::string_view bytes = writer.ctrBinData().bytes();
    for (std::size_t n = from.blocks; n < to.blocks; ++n) {
        const std::size_t start =
            static_cast<std::size_t>(blocks[n].index) * static_cast<std::size_t>(writer.ctrBinData().alignment());
        std::cout << "  " << labels[n - from.blocks] << ' ' << blocks[n].index << ": "
                  << hexBytes(bytes.substr(start, static_cast<std::size_t>(blocks[n].size))) << '\n';
    }
    // The C code and the table rows are cut out by position, from the length at the start of the
    // part to the length at its end.
    for (const std::string& line :
         codeLines(std::string_view(writer.visCode()).substr(from.code, to.code - from.code))) {
        std::cout << "  C " << shown(line) << '\n';
    }
    const std::string_view table = writer.modulTableRows();
    for (const std::string& line : codeLines(table.substr(from.modulTable, to.modulTable - from.modulTable))) {
        std::cout << "  M " << row(line) << '\n';
    }
    // These lines are found by comparison with the earlier text, so they need not stand together
    // in it.
    for (const std::string& line : addedLines(from.procText, to.procText)) {
        std::cout << "  P " << row(line) << '\n';
    }
}

void printModulRecords(Modul& modul) {
    Surface* surfaces = modul.getFirstSurface();
    // The work below rests on an order: reset the offsets, insert the marks, emit, remove the
    // marks, and only then walk the chains and print.
    if (holdsControllerActions(surfaces)) {
        // As the controller export does before it writes: what the surfaces show is used, and no
        // record is written yet.
        surfaces->markUsed();
        surfaces->resetBinDataOffsets();
        if (VisPict* pictures = visPictures().head()) {
            pictures->resetBinDataOffset();
        }
        CodeWriter writer;
        writer.setCurrentModul(&modul, modul.virt != 0);
        writer.setModulPath(modul.getCName());
        StatesByObject starts;
        StatesByObject chainEnds;
        insertMarks(surfaces, starts);
        PartSink sink(writer, chainEnds);
        std::string previous = "NULL";
        surfaces->emitC(sink, previous);
        // Has to come before the walk below, which takes each object's successor for a real one.
        // The marks also refer to starts, which ends with this block.
        removeMarks(surfaces);
        const std::string owner = shown(modul.getFullNameNarrow(5));
        for (const Surface* s = surfaces; s; s = s->getNext()) {
            // A surface without objects has no part to print, and the search below needs its first
            // object.
            if (s->getType() != Surface::SURFACE_CTR || !s->getFirstVisObj()) {
                continue;
            }
            const std::string place = owner + '/' + surfaceLabel(s->getType(), s->getName());
            const VisObj* before = nullptr;
            for (const VisObj* object = s->getFirstVisObj(); object; object = object->getNext()) {
                // An object's part ends where the one before it in the chain starts.
                const StatesByObject& ends = before ? starts : chainEnds;
                const auto start = starts.find(object);
                // For a chain A, B the writer wrote B and then A. B runs from its own start to the
                // start of A, while A runs from its start to the end noted for the chain under A.
                const auto end = ends.find(before ? before : s->getFirstVisObj());
                if (isActionObject(*object) && start != starts.end() && end != ends.end()) {
                    printPart(place, *object, writer, start->second, end->second);
                }
                // Moves on for objects without actions too, because their starts mark the end of
                // the object behind them.
                before = object;
            }
        }
    }
    // Stands outside the condition, so a module without controller actions still has its children
    // searched.
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        printModulRecords(*child);
    }
}

// --- Actions run on the PC -------------------------------------------------------------------------

const char* elementKind(const Element& element) {
    if (dynamic_cast<const ENum*>(&element)) {
        return "num";
    }
    if (dynamic_cast<const EBin*>(&element)) {
        return "bin";
    }
    if (dynamic_cast<const EStr*>(&element)) {
        return "str";
    }
    if (dynamic_cast<const ETim*>(&element)) {
        return "tim";
    }
    if (dynamic_cast<const EDat*>(&element)) {
        return "dat";
    }
    return "-";
}

std::string number(double value) {
    char buffer[32];
    // Gives the shortest text that reads back as the same number, so 0.1 is printed as 0.1. No
    // format for it exceeds the 32 bytes.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string valueOf(Element& element) {
    // Strings are put in quotes, which keeps an empty one visible and tells the text "novalue"
    // from the missing number below.
    if (dynamic_cast<const EStr*>(&element)) {
        return '"' + shown(element.getValueText(0)) + '"';
    }
    const double value = element.getValue();
    return value == noFloatValue ? "novalue" : number(value);
}

// The element that the run finds for a reference from the view's module, with its full name.
struct FoundElement {
    Element* element = nullptr;
    std::string fullName;
};

FoundElement findElement(Modul& modul, const std::string& reference) {
    Modul* owner = nullptr;
    Element* element = modul.findElementRefAtRuntime(reference, &owner);
    // A search of the whole tree leaves the owner unset.
    if (element && !owner) {
        owner = modul.getRoot()->findElementOwner(element);
    }
    // An empty result stands for a reference that leads nowhere. The callers test the element and
    // not the name.
    if (!element) {
        return {};
    }
    return {element, (owner ? shown(owner->getFullNameNarrow(5)) + '.' : std::string()) + shown(element->getName())};
}

// The element reference of an action of the kind; false for another kind.
template <class Kind> bool takeElemRef(const Action& action, std::string& reference) {
    // Writes to reference only when the action is of this kind, so a chain of calls can share one
    // variable.
    const auto* kind = dynamic_cast<const Kind*>(&action);
    if (kind) {
        reference = kind->getElemRef();
    }
    return kind != nullptr;
}

// The reference of the element that a value action changes; empty for the others.
std::string changedReference(const Action& action) {
    // A copy has two references. The target is the one that changes, and printValueAction asks for
    // the source itself.
    if (const auto* copy = dynamic_cast<const ActionCopy*>(&action)) {
        return copy->getDstRef();
    }
    std::string reference;
    // The chain stops at the first kind that fits, so reference holds that kind's text.
    const bool changes = takeElemRef<ActionSet>(action, reference) || takeElemRef<ActionRes>(action, reference) ||
                         takeElemRef<ActionInc>(action, reference) || takeElemRef<ActionDec>(action, reference) ||
                         takeElemRef<ActionInv>(action, reference) || takeElemRef<ActionPut>(action, reference);
    // An action of one of these kinds with an empty reference looks like the others to the caller
    // and is reported as such, without being run.
    return changes ? reference : std::string();
}

// Carries out the one action, without the rest of its chain.
void executeAlone(const Action& action, Modul& modul) {
    // Works on a copy, so cutting off the successors leaves the model's own chain as it was.
    const std::unique_ptr<Action> single = action.clone();
    single->setNext(nullptr);
    single->execute(&modul);
}

// Looks up each element first and runs the action only when they are all found. A missing one
// gives a "not found" line and changes nothing.
void printValueAction(const Action& action, Modul& modul, const std::string& reference) {
    const std::string tag = actionTag(action.getType());
    const auto* copy = dynamic_cast<const ActionCopy*>(&action);
    FoundElement source;
    if (copy) {
        source = findElement(modul, copy->getSrcRef());
        if (!source.element) {
            std::cout << "  " << tag << ' ' << shown(copy->getSrcRef()) << " not found\n";
            return;
        }
    }
    const FoundElement target = findElement(modul, reference);
    if (!target.element) {
        std::cout << "  " << tag << ' ' << shown(reference) << " not found\n";
        return;
    }
    // Has to be read before the action runs. A line then reads, for example, "SET Main.Speed num 3
    // -> 5", and a copy also names its source.
    const std::string before = valueOf(*target.element);
    executeAlone(action, modul);
    std::cout << "  " << tag << ' ' << target.fullName << ' ' << elementKind(*target.element) << ' ' << before << " -> "
              << valueOf(*target.element);
    if (copy) {
        std::cout << " from " << source.fullName;
    }
    std::cout << '\n';
}

std::string userFunctionText(const ActionUserFunc& action, const VisActionIcon* clicked, bool firstOfChain) {
    const int32_t number = action.functionNumber();
    const int32_t low = number & 0xFF;
    // Compares the whole number and not its low byte, and applies only to the first action behind
    // a click. In another place 8 and 9 fall through to "does nothing".
    if (firstOfChain && clicked && (number == 8 || number == 9)) {
        return (number == 8 ? "opens \"" : "writes a mail to \"") + shown(clicked->remark) + "\" on the desktop";
    }
    // Only the low byte counts from here on: 259 is 0x103, so it asks for mode 3. The low bytes 0
    // and 8 to 99 match no case.
    if (low >= 1 && low <= 5) {
        return "asks the main program for mode " + std::to_string(low);
    }
    if (low == 6 || low == 7) {
        return std::string("switches the view's focus frame ") + (low == 6 ? "on" : "off");
    }
    if (low >= 100) {
        return "runs controller function " + std::to_string(low) + " over the connection";
    }
    return "does nothing on the PC";
}

// Describes in words what the action would do. Unlike the value actions, nothing is carried out
// here.
void printOtherAction(const Action& action, const VisActionIcon* clicked, bool firstOfChain) {
    std::cout << "  " << actionTag(action.getType()) << ' ';
    if (const auto* function = dynamic_cast<const ActionUserFunc*>(&action)) {
        std::cout << userFunctionText(*function, clicked, firstOfChain);
    } else if (dynamic_cast<const ActionClose*>(&action)) {
        std::cout << "closes the view";
    } else if (dynamic_cast<const ActionPassword_Clear*>(&action)) {
        std::cout << "tells the operator and drops the access level to 0";
    } else if (const auto* ask = dynamic_cast<const ActionAskOk*>(&action)) {
        std::cout << "tells the operator (" << shown(ask->paramText) << ") and goes on without an answer";
    } else {
        std::cout << "does nothing on the PC";
    }
    std::cout << '\n';
}

void printEvent(const std::string& heading, const Action* first, Modul& modul, const VisActionIcon* clicked) {
    // An object without actions prints no heading either.
    if (!first) {
        return;
    }
    std::cout << heading << '\n';
    for (const Action* action = first; action; action = action->getNext()) {
        // Decides between running and describing. The actions go in chain order, so each value
        // action starts from what the ones before it left.
        const std::string reference = changedReference(*action);
        if (!reference.empty()) {
            printValueAction(*action, modul, reference);
        } else {
            printOtherAction(*action, clicked, action == first);
        }
    }
}

void printSurfaceActions(Modul& modul, const Surface& surface) {
    const std::string place =
        shown(modul.getFullNameNarrow(5)) + '/' + surfaceLabel(surface.getType(), surface.getName());
    // A view that opens runs the first enter object's actions only.
    for (VisObj* object = surface.getFirstVisObj(); object; object = object->getNext()) {
        if (const auto* enter = dynamic_cast<const VisActionEnter*>(object)) {
            printEvent(place + " open", enter->getActions(), modul, nullptr);
            break;
        }
    }
    // Each icon is treated as clicked once, in the order of the chain, on top of the values that
    // opening the view left behind.
    for (VisObj* object = surface.getFirstVisObj(); object; object = object->getNext()) {
        const auto* icon = dynamic_cast<const VisActionIcon*>(object);
        // The class alone is not enough: an object that does not report itself as an icon is
        // passed over.
        if (icon && icon->isIcon()) {
            printEvent(place + " click " + didText(*icon) + " at=(" + std::to_string(icon->posX) + "," +
                           std::to_string(icon->posY) + ")",
                       icon->getActions(), modul, icon);
        }
    }
    // Every exit object runs when the view closes.
    for (VisObj* object = surface.getFirstVisObj(); object; object = object->getNext()) {
        if (const auto* exit = dynamic_cast<const VisActionExit*>(object)) {
            printEvent(place + " close", exit->getActions(), modul, nullptr);
        }
    }
}

} // namespace

// The modules come first, then the key table once for the whole project.
void printActionRecords(Modul& root) {
    printModulRecords(root);
    if (const AKeyGlobal* first = actionKeyList().first.get()) {
        // A writer of its own, so its code holds the key table and nothing from the modules.
        CodeWriter writer;
        first->emitTable(&writer);
        for (const std::string& line : codeLines(writer.visCode())) {
            std::cout << "key " << row(line) << '\n';
        }
    }
}

// Handles the module's visualisation surfaces and then its children in the same way. Since the
// value actions take effect in the model, the order of the walk shows in the values printed.
void printRunActions(Modul& root) {
    for (const Surface* s = root.getFirstSurface(); s; s = s->getNext()) {
        if (s->getType() == Surface::SURFACE_VIS) {
            printSurfaceActions(root, *s);
        }
    }
    for (Modul* child = root.getFirstChild(); child; child = child->getNext()) {
        printRunActions(*child);
    }
}
