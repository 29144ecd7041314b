// Runs the model import headless on a project folder and prints what it built, one view per
// switch. Used by tests, the demo and by hand; never installed.

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/SystemSettings.h"
#include "platform/Codec.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void usage() {
    std::cerr << "usage: lumeno-dump --project <folder> [--settings] [--summary]\n"
                 "  --settings  every member of the system settings as name=value\n"
                 "  --summary   the model's title, version, sections and defines in a few lines\n";
}

// Narrow texts of the model are Windows-1252; the terminal reads UTF-8.
std::string shown(std::string_view text) {
    return platform::windows1252ToUtf8(text);
}

std::string hexColour(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", colour);
    return text;
}

void printSettings(const SystemSettings& s) {
    std::vector<std::pair<const char*, std::string>> rows;
    const auto text = [&rows](const char* name, std::string_view value) { rows.emplace_back(name, shown(value)); };
    const auto number = [&rows](const char* name, long long value) { rows.emplace_back(name, std::to_string(value)); };
#define NUMBER(member) number(#member, static_cast<long long>(s.member))
#define TEXT(member) text(#member, s.member)
    TEXT(aboutBoxSurface);
    TEXT(vdmBoxSurface);
    TEXT(settingsContext);
    TEXT(defineContext);
    TEXT(title);
    TEXT(versionText);
    TEXT(typeName);
    TEXT(rootCtrID);
    TEXT(rootSecondCtrID);
    TEXT(comDllName);
    rows.emplace_back("disabledMenuItems", platform::utf16ToUtf8(s.disabledMenuItems));
    TEXT(indexTablePrefix);
    rows.emplace_back("systemTitle", platform::utf16ToUtf8(systemTitle()));
    NUMBER(acquisitionRate);
    NUMBER(modelAcquisitionRate);
    NUMBER(storeRate);
    NUMBER(modelStoreRate);
    NUMBER(eventTolerance);
    NUMBER(modelEventTolerance);
    NUMBER(tGraLimit);
    NUMBER(modelTGraLimit);
    NUMBER(tGraCompressed);
    NUMBER(modelTGraCompressed);
    NUMBER(tGraBurst);
    NUMBER(modelTGraBurst);
    NUMBER(displayRate);
    NUMBER(modelDisplayRate);
    NUMBER(parameterUpdate);
    NUMBER(modelParameterUpdate);
    NUMBER(intertaskRate);
    NUMBER(permtaskRate);
    NUMBER(stimulationRate);
    NUMBER(baudRate);
    NUMBER(comStyle);
    NUMBER(burstMode);
    NUMBER(comDllUsed);
    NUMBER(burstButtonOption);
    NUMBER(maxRecords);
    NUMBER(selectLastRecord);
    NUMBER(commaSeparator);
    NUMBER(selectionTextInCsv);
    NUMBER(sysParsExport);
    NUMBER(procsExport);
    NUMBER(floatTrendValues);
    NUMBER(binaryAlignment);
    NUMBER(pointerSize);
    NUMBER(byteOrder);
    NUMBER(typeSize);
    NUMBER(targetMask);
    NUMBER(nameLength);
    NUMBER(numSubtexts);
    NUMBER(systemTexts);
    NUMBER(unicode);
    NUMBER(embHmiRequired);
    NUMBER(emOption);
    NUMBER(eaOption);
    NUMBER(fmOption);
    NUMBER(vmOption);
    NUMBER(xmlExport);
    NUMBER(elementIndexMode);
    NUMBER(elementIndexHigh);
    NUMBER(ceOption);
    NUMBER(ioBlockSize);
    NUMBER(unOption);
    NUMBER(floatSupport);
    NUMBER(pointerTableSize);
    NUMBER(ulong4Offsets);
    NUMBER(esmOption);
    NUMBER(ukeOption);
    NUMBER(warningLevel);
    NUMBER(canOpenType);
    NUMBER(arrayBitMask);
    NUMBER(canOpenObjects);
    NUMBER(smmOption);
    NUMBER(sotOption);
    NUMBER(soiOption);
    NUMBER(ssbOption);
    NUMBER(moduleSplit);
    NUMBER(rssOption);
    NUMBER(nepOption);
    NUMBER(eaiOption);
    NUMBER(aisOption);
    NUMBER(atpOption);
    NUMBER(emaOption);
    NUMBER(ceAccess);
    NUMBER(fvsStatus);
    NUMBER(debugIds);
    NUMBER(docTextOption);
    NUMBER(indexKinds);
    NUMBER(dokuLanguage);
    NUMBER(systemLanguage);
    NUMBER(stdLanguage);
    NUMBER(compressedMode);
    NUMBER(tooltipMode);
    NUMBER(viewOption);
    NUMBER(editOption);
    NUMBER(initialZoom);
    NUMBER(tabWidth);
    NUMBER(docTableOption);
    NUMBER(calibrationLevel);
    NUMBER(linearProtocolLevel);
    NUMBER(parUploadLevel);
    NUMBER(parDownloadLevel);
    std::string levels;
    for (int16_t level : s.menuLevels) {
        levels += (levels.empty() ? "" : ",") + std::to_string(level);
    }
    rows.emplace_back("menuLevels", levels);
    NUMBER(langDecimalPoint);
    rows.emplace_back("backgroundColor", hexColour(s.backgroundColor));
    rows.emplace_back("foregroundColor", hexColour(s.foregroundColor));
    NUMBER(surfaceTransparentColor);
    NUMBER(teOption);
    NUMBER(nsOption);
    NUMBER(pnOption);
    NUMBER(sdOption);
    NUMBER(inPlaceEdit);
    NUMBER(fullScreenOnly);
    NUMBER(toolbarVisible);
    NUMBER(zaOption);
    NUMBER(aedOption);
    NUMBER(compressionLevel);
    NUMBER(dmeOption);
    NUMBER(snsOption);
    NUMBER(dtdOption);
    NUMBER(forceMode);
    NUMBER(simEquations);
    NUMBER(desCompAuto);
    NUMBER(deleteWindowStates);
#undef NUMBER
#undef TEXT
    for (const auto& [name, value] : rows) {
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

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path project;
    bool settings = false;
    bool summary = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--project" && i + 1 < argc) {
            project = argv[++i];
        } else if (arg == "--settings") {
            settings = true;
        } else if (arg == "--summary") {
            summary = true;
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

    if (FDresolveFile("modul.xml", false).empty()) {
        std::cerr << "lumeno-dump: no modul.xml in \"" << folder.string() << "\"\n";
        return 1;
    }
    // The run begins once the project folder is known: it reads the project's language files.
    PlugInRun run;
    if (const std::optional<std::string> failure = importModelXml()) {
        std::cerr << "lumeno-dump: " << shown(*failure) << '\n';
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
    FDCloseQuellanFile();
    return 0;
}
