#pragma once

// What the code writer's final step reads of the run's module tree.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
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
        Modul* start = exportStart();
        if (!definitions || !start) {
            return {};
        }
        definitions->assignFunctionCNames();
        const SystemSettings& settings = systemSettings();
        // The clock's elements only where the exported tree holds them.
        TaskFunctionSet::Environment environment;
        environment.rtcDateAccess = accessOf(*start, settings.rtcDateElement);
        environment.rtcTimeAccess = accessOf(*start, settings.rtcTimeElement);
        environment.fvs = settings.fvsStatus != 0;
        // The final step asks once the export has filled the writer's timer table; a view that
        // exports nothing has none.
        if (writer) {
            environment.timerRows = writer->ioTables()[IoTables::tim].count;
        }
        TaskFunctionSet tasks;
        tasks.buildFrom(definitions, environment);
        tasks.reportUnknownTasks(*start);
        const ModulDef* definition = start->getDefinition();
        std::vector<std::string> names;
        for (const std::string& name : tasks.names()) {
            if (!isNonTaskTyp(name)) {
                names.push_back(name);
            }
        }
        return {tasks.declarations(), tasks.definitions(), tasks.taskCallMade,
                definition ? definition->getContext() : std::string(), std::move(names)};
    }
    // The controller id of the module the export starts from.
    std::optional<std::string> exportCtrId() override {
        const Modul* start = exportStart();
        return start ? std::optional<std::string>(start->ctrId) : std::nullopt;
    }
    UserCodeModel* userCodeModel() override { return &references_; }
    uint16_t loggedProtocols() override { return elementDefState().protocolMask; }
    bool usesDefinition(std::string_view name) override {
        return Modul::treeUsesDefinition(runModel().root.get(), name);
    }
    // The embedded HMI's largest needs over the controller surfaces of the exported tree.
    void countForDefines(GlobalDefineInputs& counts) override {
        if (Modul* start = exportStart()) {
            counts.maxObjects = start->maxCtrObjectCount();
            counts.maxBarFields = start->maxBarFieldCount();
            counts.maxMenuItems = start->maxMenuItemCount();
            counts.maxEditSelection = start->maxEditSelLength();
        }
    }

    // The module the export starts from: a controller target, or the root when none is set.
    Modul* target = nullptr;
    // The writer whose files the tree is written into; none for a view that writes nothing.
    CodeWriter* writer = nullptr;

private:
    Modul* exportStart() const { return target ? target : runModel().root.get(); }

    static std::string accessOf(Modul& root, Element* element) {
        Modul* owner = element ? root.findElementOwner(element) : nullptr;
        return owner ? element->getCAccessName(owner) : std::string();
    }

    ReferenceResolver references_;
};
