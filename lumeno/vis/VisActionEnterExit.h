#pragma once

// The surface objects whose actions run without a click: the enter object (AENTER, type 23) runs
// its actions when a view of its surface opens, the exit object (AEXIT, type 35) when it closes,
// the permanent object (APERM, type 38) at every update of an open view. None is drawn or clicked;
// the controller gets their records.

#include "lumeno/behaviour/Action.h"
#include "lumeno/vis/TargetRecord.h"
#include "lumeno/vis/VisObj.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Holds the model keyword and the object's DID as the error context while an object is copied.
class CopyContext {
public:
    CopyContext(std::string_view keyword, std::string_view did);
    ~CopyContext();
    CopyContext(const CopyContext&) = delete;
    CopyContext& operator=(const CopyContext&) = delete;
};

// What every object that carries an action chain does with it: the chain is checked at binding,
// marks and registers the elements it uses, learns its surface, and goes with the object.
class VisActionList : public VisObj {
public:
    VisActionList() = default;
    // The chain cloned.
    VisActionList(const VisActionList& source);

    void emitCTable(CodeWriter* writer) override;
    void bind(Modul* modul) override;
    void registerElementUse(Modul* modul) override;
    void checkSurfaceKind(Surface* surface) override;

    std::unique_ptr<Action> actions;

protected:
    // Lets the rest of the chain emit, then the actions; a record linked to the next object, with
    // the chain's reference after the link.
    TargetRecord beginRecord(CodeWriter* writer, std::size_t shortSize, std::size_t longSize);
    // The larger of the chain's edit buffer and the rest of the surface's.
    int16_t largerEditLength(int modul);
    // The record with the index of the text in the documentation text table in place of the
    // target's, in the PC's byte order.
    void emitWithDocText(CodeWriter* writer, TargetRecord& record, const CLines& lines, std::size_t textIndexAt,
                         int32_t docIndex);
};

// What the enter and exit objects share with the action icons: the icon's attributes, its record
// and its checks. The record's picture fields stay 0: these objects show no picture.
class VisActionCarrier : public VisActionList {
public:
    static constexpr std::size_t maxTextLength = 149;

    VisActionCarrier() = default;
    VisActionCarrier(const VisActionCarrier& source);

    // "text", "DescTxt", "REM", "posx", "posy" (coordinates), "key" (a key name or code), "DID";
    // other names are ignored.
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void check() override;
    int16_t maxEditSelLength(int modul) override { return largerEditLength(modul); }
    platform::Rect getRect() override;
    int isOperable() override { return 0; }
    int isClickable() override { return 0; }

    int32_t posX = 0;
    int32_t posY = 0;
    std::string text;
    std::string descText;
    std::string remark;
    int32_t key = 0;

protected:
    // The 18-byte record (32 with long links) with minus posY, and its C line.
    void emitCarrier(CodeWriter* writer, const CLines& lines);
};

class VisActionEnter : public VisActionCarrier {
public:
    VisActionEnter() = default;
    VisActionEnter(const VisActionEnter& source);

    int runEnterActions(Modul* modul) override;
    void bind(Modul* modul) override;
    void emitC(CodeWriter* writer) override;
    void checkSurfaceKind(Surface* surface) override;
    int16_t getType() const override { return VisType::ActionEnter; }

    static constexpr const char* keyword = "AENTER";

    // The surface the object lies on; null until the surface check.
    Surface* surface = nullptr;
};

class VisActionExit : public VisActionCarrier {
public:
    VisActionExit() = default;
    VisActionExit(const VisActionExit& source);

    void runExitActions(Modul* modul) override;
    void emitC(CodeWriter* writer) override;
    int16_t getType() const override { return VisType::ActionExit; }

    static constexpr const char* keyword = "AEXIT";
};

class VisActionPerm : public VisActionList {
public:
    VisActionPerm() = default;
    VisActionPerm(const VisActionPerm& source);

    // "DID" only.
    void setAttr(std::string_view name, std::string_view value);

    // Runs the actions for the module of the view being updated; nothing while no view is.
    void update(platform::Dc& dc) override;
    void emitC(CodeWriter* writer) override;
    void check() override;
    int16_t getType() const override { return VisType::ActionPerm; }

    static constexpr const char* keyword = "APERM";
};
