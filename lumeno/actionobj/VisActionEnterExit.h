#pragma once

// The surface objects whose actions run without a click: the enter object (AENTER, type 23) runs
// its actions when a view of its surface opens, the exit object (AEXIT, type 35) when it closes,
// the permanent object (APERM, type 38) at every update of an open view. None is drawn or clicked;
// the controller gets their records. Enter and exit are action icons that show no picture.

#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/actionobj/VisActionList.h"

#include <string_view>

class VisActionEnter : public VisActionIcon {
public:
    static constexpr const char* modelKeyword = "AENTER";

    VisActionEnter() = default;
    VisActionEnter(const VisActionEnter& source);

    // Runs the actions and ends the search for enter actions.
    int runEnterActions(Modul* modul) override;
    void bind(Modul* modul) override;
    void emitC(CodeWriter* writer) override;
    // Keeps the surface and hands it to the chain alone.
    void checkSurfaceKind(Surface* surface) override;
    int16_t getType() const override { return VisType::ActionEnter; }

    // The surface the object lies on; null until the surface check.
    Surface* surface = nullptr;
};

class VisActionExit : public VisActionIcon {
public:
    static constexpr const char* modelKeyword = "AEXIT";

    VisActionExit() = default;
    VisActionExit(const VisActionExit& source);

    void runExitActions(Modul* modul) override;
    void emitC(CodeWriter* writer) override;
    int16_t getType() const override { return VisType::ActionExit; }
};

class VisActionPerm : public VisActionList {
public:
    static constexpr const char* modelKeyword = "APERM";

    VisActionPerm() = default;
    VisActionPerm(const VisActionPerm& source) = default;

    // "DID" only.
    void setAttr(std::string_view name, std::string_view value);

    // Runs the actions for the module of the view being updated; nothing while no view is.
    void update(const DrawContext& ctx) override;
    void emitC(CodeWriter* writer) override;
    void check() override;
    int16_t getType() const override { return VisType::ActionPerm; }
};
