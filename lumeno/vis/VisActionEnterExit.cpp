/*
 * Runs the action chains that a surface starts without a click and writes their records for the
 * controller. The common base owns the chain and shares each pass over the model (binding, use
 * marking, surface check, table output) between the chain and VisObj. Enter and exit objects add
 * the attributes and record layout of an icon, while the permanent object has nothing but its
 * chain. Every emitC here goes through beginRecord, which lets the following objects and the
 * actions write first, so that their references are known when the object's own record is filled.
 */
#include "lumeno/vis/VisActionEnterExit.h"

#include "interfaces/PlugInMessages.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/vis/Coordinates.h"
#include "lumeno/vis/Surface.h"
#include "lumeno/vis/TargetRecord.h"
#include "lumeno/vis/VisState.h"
#include "platform/Numbers.h"

namespace {

constexpr int messageEmptyAction = 60;

// A null chain stays null, so a copy without actions is as empty as its source; otherwise the copy
// owns a chain of its own.
std::unique_ptr<Action> cloneActions(const std::unique_ptr<Action>& actions) {
    return actions ? actions->clone() : nullptr;
}

// The reference of the chain's target data: the chain writes its records in a level of their own.
// 0 without a chain.
int32_t emitActionData(CodeWriter* writer, Action* actions) {
    if (!actions) {
        return 0;
    }
    // The new level keeps the chain's reference apart from the one that emitNext left pending for
    // the next object; without it beginRecord could not tell the two apart. The reference has to
    // be taken before the level is popped.
    writer->pushDataRef();
    actions->writeTargetData(writer);
    const int32_t reference = writer->takeDataRef();
    writer->popDataRef();
    return reference;
}

} // namespace

// Pushes two levels, the keyword and then the DID, which the destructor must match with two pops.
CopyContext::CopyContext(std::string_view keyword, std::string_view did) {
    ErrHandler& handler = errHandler();
    handler.pushContext(keyword);
    handler.pushAttribute("DID", did);
}

CopyContext::~CopyContext() {
    ErrHandler& handler = errHandler();
    handler.popContext();
    handler.popContext();
}

// --- VisActionList -------------------------------------------------------------------------------

VisActionList::VisActionList(const VisActionList& source) : VisObj(), actions(cloneActions(source.actions)) {
    // VisObj is default-constructed here, not copied, so origin and DID have to be carried over by
    // hand.
    setOrigin(source.getOrigin());
    setDid(source.getDid());
}

// The base writes first here, whereas the binding, use and surface passes below serve the chain
// first.
void VisActionList::emitCTable(CodeWriter* writer) {
    VisObj::emitCTable(writer);
    if (actions) {
        actions->registerElemRefs(writer);
    }
}

void VisActionList::bind(Modul* modul) {
    if (actions) {
        actions->check(modul);
    }
    VisObj::bind(modul);
}

void VisActionList::registerElementUse(Modul* modul) {
    if (actions) {
        actions->flagElemRefs(modul);
    }
    VisObj::registerElementUse(modul);
}

void VisActionList::checkSurfaceKind(Surface* surface) {
    if (actions) {
        actions->setSurface(surface);
    }
    VisObj::checkSurfaceKind(surface);
}

// The sizes are those of the whole record with short and with long links, for example 18 and 32
// for enter and exit objects.
TargetRecord VisActionList::beginRecord(CodeWriter* writer, std::size_t shortSize, std::size_t longSize) {
    emitNext(writer);
    const int32_t actionRef = emitActionData(writer, actions.get());
    TargetRecord record(shortSize, longSize, TargetLayout::ofRun());
    // Takes the reference of the next object, still pending from emitNext because the chain wrote
    // in its own level.
    record.setLink(writer->takeDataRef());
    // Offset 2 with short links and 4 with long ones, directly behind the link; the value is 0
    // without a chain.
    record.putLinkWide(record.at(2, 4), actionRef);
    return record;
}

// The larger of the two, not the sum: 12 for the chain and 20 for the rest give 20. A missing
// chain counts as 0.
int16_t VisActionList::largerEditLength(int modul) {
    const int16_t rest = VisObj::maxEditSelLength(modul);
    const int16_t own = actions ? actions->getEditBufferSize(nullptr) : int16_t{0};
    return own > rest ? own : rest;
}

void VisActionList::emitWithDocText(CodeWriter* writer, TargetRecord& record, const CLines& lines,
                                    std::size_t textIndexAt, int32_t docIndex) {
    // The documentation reads its copy on the PC, whatever the target's byte order.
    emitRecord(writer, record, &lines, false, [&](TargetRecord& copy) {
        // The patch must be as wide as the link-sized field that emitCarrier filled: 4 bytes from
        // offset 12 with long links, 2 bytes from offset 8 otherwise. A long written into the
        // short layout would overwrite the key at offset 10.
        if (copy.longLinks()) {
            copy.putPcLong(textIndexAt, docIndex);
        } else {
            copy.putPcShort(textIndexAt, docIndex);
        }
    });
}

// --- VisActionCarrier -----------------------------------------------------------------------------

VisActionCarrier::VisActionCarrier(const VisActionCarrier& source)
    : VisActionList(source), posX(source.posX), posY(source.posY), text(source.text.substr(0, maxTextLength)),
      descText(source.descText), remark(source.remark), key(source.key) {}

void VisActionCarrier::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "text") {
        // Keeps the first 149 bytes, so a text of 200 loses its last 51. The copy constructor cuts
        // again, as the public field can also be set without passing here.
        text = value.substr(0, maxTextLength);
    } else if (name == "DescTxt") {
        descText = value;
    } else if (name == "REM") {
        remark = value;
    } else if (name == "posx") {
        posX = readCoordinate(value, "VisActionIcon->xpos: only number", controllerForm);
    } else if (name == "posy") {
        posY = readCoordinate(value, "", controllerForm);
    } else if (name == "key") {
        // keyNameToCode answers a text, from which atoiC reads the number that is stored.
        key = platform::atoiC(keyNameToCode(std::string(value)));
    } else if (name == "DID") {
        setDid(std::string(value));
    }
}

void VisActionCarrier::check() {
    // Only action icons need a key: these objects run without one.
    if (!actions) {
        // Enter and exit objects are both reported under this name, so the origin is what leads to
        // the object. The base check still follows.
        errHandler().sendMessage("VisActionIcon", getOrigin(), messageEmptyAction);
    }
    VisObj::check();
}

// Both corners are the stored position: 40 and 25 give (40, 25, 40, 25), a rectangle without area.
platform::Rect VisActionCarrier::getRect() {
    return platform::Rect{posX, posY, posX, posY};
}

void VisActionCarrier::emitCarrier(CodeWriter* writer, const CLines& lines) {
    TargetRecord record = beginRecord(writer, 18, 32);
    record.putShort(record.at(4, 8), posX);
    // Only the record gets the negated value, 25 going out as -25; the field itself and getRect
    // keep the sign of the model.
    record.putShort(record.at(6, 10), -posY);
    const std::size_t textIndexAt = record.at(8, 12);
    record.putLinkWide(textIndexAt, static_cast<int32_t>(writer->addCtrText(std::string_view(text))));
    record.putShort(record.at(10, 16), key);
    // The documentation table numbers its texts separately from the controller's, so the same text
    // is added there too and its index replaces the other at the same offset.
    emitWithDocText(writer, record, lines, textIndexAt,
                    static_cast<int32_t>(writer->addDocText(std::string_view(text))));
}

// --- VisActionEnter -------------------------------------------------------------------------------

VisActionEnter::VisActionEnter(const VisActionEnter& source) : VisActionCarrier(source), surface(source.surface) {}

// Answers 1 with or without a chain.
int VisActionEnter::runEnterActions(Modul* modul) {
    if (actions) {
        actions->execute(modul);
    }
    return 1;
}

void VisActionEnter::bind(Modul* modul) {
    // The root's first visualisation surface is open from the start: no view of it is ever opened.
    if (modul && modul->getDisplayName() == "Root" && surface && surface->getName() == "0" &&
        surface->getType() == Surface::SURFACE_VIS) {
        // The literal is split after \xF6 because a hex escape takes in every hex digit that
        // follows, and the next letters are two f. \xFC needs no split before h. The warning
        // depends on checkSurfaceKind having stored the surface earlier; binding goes on after it.
        piErrorHSendMessage("AENTER: wird nie ausgef\xFChrt, da Root_VIS(0) immer beim Start automatisch "
                            "ge\xF6"
                            "ffnet wird",
                            getOrigin(), ErrHandler::freeText, ErrHandler::Warning);
    }
    VisActionCarrier::bind(modul);
}

void VisActionEnter::emitC(CodeWriter* writer) {
    // The first line names the next object, the second has NULL in its place and so one argument
    // fewer; their order and placeholders have to fit emitRecord.
    static constexpr CLines lines{
        "QL_CONST CVisActionEnter QL_MROM %s_%d = {{VTYPE_ACTIONENTER, (CVisObj QL_MROM*)%s},  "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
        "QL_CONST CVisActionEnter QL_MROM %s_%d = {{VTYPE_ACTIONENTER, (CVisObj QL_MROM*)NULL},  "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
    };
    emitCarrier(writer, lines);
}

// The surface is only pointed to, not owned, and bind reads it later.
void VisActionEnter::checkSurfaceKind(Surface* kind) {
    surface = kind;
    VisActionCarrier::checkSurfaceKind(kind);
}

// --- VisActionExit --------------------------------------------------------------------------------

VisActionExit::VisActionExit(const VisActionExit& source) : VisActionCarrier(source) {}

// The object's own actions run before the base call, which is made even without a chain.
void VisActionExit::runExitActions(Modul* modul) {
    if (actions) {
        actions->execute(modul);
    }
    VisActionCarrier::runExitActions(modul);
}

void VisActionExit::emitC(CodeWriter* writer) {
    static constexpr CLines lines{
        "QL_CONST CVisActionExit QL_MROM %s_%d = {{VTYPE_ACTIONEXIT, (CVisObj QL_MROM*)%s},  "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
        "QL_CONST CVisActionExit QL_MROM %s_%d = {{VTYPE_ACTIONEXIT, (CVisObj QL_MROM*)NULL},  "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
    };
    emitCarrier(writer, lines);
}

// --- VisActionPerm --------------------------------------------------------------------------------

VisActionPerm::VisActionPerm(const VisActionPerm& source) : VisActionList(source) {}

void VisActionPerm::setAttr(std::string_view name, std::string_view value) {
    if (name == "DID") {
        setDid(std::string(value));
    }
}

// The drawing context is not used: the call only sets the pace, with one execution of the chain
// per update.
void VisActionPerm::update(platform::Dc&) {
    // Actions run for a module: a context that no view draws has none to run them for.
    Modul* modul = visState().drawnModul;
    if (actions && modul) {
        actions->execute(modul);
    }
}

void VisActionPerm::emitC(CodeWriter* writer) {
    static constexpr CLines lines{
        "QL_CONST CVisActionPerm QL_MROM %s_%d = {{VTYPE_ACTIONPERM, (CVisObj QL_MROM*)%s},  "
        "KSML_BIN_DATA(DVisActionPerm, %d)};\r\n",
        "QL_CONST CVisActionPerm QL_MROM %s_%d = {{VTYPE_ACTIONPERM, (CVisObj QL_MROM*)NULL},  "
        "KSML_BIN_DATA(DVisActionPerm, %d)};\r\n",
    };
    // Link and chain reference fill the record completely, 2 + 2 or 4 + 4 bytes, and beginRecord
    // has set both. There is no text index to replace for the documentation.
    TargetRecord record = beginRecord(writer, 4, 8);
    emitRecord(writer, record, &lines, false);
}

void VisActionPerm::check() {
    if (!actions) {
        errHandler().sendMessage("VisActionPerm", getOrigin(), messageEmptyAction);
    }
    VisObj::check();
}
