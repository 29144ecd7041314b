#pragma once

// A cursor-position setter (model keyword SETPOS, type 32) of controller surfaces.

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisSetPos : public VisObj {
public:
    VisSetPos() = default;
    VisSetPos(const VisSetPos& source);

    // "DID" (kept here, not in the base), "PosX", "PosY" (coordinates).
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    int16_t getType() const override { return VisType::SetPos; }

    std::string debugId;
    int32_t posX = 0;
    int32_t posY = 0;
};
