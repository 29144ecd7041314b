/*
 * Builds the C source text of the controller's task functions as two growing strings, one of
 * declarations and one of definitions. Names have to be collected before building starts, because
 * their order in the set decides each function's number. While one function is built, current_
 * points to its name and the definitions receive this object, so that call lines can be matched
 * with isCurrentName and added through callText. The same set of names later serves to check the
 * PTL lists of a module tree.
 */
#include "lumeno/model/TaskFunctionSet.h"

#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"

#include <vector>

TaskFunctionSet::TaskFunctionSet() = default;

bool TaskFunctionSet::callStaysCommented(const Modul& instance) {
    return instance.hasGlobalData() != 0 || (instance.isInIndependent() && systemSettings().ukeOption == 0);
}

// The set drops duplicates, so a name that several definitions supply still gives one function.
void TaskFunctionSet::add(std::string_view typ) {
    if (!typ.empty()) {
        names_.emplace(typ);
    }
}

// Null `definitions` is allowed: the names already in the set and the two added here still get
// their functions, but without calls.
void TaskFunctionSet::buildFrom(ModulDef* definitions, const Environment& environment) {
    if (definitions) {
        definitions->collectFunctionTyps(*this);
    }
    add("INIT");
    add("PARAMUPD");
    buildAll(definitions, environment);
}

// The number is passed on by reference and moves only for names that are built: with A, B and C
// where B is no task, A gets 0 and C gets 1. Both texts are only appended to, so a second run
// would add every function again.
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
        // An empty access text leaves its assignment out, since "&()" would not be valid C.
        if (!environment.rtcDateAccess.empty()) {
            definitions_ += "\tFSysDate = &(" + environment.rtcDateAccess + ");\r\n";
        }
        if (!environment.rtcTimeAccess.empty()) {
            definitions_ += "\tFSysTime = &(" + environment.rtcTimeAccess + ");\r\n";
        }
        definitions_ += "\t#endif // RTC_ON\r\n";
    }
    ++number;
    // The calls go straight into definitions_, so this must stay between the opening and closing
    // brace and while current_ is set.
    if (definitions) {
        definitions->writeTaskCalls(*this);
    }
    if (name == "PERM" && environment.fvs) {
        definitions_ += "\t#ifdef ___FVS___\r\n\t#ifdef ENABLE_MANUAL_EDITS\r\n";
        // With timerRows 3 this writes the rows 0 to 2; with 0 only the empty guards remain.
        for (int32_t i = 0; i < environment.timerRows; ++i) {
            definitions_ += "\tti_count(&tab_e_tim[" + std::to_string(i) + "]);\r\n";
        }
        definitions_ += "\t#endif // ENABLE_MANUAL_EDITS\r\n\t#endif // ___FVS___\r\n";
    }
    definitions_ += "}\r\n";
    current_ = nullptr;
}

void TaskFunctionSet::reportUnknownTasks(Modul& start) const {
    std::string tasks;
    for (const std::string& name : names_) {
        if (!isNonTaskTyp(name)) {
            tasks += (tasks.empty() ? "" : ", ") + name;
        }
    }
    const auto isTask = [this](const std::string& entry) { return names_.count(entry) != 0 && !isNonTaskTyp(entry); };
    // The modules still to visit; the start's siblings are not part of its tree.
    std::vector<Modul*> pending{&start};
    while (!pending.empty()) {
        Modul* m = pending.back();
        pending.pop_back();
        // The sub-modules go on in their order, the first one next.
        const std::size_t end = pending.size();
        // Each child is inserted at the same position and pushes its earlier siblings back: A, B,
        // C end up as C, B, A, and A is popped next.
        for (Modul* child = m->getFirstChild(); child; child = child->getNext()) {
            pending.insert(pending.begin() + static_cast<std::ptrdiff_t>(end), child);
        }
        // An empty ptlContext marks a list taken from an outer module, skipped here so that it is
        // not reported again. The children are already pending by now.
        if (m->ptlContext.empty() && m != &start) {
            continue;
        }
        for (const std::string& entry : m->ptlEntries) {
            if (isTask(entry)) {
                continue;
            }
            errHandler().send(ErrHandler::Severity::Warning,
                              "Module " + m->getFullNameNarrow(5) + ": PTL names the task \"" + entry +
                                  "\", which the controller does not have (its tasks: " + tasks + ")",
                              m->ptlContext.empty() ? m->entryContext : m->ptlContext);
        }
    }
}
