#pragma once

// The task functions of the controller program: one "execute<TYP>" per processing type that names
// a task, calling the functions of that TYP of every generated module instance. The module source
// writer collects the names from the definitions, builds every function and writes the two texts
// into its files; the texts stay here until then.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class Modul;
class ModulDef;

class TaskFunctionSet {
public:
    // What the task functions need from the export beyond the definitions.
    struct Environment {
        // The C access texts of the project's RTC date and time elements; empty when it has none.
        std::string rtcDateAccess;
        std::string rtcTimeAccess;
        // The analysis option (FVS) and the rows of the code writer's timer table.
        bool fvs = false;
        int32_t timerRows = 0;
    };

    TaskFunctionSet();

    // Enters a non-empty name.
    void add(std::string_view typ);
    const std::set<std::string>& names() const { return names_; }
    // Whether `typ` is the name of the task function being built.
    bool isCurrentName(std::string_view typ) const { return current_ != nullptr && *current_ == typ; }

    // What the module source writer does: the TYP texts of the definitions from `definitions` on
    // that have a written instance, "INIT" and "PARAMUPD", then every task function built.
    void buildFrom(ModulDef* definitions, const Environment& environment);
    // Builds the function of every name in byte order, numbered from 0; names that name no task
    // build nothing and take no number. The calls come from `definitions` on.
    void buildAll(ModulDef* definitions, const Environment& environment);
    // Builds the function of `name` as number `number`, which then counts on.
    void buildTaskFunction(const std::string& name, int32_t& number, ModulDef* definitions,
                           const Environment& environment);

    const std::string& declarations() const { return declarations_; }
    const std::string& definitions() const { return definitions_; }
    // The text that the call lines of the task being built go to.
    std::string& callText() { return definitions_; }

    // Reports, as a warning at the place where the model gives it, every PTL list in the tree of
    // `start` that names a task this set has not built: the module's functions of that list would
    // never be called. A list a module takes from its outer module is reported where it was given,
    // or at the export's start when it was given outside the exported tree.
    void reportUnknownTasks(Modul& start) const;

    // Whether the calls of `instance` stay in the source commented out: its data lie in a global
    // structure, or it lies in an independent module that the export leaves to its own controller.
    static bool callStaysCommented(const Modul& instance);

    // Set by a call line that is not commented out; the end of the controller export reads it.
    bool taskCallMade = false;

private:
    std::string definitions_ = "\r\n";
    std::string declarations_ = "\r\n";
    std::set<std::string> names_;
    const std::string* current_ = nullptr;
};
