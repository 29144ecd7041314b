#include "lumeno/model/TaskFunctionSet.h"

#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/SystemSettings.h"

TaskFunctionSet::TaskFunctionSet() = default;

bool TaskFunctionSet::callStaysCommented(const Modul& instance) {
    return instance.hasGlobalData() != 0 || (instance.isInIndependent() && systemSettings().ukeOption == 0);
}

void TaskFunctionSet::add(std::string_view typ) {
    if (!typ.empty()) {
        names_.emplace(typ);
    }
}

void TaskFunctionSet::buildFrom(ModulDef* definitions, const Environment& environment) {
    if (definitions) {
        definitions->collectFunctionTyps(*this);
    }
    add("INIT");
    add("PARAMUPD");
    buildAll(definitions, environment);
}

void TaskFunctionSet::buildAll(ModulDef* definitions, const Environment& environment) {
    int32_t number = 0;
    for (const std::string& name : names_) {
        buildTaskFunction(name, number, definitions, environment);
    }
}

void TaskFunctionSet::buildTaskFunction(const std::string& name, int32_t& number, ModulDef* definitions,
                                        const Environment& environment) {
    if (isNonTaskTyp(name)) {
        return;
    }
    current_ = &name;
    declarations_ += "\r\nvoid execute" + name + "(void);";
    definitions_ += "\r\nvoid execute" + name + "(void)\r\n{\r\n";
    definitions_ += "\t// Function for taskview\r\n\t#ifndef ___CTR___\r\n";
    definitions_ += "\tprotTaskBehaviour(&taskdaten[" + std::to_string(number) + "],\"" + name + "\");\r\n";
    definitions_ += "\t#endif // ___CTR___\r\n";
    if (name == "INIT") {
        definitions_ += "\t#ifdef RTC_ON\r\n";
        if (!environment.rtcDateAccess.empty()) {
            definitions_ += "\tFSysDate = &(" + environment.rtcDateAccess + ");\r\n";
        }
        if (!environment.rtcTimeAccess.empty()) {
            definitions_ += "\tFSysTime = &(" + environment.rtcTimeAccess + ");\r\n";
        }
        definitions_ += "\t#endif // RTC_ON\r\n";
    }
    ++number;
    if (definitions) {
        definitions->writeTaskCalls(*this);
    }
    if (name == "PERM" && environment.fvs) {
        definitions_ += "\t#ifdef ___FVS___\r\n\t#ifdef ENABLE_MANUAL_EDITS\r\n";
        for (int32_t i = 0; i < environment.timerRows; ++i) {
            definitions_ += "\tti_count(&tab_e_tim[" + std::to_string(i) + "]);\r\n";
        }
        definitions_ += "\t#endif // ENABLE_MANUAL_EDITS\r\n\t#endif // ___FVS___\r\n";
    }
    definitions_ += "}\r\n";
    current_ = nullptr;
}
