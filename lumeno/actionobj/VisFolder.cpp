/*
 * Reads the attributes of folders and cards and writes both as target data records with a C line
 * each, while a folder's end gets a C line only. Each object lets the rest of the chain emit first
 * and then links to the one written before it, whose name is kept in the writer's lastVisObjName.
 * A folder's position is not in its own record: it stands in the writer's folderPosition while the
 * chain behind is written, and the cards add it to their offsets. A card shows a surface of a
 * module that bindToInstance() finds, which has to happen before bind() can check that surface.
 */
#include "lumeno/actionobj/VisFolder.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Numbers.h"

namespace {

constexpr int messageModulNotFound = 1;
constexpr int messageSurfaceMissing = 98;
constexpr int messageBlankInSurfaceName = 169;

int16_t readShort(std::string_view value, std::string_view message, bool coordinate) {
    return static_cast<int16_t>(coordinate ? readPlainCoordinate(value, message) : readNumber(value, message));
}

// Takes the object's running number and makes its name the last one for the object written next;
// answers the number.
int32_t nameObject(CodeWriter* writer) {
    // Callers that link to the object before must copy lastVisObjName first, as it is overwritten
    // here. Path "Main" and number 12 give "&Main_12".
    const int32_t number = writer->nextVisObjNumber();
    writer->lastVisObjName = "&" + writer->getModulPath() + "_" + std::to_string(number);
    return number;
}

} // namespace

void emitBracketEnd(CodeWriter* writer, const char* className, const char* typeName) {
    const std::string path = writer->getModulPath();
    // Without a data reference waiting there is no object to link to, and the link is written as
    // NULL.
    const std::string previous = writer->takeDataRef() != 0 ? writer->lastVisObjName : "NULL";
    const int32_t number = nameObject(writer);
    writer->addVisCode(platform::formatC("QL_CONST %s QL_MROM %s_%d = {{%s, (CVisObj QL_MROM*)%s}};\r\n", className,
                                         path.c_str(), number, typeName, previous.c_str()));
}

// --- VisFolder -------------------------------------------------------------------------------------

VisFolder::VisFolder(const VisFolder& source) : VisObj(), posX(source.posX), posY(source.posY) {
    setOrigin(source.getOrigin());
    setDid(source.getDid());
}

void VisFolder::setAttr(std::string_view name, std::string_view value) {
    if (name == "DID") {
        setDid(std::string(value));
    } else if (name == "PosX") {
        posX = readShort(value, "VisFolder->PosX: only number", true);
    } else if (name == "PosY") {
        posY = readShort(value, "VisFolder->PosY: only number", true);
    }
}

void VisFolder::emitC(CodeWriter* writer) {
    // The chain is written from its end, so a folder's cards are written while it passes the call
    // on: they get this folder's position for that time, and a folder later in the chain does not
    // leave its own behind for them.
    const CodeWriter::FolderPosition outer = writer->folderPosition;
    writer->folderPosition = {posX, posY};
    emitNext(writer);
    writer->folderPosition = outer;

    // The record consists of the link alone, 2 bytes with short links and 4 with long ones.
    TargetRecord record(2, 4, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    emitRecord(writer, record, nullptr, false);
    const int32_t block = getBinDataOffset();
    const std::string path = writer->getModulPath();
    const std::string previous = writer->lastVisObjName;
    const int32_t number = nameObject(writer);
    // Folders and cards lie in the controller's writable memory, unlike the other objects: no
    // QL_CONST, no QL_MROM.
    writer->addVisCode(
        block != 0
            ? platform::formatC(
                  "CVisFolder %s_%d = {{VTYPE_FOLDER, (CVisObj QL_MROM*)%s},KSML_BIN_DATA(DVisFolder, %d)};\r\n",
                  path.c_str(), number, previous.c_str(), block)
            : platform::formatC(
                  "CVisFolder %s_%d = {{VTYPE_FOLDER, (CVisObj QL_MROM*)NULL},KSML_BIN_DATA(DVisFolder, %d)};\r\n",
                  path.c_str(), number, block));
}

// --- VisCard ---------------------------------------------------------------------------------------

VisCard::VisCard(const VisCard& source)
    : VisActionList(source), offsetX(source.offsetX), offsetY(source.offsetY), sizeX(source.sizeX), sizeY(source.sizeY),
      namePosX(source.namePosX), namePosY(source.namePosY), surfaceName(source.surfaceName),
      modulPath(source.modulPath), modul(source.modul) {}

void VisCard::setAttr(std::string_view name, std::string_view value) {
    if (name == "SurfaceNr") {
        surfaceName = value;
        // The name is stored with its blanks all the same; this only warns. The test for empty
        // comes first because front() and back() need at least one character.
        if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) {
            errHandler().send(ErrHandler::Severity::Warning, {messageBlankInSurfaceName, std::string(value)});
        }
    } else if (name == "Name") {
        modulPath = value;
    } else if (name == "SizeX") {
        // Sizes are read as plain numbers, while the positions and offsets below go through the
        // coordinate reader.
        sizeX = readShort(value, "VisCard->sizex: only number", false);
    } else if (name == "SizeY") {
        sizeY = readShort(value, "VisCard->sizey: only number", false);
    } else if (name == "PosNameX") {
        namePosX = readShort(value, "VisCard->PosNameX: only number", true);
    } else if (name == "PosNameY") {
        namePosY = readShort(value, "VisCard->PosNameY: only number", true);
    } else if (name == "OffX") {
        offsetX = readShort(value, "VisCard->OffX: only number", true);
    } else if (name == "OffY") {
        offsetY = readShort(value, "VisCard->OffY: only number", true);
    } else if (name == "DID") {
        setDid(std::string(value));
    }
}

void VisCard::bindToInstance(Modul* instance) {
    if (!instance) {
        return;
    }
    // An empty path means the instance itself. A path that leads nowhere leaves `modul` null, and
    // bind() then stays silent about the surface, so there is only this one message.
    modul = modulPath.empty() ? instance : instance->findModulByPath(modulPath);
    if (!modul) {
        errHandler().report(modulPath, messageModulNotFound);
    }
}

// Answers null when the card has no module, the module has no surface or the search finds nothing
// under the name; callers have to test for it.
VisObj* VisCard::shownObjects() const {
    Surface* surfaces = modul ? modul->getFirstSurface() : nullptr;
    return surfaces ? surfaces->findFirstVisObj(Surface::SURFACE_CTR, surfaceName) : nullptr;
}

void VisCard::bind(Modul* instance) {
    // Tests the module that bindToInstance() stored, not the `instance` passed here.
    if (modul && !shownObjects()) {
        errHandler().sendMessage(modulPath + " " + surfaceName, getOrigin(), messageSurfaceMissing);
    }
    VisActionList::bind(instance);
}

int16_t VisCard::countObjects() {
    int16_t count = 1;
    VisObj* shown = shownObjects();
    // The flag stops the recursion when a card shows the surface it lies on. With one plain object
    // behind it, the inner pass counts 1 + 1 = 2 without going in again, and the outer one 1 + 2 +
    // 1 = 4.
    if (shown && !counting_) {
        counting_ = true;
        count = static_cast<int16_t>(count + shown->countObjects());
        counting_ = false;
    }
    if (VisObj* next = getNext()) {
        count = static_cast<int16_t>(count + next->countObjects());
    }
    return count;
}

void VisCard::emitC(CodeWriter* writer) {
    emitNext(writer);
    // The action data must be written before the card's record, which stores the reference to it.
    const int32_t actionData = emitActionData(writer);
    // Six 16-bit values stand between two links: 2 + 12 + 2 = 16 bytes with short links, 4 + 12 +
    // 4 = 20 with long ones. This is why the second offset of each field below is 2 higher than
    // the first.
    TargetRecord record(16, 20, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    const CodeWriter::FolderPosition folder = writer->folderPosition;
    // The controller gets the sum: a folder at x 100 and an offset of 20 give 120.
    record.putShort(record.at(2, 4), offsetX + folder.x);
    record.putShort(record.at(4, 6), offsetY + folder.y);
    record.putShort(record.at(6, 8), sizeX);
    record.putShort(record.at(8, 10), sizeY);
    record.putShort(record.at(10, 12), namePosX);
    record.putShort(record.at(12, 14), namePosY);
    record.putLinkWide(record.at(14, 16), actionData);
    emitRecord(writer, record, nullptr, false);
    // Below the top level only the record is written; the card takes no number and lastVisObjName
    // stays as it was.
    if (writer->getDataRefDepth() != 0) {
        return;
    }
    const int32_t block = getBinDataOffset();
    const std::string path = writer->getModulPath();
    // Saved before nameObject() puts the card's own name in its place, or the card would link to
    // itself.
    const std::string previous = writer->lastVisObjName;
    const std::string modulName = modul ? modul->getCName() : std::string();
    const int32_t number = nameObject(writer);
    // With 32-bit links a reference whose low 16 bits are 0 still names the object before.
    writer->addVisCode(
        record.getLink() != 0
            ? platform::formatC("CVisCard %s_%d = {{VTYPE_CARD, (CVisObj QL_MROM*)%s}, KSML_BIN_DATA(DVisCard, %d), "
                                "(struct S_Modul QL_MROM *)&%s, %s};\r\n",
                                path.c_str(), number, previous.c_str(), block, modulName.c_str(), surfaceName.c_str())
            : platform::formatC("CVisCard %s_%d = {{VTYPE_CARD, NULL},KSML_BIN_DATA(DVisCard, %d),\t(struct S_Modul "
                                "QL_MROM *)&%s, %s};\r\n",
                                path.c_str(), number, block, modulName.c_str(), surfaceName.c_str()));
}

// --- VisFolderEnd ----------------------------------------------------------------------------------

void VisFolderEnd::emitC(CodeWriter* writer) {
    // The rest of the chain comes first, so that the end can name the object behind it.
    emitNext(writer);
    emitBracketEnd(writer, "CVisFolderEnd", "VTYPE_FOLDEREND");
}
