// Runs the model import headless on a project folder and prints what it built, one view per
// switch. Used by tests, the demo and by hand; never installed.

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/SettingLists.h"
#include "lumeno/import/SystemSettings.h"
#include "platform/Codec.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace {

void usage() {
    std::cerr << "usage: lumeno-dump --project <folder> [--settings] [--summary] [--devices]\n"
                 "  --settings  every member of the system settings as name=value\n"
                 "  --summary   the model's title, version, sections and defines in a few lines\n"
                 "  --devices   the energy groups and profiles\n";
}

// Narrow texts of the model are Windows-1252; the terminal reads UTF-8.
std::string shown(std::string_view text) {
    return platform::windows1252ToUtf8(text);
}

void printSettings(const SystemSettings& s) {
    for (const auto& [name, value] : settingsView(s)) {
        std::cout << name << '=' << value << '\n';
    }
}

void printSummary(const std::filesystem::path& project, const ImportXml& importer, const SystemSettings& s) {
    std::cout << "project:  " << project.string() << '\n';
    std::cout << "title:    " << shown(s.title) << '\n';
    std::cout << "version:  " << shown(s.versionText) << '\n';
    std::string read;
    std::string passedOver;
    for (const auto& visit : importer.sectionVisits()) {
        std::string& list = visit.read ? read : passedOver;
        list += (list.empty() ? "" : " ") + visit.tag;
    }
    std::cout << "read:     " << (read.empty() ? "-" : read) << '\n';
    std::cout << "not yet:  " << (passedOver.empty() ? "-" : passedOver) << '\n';
    std::cout << "defines:  " << defineList().size() << '\n';
    std::cout << "rates:    acquisition " << s.acquisitionRate << " ms, store " << s.storeRate << " ms, display "
              << s.displayRate << " ms\n";
}

// One line per group, then one per profile with the group it found ("-" for none), by name.
void printEnergyProfiles(const SystemSettings& s) {
    for (const auto& [name, group] : s.energyGroups) {
        std::cout << "EGROUP " << shown(name) << '\n';
    }
    for (const auto& [name, profile] : s.energyProfiles) {
        const std::string group = profile.getEGroupRef() ? shown(profile.getEGroupName()) : "-";
        std::cout << "EPROFILE " << shown(name) << " group=" << group << '\n';
    }
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path project;
    bool settings = false;
    bool summary = false;
    bool devices = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--project" && i + 1 < argc) {
            project = argv[++i];
        } else if (arg == "--settings") {
            settings = true;
        } else if (arg == "--summary") {
            summary = true;
        } else if (arg == "--devices") {
            devices = true;
        } else {
            usage();
            return 2;
        }
    }
    if (project.empty()) {
        usage();
        return 2;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(project, error);
    if (error || !std::filesystem::is_directory(folder)) {
        std::cerr << "lumeno-dump: no project folder \"" << project.string() << "\"\n";
        return 2;
    }
    FDsetProjectFolder(folder);

    // The run begins once the project folder is known: it reads the project's language files.
    PlugInRun run;
    // The import goes on without a model file, as the plug-in's does, and logs what is missing;
    // the driver has nothing to show then.
    const bool modelFileThere = !FDresolveFile("modul.xml", false).empty();
    if (const std::optional<std::string> failure = importModelXml()) {
        std::cerr << "lumeno-dump: " << shown(*failure) << '\n';
        return 1;
    }
    if (!modelFileThere) {
        std::cerr << "lumeno-dump: no modul.xml in \"" << folder.string() << "\"\n";
        return 1;
    }
    // As the run does right after the model: the project's rates count over the model's.
    systemSettings().readRates();
    if (summary) {
        printSummary(folder, *modelImporter(), systemSettings());
    }
    if (settings) {
        printSettings(systemSettings());
    }
    if (devices) {
        printEnergyProfiles(systemSettings());
    }
    FDCloseQuellanFile();
    return 0;
}
