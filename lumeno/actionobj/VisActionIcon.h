#pragma once

// An action icon (type 17): a list of actions that runs when the user clicks the icon's picture
// (model keyword AICON) or presses its key (AICON, AKEY, and AKEYGLOBAL, which works on every
// surface of the controller). Only an AICON is drawn, decoded and clicked. The enter and exit
// objects are icons too, reached neither by click nor by key.

#include "lumeno/actionobj/VisActionList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class VisPict;

class VisActionIcon : public VisActionList {
public:
    // The longest `text` the object keeps.
    static constexpr std::size_t maxTextLength = 149;

    VisActionIcon() = default;
    // Also hands the global key table's entry of `source` over to the copy.
    VisActionIcon(const VisActionIcon& source);

    // "text" (also the picture of that name), "pressed", "released" (pictures by name), "DescTxt",
    // "REM", "posx", "posy" (coordinates; the "s" form only with `controllerForm`), "key" (a key
    // name) and "DID"; other names are ignored. Answers 0.
    int setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void setKeyword(std::string_view word) { keyword = word; }
    bool isIcon() const { return keyword == "AICON"; }
    Action* getActions() const { return actions.get(); }
    void setActions(std::unique_ptr<Action> chain) { actions = std::move(chain); }

    // Runs the actions with the module of the view that shows the icon.
    void runActions(Modul* modul);

    void markUsed() override;
    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    void check() override;
    int16_t maxEditSelLength(Modul* modul) override { return largerEditLength(modul); }
    int16_t getType() const override { return VisType::ActionIcon; }
    platform::Rect getRect(const ViewState& view) override;
    int isOperable() override { return isIcon() ? 1 : 0; }
    int isClickable() override { return isIcon() ? 1 : 0; }
    void checkSurfaceKind(Surface* surface) override;
    void onKeyDown(const DrawContext& ctx, Modul* modul, int16_t virtualKey, std::string_view surface) override;

    VisPict* picture = nullptr;
    VisPict* pressedPicture = nullptr;
    VisPict* releasedPicture = nullptr;
    int32_t posX = 0;
    int32_t posY = 0;
    std::string text;
    std::string descText;
    // The file or the mail address of the user functions that open one.
    std::string remark;
    // "&<module path>_<number>", set when the record is written.
    std::string cName;
    int32_t key = 0;
    std::string keyword;

protected:
    // The copy that the enter and exit objects make: text, positions, key, the cloned chain,
    // origin and DID; neither pictures, description, remark nor keyword, and no global key entry.
    struct PlacementOnly {};
    VisActionIcon(const VisActionIcon& source, PlacementOnly);

    // What a record of the icon's form holds besides the chain, the position x and the key.
    struct RecordFields {
        int32_t posY;
        // The text key whose index the record names.
        std::u16string text;
        // Without, the three picture fields hold 0.
        bool pictures;
    };
    // The record (18 bytes, 32 with long links) and the C line; the chain and the pictures are
    // written on levels of their own first.
    void emitIconRecord(CodeWriter* writer, const CLines& lines, const RecordFields& fields);
};

// The target reference of a picture that the record names, written on a level of its own; -1
// without a picture.
int32_t pictureRecordReference(CodeWriter* writer, VisPict* picture);
// Reports a coordinate that the 16-bit record field cannot hold under the object's place.
void checkRecordCoordinate(int32_t value, std::string_view what, const std::string& origin);
