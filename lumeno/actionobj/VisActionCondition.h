#pragma once

// The action condition (ACOND, type 26): a condition with a chain of actions that the controller
// runs while the condition holds. The PC only checks it and writes it for the controller; it is
// admitted on controller surfaces only.

#include "lumeno/actionobj/VisActionList.h"
#include "lumeno/actionobj/VisCond.h"

#include <string_view>

class VisActionCondition : public VisActionList {
public:
    static constexpr const char* modelKeyword = "ACOND";

    VisActionCondition() = default;
    // The condition, the context and the DID copied, the actions cloned.
    VisActionCondition(const VisActionCondition& source);

    // "VAR", "BEDING", "UPDATE", "DID"; other names are ignored.
    void setAttr(std::string_view name, std::string_view value);

    void emitC(CodeWriter* writer) override;
    void emitCTable(CodeWriter* writer) override;
    void bind(Modul* modul) override;
    void registerElementUse(Modul* modul) override;
    void check() override;
    void checkCondition() override;
    int16_t maxEditSelLength(Modul* modul) override { return largerEditLength(modul); }
    int16_t getType() const override { return VisType::ActionCondition; }
    void checkSurfaceKind(Surface* surface) override;

    ConditionData data;
};
