/*
 * Reads a controller menu's opening and closing objects from model attributes, checks them and
 * writes their target output. The attribute reader fills the window, cursor, font and colours, and
 * reports bad y values at once; the checks on cursor mode and surface kind come as separate
 * passes. On output each object first emits its successor, because its record and its C line refer
 * to what was written just before. Item counting enters at the menu begin, passes along the chain
 * and stops at the menu end.
 */
#include "lumeno/actionobj/VisMenu.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/run/Colours.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/actionobj/VisFolder.h"
#include "platform/Numbers.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int messageYNotNegative = 15;
// Reported for a lower edge that leaves less than the smallest height; the value is kept all the
// same.
constexpr int messageYTooClose = 16;
// The lower edge lies at least one line of the smallest font below the upper one.
constexpr int32_t smallestMenuHeight = 8;
// The menu's run-time state on the controller: ten short slots, the seventh and the ninth in the
// unique part of the pool.
constexpr int16_t stateSlotType = 2;
constexpr int stateSlots = 10;

bool isUniqueStateSlot(int slot) {
    return slot == 7 || slot == 9;
}

// The letter x alone selects the base: "0x10" gives 16, while "10" gives 10. The result is cut to
// 16 bits.
int16_t readCursor(std::string_view value) {
    if (value.find_first_of("xX") == std::string_view::npos) {
        return static_cast<int16_t>(platform::atoiC(value));
    }
    // Read as a hexadecimal number with or without its "0x"; a value that is none reads as 0.
    const std::string text(value);
    return static_cast<int16_t>(std::strtoul(text.c_str(), nullptr, 16));
}

} // namespace

// --- VisMenuBegin ----------------------------------------------------------------------------------

VisMenuBegin::VisMenuBegin(const VisMenuBegin& source)
    : VisObj(), upperY(source.upperY), lowerY(source.lowerY), upperX(source.upperX), lowerX(source.lowerX),
      cursor(source.cursor), fontCode(source.fontCode), textColour(source.textColour),
      backgroundColour(source.backgroundColour) {
    // The base part starts fresh, so origin and DID have to be carried over by hand.
    setOrigin(source.getOrigin());
    setDid(source.getDid());
}

void VisMenuBegin::setAttr(std::string_view name, std::string_view value) {
    if (name == "xloben") {
        upperX = static_cast<int16_t>(readPlainCoordinate(value, "VisMenu->xloben: only number"));
    } else if (name == "xrunten") {
        lowerX = static_cast<int16_t>(readPlainCoordinate(value, "VisMenu->xrunten: only number"));
    } else if (name == "yloben") {
        upperY = static_cast<int16_t>(readPlainCoordinate(value, "VisMenu->yloben: only number"));
        // Zero is allowed, and a positive value is reported but stays stored.
        if (upperY > 0) {
            errHandler().report("MenuBegin", messageYNotNegative);
        }
    } else if (name == "yrunten") {
        lowerY = static_cast<int16_t>(readPlainCoordinate(value, "VisMenu->yrunten: only number"));
        if (lowerY > 0) {
            errHandler().report("MenuBegin", messageYNotNegative);
        }
        // Checked against the upper edge read so far: the attributes' order decides.
        if (upperY - smallestMenuHeight < lowerY) {
            // With the upper edge at 0, a lower edge of -8 passes (-8 < -8 is false), while -7 is
            // reported.
            errHandler().report("MenuBegin", messageYTooClose);
        }
    } else if (name == "cursor") {
        cursor = readCursor(value);
    } else if (name == "DID") {
        setDid(std::string(value));
    } else if (name == "FontSpec") {
        fontCode = static_cast<int16_t>(getFontCode(value));
    } else if (name == "Color") {
        textColour = colorNameToIndex(value, 1);
    } else if (name == "ColorBk") {
        backgroundColour = colorNameToIndex(value, 0);
    }
}

void VisMenuBegin::check() {
    constexpr int16_t graphicCursor = 3;
    // An empty define list gives no warning, since it cannot show whether DISP_GRA is missing.
    if (cursor == graphicCursor && !defineList().empty() && !Define::find("DISP_GRA")) {
        errHandler().send(ErrHandler::Severity::Warning,
                          "Menu: use Cursor-Mode 3 only with DISP_GRA (Settings->Systemcode)", getOrigin());
    }
    VisObj::check();
}

int16_t VisMenuBegin::countMenuItems(int16_t) {
    VisObj* next = getNext();
    // The 1 tells the following objects that they stand inside a menu. A begin without a successor
    // counts 0.
    return next ? next->countMenuItems(1) : int16_t{0};
}

void VisMenuBegin::checkSurfaceKind(Surface* surface) {
    // A null surface skips this check; the base check runs in every case.
    if (surface && surface->getType() != Surface::SURFACE_CTR) {
        errHandler().sendMessage("MENU is not supported in SURFACE_VIS", getOrigin(), ErrHandler::freeText);
    }
    VisObj::checkSurfaceKind(surface);
}

void VisMenuBegin::emitC(CodeWriter* writer) {
    // The successor must come first: the data reference and the object name taken below are those
    // it leaves in the writer.
    emitNext(writer);
    // The lookup keeps a define that already exists from being added again.
    if ((cursor & scrollBarBit) != 0 && !Define::find("QL_MENUSCROLLBAR")) {
        addDefine(Define("QL_MENUSCROLLBAR", "0x2000", "", false));
    }

    // Each field has two offsets, one per target layout. The upper x lies at 2 or 4 because the
    // link before it is wider in the second layout.
    TargetRecord record(16, 20, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.putShort(record.at(2, 4), upperX);
    record.putShort(record.at(4, 6), lowerX);
    record.putShort(record.at(6, 8), upperY);
    record.putShort(record.at(8, 10), lowerY);
    record.putShort(record.at(10, 12), cursor);
    record.putByte(record.at(12, 14), textColour);
    record.putByte(record.at(13, 15), backgroundColour);
    // The font code alone goes in the PC's byte order, on every target.
    record.putPcShort(record.at(14, 16), fontCode);
    // No C lines are passed, because this object's line also needs the slot list and is built
    // below.
    emitRecord(writer, record, nullptr, false);
    // Belongs to the record just emitted; 0 selects the C form with a NULL successor.
    const int32_t block = getBinDataOffset();

    std::string slots;
    for (int slot = 1; slot <= stateSlots; ++slot) {
        if (!slots.empty()) {
            slots += ", ";
        }
        slots += writer->varPool().allocate(stateSlotType, isUniqueStateSlot(slot));
    }

    const std::string path = writer->getModulPath();
    // Must be read before this object stores its own name there, or the line would point to
    // itself.
    const std::string previous = writer->lastVisObjName;
    const int32_t number = writer->nextVisObjNumber();
    // The slots are the record's array member: they stand in braces of their own.
    writer->addVisCode(block != 0
                           ? platform::formatC("QL_CONST CVisMenuBegin QL_MROM %s_%d = {{VTYPE_MENUBEGIN, "
                                               "(CVisObj QL_MROM*)%s}, KSML_BIN_DATA(DVisMenuBegin, %d), {%s}};\r\n",
                                               path.c_str(), number, previous.c_str(), block, slots.c_str())
                           : platform::formatC("QL_CONST CVisMenuBegin QL_MROM %s_%d = {{VTYPE_MENUBEGIN, "
                                               "(CVisObj QL_MROM*)NULL}, KSML_BIN_DATA(DVisMenuBegin, %d), {%s}};\r\n",
                                               path.c_str(), number, block, slots.c_str()));
    // Kept with the ampersand, since the next object written casts it to a pointer: path "Main"
    // and number 5 give "&Main_5".
    writer->lastVisObjName = "&" + path + "_" + std::to_string(number);
}

// --- VisMenuEnd ------------------------------------------------------------------------------------

VisMenuEnd::VisMenuEnd(const VisMenuEnd& source) : VisObj() {
    setOrigin(source.getOrigin());
    setDid(source.getDid());
}

void VisMenuEnd::emitC(CodeWriter* writer) {
    // The bracket end names the object written before it, so the rest of the chain goes out first.
    emitNext(writer);
    emitBracketEnd(writer, "CVisMenuEnd", "VTYPE_MENUEND");
}

int16_t VisMenuEnd::countMenuItems(int16_t) {
    return 0;
}
