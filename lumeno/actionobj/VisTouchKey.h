#pragma once

// A touch area of the controller's display (model keyword TOUCHKEY, type 27) with its pictures and
// key. The PC neither draws nor operates it: it exists for its target record.

#include "lumeno/surface/VisObj.h"

#include <cstdint>
#include <string>
#include <string_view>

class VisPict;

class VisTouchKey : public VisObj {
public:
    VisTouchKey() = default;
    VisTouchKey(const VisTouchKey& source);

    // "pictid", "pressed", "released" (pictures by name), "posx", "posy" (coordinates; the "s" form
    // only with `controllerForm`), "DescTxt", "key" (a key name) and "DID"; other names are ignored.
    // Answers 0.
    int setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void markUsed() override;
    void emitC(CodeWriter* writer) override;
    void check() override;
    int16_t getType() const override { return VisType::TouchKey; }
    void checkSurfaceKind(Surface* surface) override;

    VisPict* picture = nullptr;
    VisPict* pressedPicture = nullptr;
    VisPict* releasedPicture = nullptr;
    int32_t posX = 0;
    int32_t posY = 0;
    std::string descText;
    int16_t key = 0;
};
