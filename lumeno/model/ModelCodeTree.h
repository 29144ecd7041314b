#pragma once

// What the code writer's final step reads of the run's module tree.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ReferenceResolver.h"
#include "lumeno/model/TaskFunctionSet.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"

class ModelCodeTree : public CodeWriterTree {
public:
    // The declarations of the definitions' function groups.
    std::string functionDeclarations() override {
        std::string text;
        if (const ModulDef* definitions = modulDefList()) {
            definitions->writeFunctionDeclarations(text);
        }
        return text;
    }
    // The task functions over the definitions whose instances the module tables wrote; none were
    // written before the tables ran.
    TaskFunctions taskFunctions() override {
        ModulDef* definitions = modulDefList();
        Modul* root = runModel().root.get();
        if (!definitions || !root) {
            return {};
        }
        definitions->assignFunctionCNames();
        const SystemSettings& settings = systemSettings();
        TaskFunctionSet::Environment environment;
        environment.rtcDateAccess = accessOf(*root, settings.rtcDateElement);
        environment.rtcTimeAccess = accessOf(*root, settings.rtcTimeElement);
        environment.fvs = settings.fvsStatus != 0;
        TaskFunctionSet tasks;
        tasks.buildFrom(definitions, environment);
        return {tasks.declarations(), tasks.definitions(), tasks.taskCallMade};
    }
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
    static std::string accessOf(Modul& root, Element* element) {
        Modul* owner = element ? root.findElementOwner(element) : nullptr;
        return owner ? element->getCAccessName(owner) : std::string();
    }

    ReferenceResolver references_;
};
