#pragma once

// What the code writer's final step reads of the run's module tree.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/model/ReferenceResolver.h"

class ModelCodeTree : public CodeWriterTree {
public:
    // The definitions' methods and the task functions are not generated yet: both answer nothing,
    // and the final step warns that no task calls a method.
    std::string functionDeclarations() override { return {}; }
    TaskFunctions taskFunctions() override { return {}; }
    // The whole tree is exported as one target: the root's controller id.
    std::optional<std::string> exportCtrId() override {
        const Modul* root = runModel().root.get();
        return root ? std::optional<std::string>(root->ctrId) : std::nullopt;
    }
    UserCodeModel* userCodeModel() override { return &references_; }
    uint16_t loggedProtocols() override { return elementDefState().protocolMask; }
    bool usesDefinition(std::string_view name) override {
        return Modul::treeUsesDefinition(runModel().root.get(), name);
    }
    void countForDefines(GlobalDefineInputs& counts) override {
        if (Modul* root = runModel().root.get()) {
            counts.maxObjects = root->maxCtrObjectCount();
            counts.maxBarFields = root->maxBarFieldCount();
            counts.maxMenuItems = root->maxMenuItemCount();
            counts.maxEditSelection = root->maxEditSelLength();
        }
    }

private:
    ReferenceResolver references_;
};
