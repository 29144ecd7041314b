#pragma once

// A folder of cards (tabs) on a controller display: the folder (model keyword FOLDER, type 28),
// its cards (CARD, type 29), each showing a controller surface of a module and carrying actions,
// and the folder's end (type 30) that the reader appends after the cards. The PC neither draws nor
// operates them; they are checked, copied into the module instances and compiled.

#include "lumeno/actionobj/VisActionList.h"
#include "lumeno/surface/VisObj.h"

#include <cstdint>
#include <string>
#include <string_view>

class VisFolder : public VisObj {
public:
    static constexpr const char* keyword = "FOLDER";

    VisFolder() = default;
    VisFolder(const VisFolder& source);

    // "DID", "PosX", "PosY" (numbers that admit the coordinate suffixes); other names are ignored.
    void setAttr(std::string_view name, std::string_view value);

    void emitC(CodeWriter* writer) override;
    VisObj* findFolder() override { return this; }
    int16_t getType() const override { return VisType::Folder; }

    int16_t posX = 0;
    int16_t posY = 0;
};

class VisCard : public VisActionList {
public:
    static constexpr const char* keyword = "CARD";

    VisCard() = default;
    // The fields and the module as they stand, the actions cloned.
    VisCard(const VisCard& source);

    // "SurfaceNr" (kept as given, blanks warned about), "Name" (the module path), "SizeX", "SizeY"
    // (plain numbers), "PosNameX", "PosNameY", "OffX", "OffY" (numbers that admit the coordinate
    // suffixes), "DID"; other names are ignored.
    void setAttr(std::string_view name, std::string_view value);

    // Takes as its module the one that the module path names from `instance` (the instance itself
    // for an empty path); reports message 1 when there is none. Nothing happens without an instance.
    void bindToInstance(Modul* instance);

    void emitC(CodeWriter* writer) override;
    void bind(Modul* modul) override;
    int16_t countObjects() override;
    int16_t getType() const override { return VisType::Card; }

    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t sizeX = 0;
    int16_t sizeY = 0;
    int16_t namePosX = 0;
    int16_t namePosY = 0;
    std::string surfaceName = "0";
    std::string modulPath;
    // Not owned; null until the card is copied into an instance, or when its module is missing.
    Modul* modul = nullptr;

private:
    // The first object of the shown surface; null when the card has no module or the surface is
    // missing or empty.
    VisObj* shownObjects() const;

    // Set while the card counts the objects of its surface: a surface that shows itself through
    // cards is counted once.
    bool counting_ = false;
};

class VisFolderEnd : public VisObj {
public:
    void emitC(CodeWriter* writer) override;
    int16_t getType() const override { return VisType::FolderEnd; }
};

// The C line "QL_CONST <className> QL_MROM <name> = {{<typeName>, <next>}};" of an object without a
// record that closes a bracket (folder or menu end): it names the object written before it when
// the writer holds a data reference for it; the object becomes the last one named.
void emitBracketEnd(CodeWriter* writer, const char* className, const char* typeName);
