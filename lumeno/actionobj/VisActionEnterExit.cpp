/*
 * Runs action chains when a surface view opens, closes or updates, and writes the objects that
 * hold them for the controller. The enter and exit objects use the icon's record writer with the
 * pictures left out, while the permanent object writes a smaller record of its own. For the enter
 * object the surface check has to come before bind, which reads the surface stored there; without
 * it the warning about the root surface is not given.
 */
#include "lumeno/actionobj/VisActionEnterExit.h"

#include "lumeno/run/ModelTexts.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"

namespace {

constexpr int messageEmptyAction = 60;

} // namespace

// --- VisActionEnter -------------------------------------------------------------------------------

VisActionEnter::VisActionEnter(const VisActionEnter& source)
    : VisActionIcon(source, PlacementOnly{}), surface(source.surface) {}

// Answers 1 even without actions and does not hand the call on, so an empty enter object ends the
// search as well.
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
        // follows, and the next two letters are f. After \xFC comes an h, so no split is needed
        // there.
        errHandler().send(ErrHandler::Severity::Warning,
                          "AENTER: wird nie ausgef\xFChrt, da Root_VIS(0) immer beim Start automatisch "
                          "ge\xF6"
                          "ffnet wird",
                          getOrigin());
    }
    // The warning does not stop the binding; the actions are still checked.
    VisActionIcon::bind(modul);
}

void VisActionEnter::emitC(CodeWriter* writer) {
    static constexpr CLines lines{
        "QL_CONST CVisActionEnter QL_MROM %s_%d = {{VTYPE_ACTIONENTER, (CVisObj QL_MROM*)%s},  "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
        "QL_CONST CVisActionEnter QL_MROM %s_%d = {{VTYPE_ACTIONENTER, (CVisObj QL_MROM*)NULL},  "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
    };
    // The controller shows no picture for it and counts y the other way.
    emitIconRecord(writer, lines, {-posY, string2wstring(text), false});
}

// Passes over the icon's own version, which would also check the pictures. The "text" attribute
// may have found a picture of that name, but the record of this object names none.
void VisActionEnter::checkSurfaceKind(Surface* kind) {
    surface = kind;
    VisActionList::checkSurfaceKind(kind);
}

// --- VisActionExit --------------------------------------------------------------------------------

VisActionExit::VisActionExit(const VisActionExit& source) : VisActionIcon(source, PlacementOnly{}) {}

// The object's own actions run before the call goes on to the base class, which is reached without
// actions too.
void VisActionExit::runExitActions(Modul* modul) {
    if (actions) {
        actions->execute(modul);
    }
    VisActionIcon::runExitActions(modul);
}

void VisActionExit::emitC(CodeWriter* writer) {
    static constexpr CLines lines{
        "QL_CONST CVisActionExit QL_MROM %s_%d = {{VTYPE_ACTIONEXIT, (CVisObj QL_MROM*)%s},  "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
        "QL_CONST CVisActionExit QL_MROM %s_%d = {{VTYPE_ACTIONEXIT, (CVisObj QL_MROM*)NULL},  "
        "KSML_BIN_DATA(DVisActionIcon, %d)};\r\n",
    };
    // A posY of 40 is handed over as -40, is range-checked in that form and fills the 16-bit field
    // as 0xFFD8.
    emitIconRecord(writer, lines, {-posY, string2wstring(text), false});
}

// --- VisActionPerm --------------------------------------------------------------------------------

void VisActionPerm::setAttr(std::string_view name, std::string_view value) {
    if (name == "DID") {
        setDid(std::string(value));
    }
}

void VisActionPerm::update(const DrawContext& ctx) {
    // Actions run for a module: a view that shows none has none to run them for.
    Modul* modul = ctx.view.modul;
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
    // 4 bytes with short links, 8 with long ones: just the link and the action reference, as the
    // object has no position, text or key.
    TargetRecord record = beginRecord(writer, 4, 8);
    emitRecord(writer, record, &lines, false);
}

void VisActionPerm::check() {
    if (!actions) {
        errHandler().sendMessage("VisActionPerm", getOrigin(), messageEmptyAction);
    }
    VisObj::check();
}
