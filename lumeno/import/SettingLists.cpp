#include "lumeno/import/SettingLists.h"

#include "interfaces/PlugInMessages.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/import/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/Version.h"
#include "pagora/ModelSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// A key with its "=", and what its entry does given the rest after the key's letters.
struct SettingKey {
    std::string_view key;
    std::function<void(std::string_view rest)> apply;
};

void parseList(std::string_view list, const std::vector<SettingKey>& keys) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        std::string_view entry = list.substr(start, end - start);
        start = end + 1;
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) {
            entry.remove_prefix(1);
        }
        if (entry.empty()) {
            continue;
        }
        for (const SettingKey& key : keys) {
            if (entry.starts_with(key.key)) {
                // The rest keeps the "=", which getSettingText passes over.
                key.apply(entry.substr(key.key.size() - 1));
                break;
            }
        }
    }
}

// The rest after the key and its "=", blanks and all.
std::string verbatim(std::string_view rest) {
    return std::string(rest.substr(1));
}

uint8_t flag(std::string_view rest) {
    return getSettingInt(rest) != 0 ? 1 : 0;
}

void addSettingDefine(const char* name, std::string data, std::string comment, bool mark) {
    addDefine(Define(name, std::move(data), std::move(comment), mark));
}

// The element-index define is made once, however many settings ask for it.
void addElementIndexDefine(const SystemSettings& settings) {
    if (!Define::find("USE_QLI_INDEX")) {
        addSettingDefine("USE_QLI_INDEX", "1", settings.defineContext, true);
    }
}

bool hasSurroundingBlanks(const std::string& text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

void takeSurfaceName(std::string& member, std::string_view rest) {
    member = verbatim(rest);
    if (hasSurroundingBlanks(member)) {
        piErrorHSendMessage(member, errHandler().getContextPath(), 169, ErrHandler::Warning);
    }
}

void applyStandardLanguage(SystemSettings& settings, std::string_view rest) {
    const std::string text = getSettingText(rest);
    const std::string_view code = std::string_view(text).substr(0, 2);
    const std::optional<int16_t> number = findLanguageNumber(code);
    if (!number) {
        return;
    }
    settings.stdLanguage = *number;
    LanguageSettings* languages = languageSettings();
    if (languages && !languages->isLanguageFixed()) {
        languages->setVisLanguageByCode(code);
        languages->fixLanguage();
    }
}

// The controller and visualisation languages and the text layout live in the language settings;
// without that object their keys change nothing.
void applyLanguageSetting(std::string_view key, std::string_view rest) {
    if (LanguageSettings* languages = languageSettings()) {
        languages->applySetting(key, getSettingText(rest));
    }
}

void setTargetAlignment(int16_t alignment) {
    if (LanguageSettings* languages = languageSettings()) {
        languages->setAlignment(alignment);
    }
}

struct MenuGroup {
    char letter;
    int items;
    int firstEntry; // 1-based
};

constexpr MenuGroup menuGroups[] = {{'F', 9, 1},  {'V', 4, 10}, {'C', 8, 14}, {'S', 4, 22},
                                    {'W', 2, 26}, {'A', 3, 28}, {'?', 2, 31}};

} // namespace

std::string getSettingText(std::string_view rest) {
    const std::size_t first = rest.find_first_not_of(" =");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t comma = rest.find(',', first);
    return std::string(rest.substr(first, comma == std::string_view::npos ? std::string_view::npos : comma - first));
}

int getSettingInt(std::string_view rest) {
    return platform::atoiC(getSettingText(rest));
}

unsigned int getSettingHex(std::string_view rest) {
    unsigned int value = 0;
    std::sscanf(getSettingText(rest).c_str(), "%x", &value);
    return value;
}

int applySystemDef(SystemSettings& s, std::string name, std::string value) {
    const auto number = [&value] { return platform::atoiC(value); };
    if (name == "XA") {
    } else if (name == "WK") {
        s.viewOption = static_cast<uint8_t>(number());
    } else if (name == "ES") {
        s.editOption = static_cast<uint8_t>(number());
    } else if (name == "ZX") {
        s.initialZoom = static_cast<int16_t>(number());
    } else if (name == "PR") {
    } else if (name == "SYSLANG") {
        s.systemLanguage = static_cast<int16_t>(number());
        errHandler().setSystemLanguage(s.systemLanguage);
    } else if (name == "LANG") {
        if (!value.empty()) {
            int16_t language = s.getDokuLanguage();
            LanguageList::codeToNumber(value, language);
            s.setDokuLanguage(language);
        }
    } else if (name == "TAB") {
        s.tabWidth = static_cast<int16_t>(number());
    } else if (name == "Debug") {
        s.debugIds = number() != 0 ? 1 : 0;
    } else if (name == "VERSION") {
        s.setVersionText(value);
        AddVersion(s.versionText.c_str(), compilerVersion);
        const double version = platform::atofC(value);
        if (version < 1.0) {
            errHandler().report("Version", 19);
        }
        addSettingDefine("VERS_SOFT", platform::formatC("%.0f", version), s.defineContext, false);
    } else if (name == "SysCode") {
        static constexpr const char* options[] = {"KALI_ON",  "DIAG_ON",     "EEPROM_ON", "RTC_ON",
                                                  "TOUCH_ON", "FOLDER_ON",   "DISP_TXT",  "DISP_GRA",
                                                  "BURST_ON", "___DEBUG___", "WHEEL_ON"};
        for (const char* option : options) {
            if (value.find(option) != std::string::npos) {
                addSettingDefine(option, "1", s.settingsContext, true);
            }
        }
    } else if (name == "TITLE") {
        s.title = value;
        AddMainTitle(s.title.c_str());
    } else if (name == "Acq") {
        parseAcq(s, value);
    } else if (name == "Ctr") {
        parseCtr(s, value);
    } else if (name == "Desk") {
        parseDesk(s, value);
    } else if (name == "BKCOL") {
        s.backgroundColor = getSettingHex(value);
    } else if (name == "FGCOL") {
        s.foregroundColor = getSettingHex(value);
    }
    return 0;
}

void parseAcq(SystemSettings& s, std::string_view list) {
    // A rate is a setting of the model as a whole: its reports name the settings element, wherever
    // the list stands.
    ErrHandler& handler = errHandler();
    const auto int16 = [](std::string_view rest) { return static_cast<int16_t>(getSettingInt(rest)); };
    parseList(list, {
                        {"AR=",
                         [&](std::string_view r) {
                             s.acquisitionRate = getSettingInt(r);
                             if (s.acquisitionRate < 10) {
                                 s.acquisitionRate = 1000;
                                 handler.sendMessage("AcquisitionRate", s.settingsContext, 130);
                             }
                             s.modelAcquisitionRate = s.acquisitionRate;
                         }},
                        {"SR=",
                         [&](std::string_view r) {
                             s.storeRate = getSettingInt(r);
                             if (s.storeRate < 10) {
                                 s.storeRate = 1000;
                                 handler.sendMessage("StoreRate", s.settingsContext, 131);
                             }
                             s.modelStoreRate = s.storeRate;
                         }},
                        {"ET=",
                         [&](std::string_view r) {
                             s.eventTolerance = getSettingInt(r);
                             if (s.eventTolerance < 10) {
                                 s.eventTolerance = 5000;
                                 handler.sendMessage("EventToleranz", s.settingsContext, 132);
                             }
                             s.modelEventTolerance = s.eventTolerance;
                         }},
                        {"TG=",
                         [&](std::string_view r) {
                             s.tGraLimit = getSettingInt(r);
                             if (s.tGraLimit < 10) {
                                 s.tGraLimit = 20;
                             }
                             s.modelTGraLimit = s.tGraLimit;
                         }},
                        {"CG=",
                         [&](std::string_view r) {
                             s.tGraCompressed = getSettingInt(r);
                             if (s.tGraCompressed < 10) {
                                 s.tGraCompressed = 20;
                             }
                             s.modelTGraCompressed = s.tGraCompressed;
                         }},
                        {"BG=",
                         [&](std::string_view r) {
                             s.tGraBurst = getSettingInt(r);
                             if (s.tGraBurst < 10) {
                                 s.tGraBurst = 20;
                             }
                             s.modelTGraBurst = s.tGraBurst;
                         }},
                        {"BR=", [&](std::string_view r) { s.baudRate = getSettingInt(r); }},
                        {"CS=", [&](std::string_view r) { s.comStyle = int16(r); }},
                        {"CD=", [&](std::string_view r) { s.comDllName = getSettingText(r); }},
                        {"BM=", [&](std::string_view r) { s.burstMode = int16(r); }},
                        {"IR=",
                         [&](std::string_view r) {
                             s.intertaskRate = int16(r);
                             if (s.intertaskRate < 1 || s.intertaskRate > 1000) {
                                 s.intertaskRate = 100;
                                 handler.sendMessage("IntertaskRate", s.settingsContext, 82);
                             }
                         }},
                        {"PR=",
                         [&](std::string_view r) {
                             s.permtaskRate = int16(r);
                             if (s.permtaskRate < 1 || s.permtaskRate > 1000) {
                                 s.permtaskRate = 10;
                                 handler.sendMessage("PermtaskRate", s.settingsContext, 82);
                             }
                         }},
                        {"ST=",
                         [&](std::string_view r) {
                             s.stimulationRate = int16(r);
                             if (s.stimulationRate < 10 || s.stimulationRate > 1000) {
                                 s.stimulationRate = 100;
                                 handler.sendMessage("StimulationstimerRate", s.settingsContext, 82);
                             }
                         }},
                        {"DR=",
                         [&](std::string_view r) {
                             s.displayRate = int16(r);
                             if (s.displayRate < 20) {
                                 s.displayRate = 100;
                             }
                             s.modelDisplayRate = s.displayRate;
                         }},
                        {"PU=",
                         [&](std::string_view r) {
                             s.parameterUpdate = int16(r);
                             if (s.parameterUpdate < 1) {
                                 s.parameterUpdate = 2;
                                 handler.sendMessage("PermtaskRate", s.settingsContext, 116);
                             }
                             s.modelParameterUpdate = s.parameterUpdate;
                         }},
                    });
}

void parseCtr(SystemSettings& s, std::string_view list) {
    ErrHandler& handler = errHandler();
    const auto int16 = [](std::string_view rest) { return static_cast<int16_t>(getSettingInt(rest)); };
    parseList(
        list,
        {
            {"LC=", [](std::string_view r) { applyLanguageSetting("LC", r); }},
            {"LV=", [](std::string_view r) { applyLanguageSetting("LV", r); }},
            {"HT=", [](std::string_view r) { applyLanguageSetting("HT", r); }},
            {"SM=", [](std::string_view r) { applyLanguageSetting("SM", r); }},
            {"MF=", [&](std::string_view r) { s.byteOrder = getSettingInt(r) == 1 ? 2 : 1; }},
            {"NM=",
             [&](std::string_view r) {
                 s.typeName = getSettingText(r);
                 if (s.typeName.find("long") != std::string::npos || s.typeName.find("float") != std::string::npos) {
                     s.typeSize = 4;
                 }
             }},
            {"BL=", [&](std::string_view r) { s.ioBlockSize = int16(r); }},
            {"BA=", [&](std::string_view r) { s.binaryAlignment = int16(r); }},
            {"NS=",
             [&](std::string_view r) {
                 s.numSubtexts = int16(r);
                 if (s.numSubtexts > 0) {
                     addSettingDefine("SUBTEXT_ON", "1", s.settingsContext, true);
                 }
             }},
            {"NL=", [&](std::string_view r) { s.nameLength = int16(r); }},
            {"VM=", [&](std::string_view r) { s.vmOption = int16(r); }},
            {"EM=", [&](std::string_view r) { s.emOption = int16(r); }},
            {"EH=",
             [&](std::string_view r) {
                 s.embHmiRequired = int16(r);
                 setEHMI(s.embHmiRequired);
             }},
            {"FM=", [&](std::string_view r) { s.fmOption = int16(r); }},
            {"EA=", [&](std::string_view r) { s.eaOption = int16(r); }},
            {"GX=", [&](std::string_view r) { s.xmlExport = int16(r); }},
            {"UC=",
             [&](std::string_view r) {
                 s.unicode = int16(r);
                 setUnicode(s.unicode);
             }},
            {"SL=", [&](std::string_view r) { applyStandardLanguage(s, r); }},
            {"UN=", [&](std::string_view r) { s.unOption = int16(r); }},
            {"ST=",
             [&](std::string_view r) {
                 s.systemTexts = int16(r);
                 if (s.systemTexts == 0) {
                     addSettingDefine("NO_SYSTXT", "1", s.settingsContext, true);
                 }
             }},
            {"CE=", [&](std::string_view r) { s.ceOption = int16(r); }},
            {"BF=",
             [&](std::string_view r) {
                 addSettingDefine("BLINK_FREQ", getSettingText(r) + "   // in 100 ms", s.defineContext, false);
             }},
            {"BT=",
             [&](std::string_view r) { addSettingDefine("BLINK_TYPE", getSettingText(r), s.defineContext, false); }},
            {"FP=", [&](std::string_view r) { s.floatSupport = int16(r); }},
            {"RP=", [&](std::string_view r) { s.indexTablePrefix = getSettingText(r); }},
            {"PE=",
             [&](std::string_view r) {
                 s.pointerTableSize = int16(r);
                 addSettingDefine("QLI_PTAB_SIZE_N_KNZPT", "1", s.defineContext, true);
             }},
            {"UU=",
             [&](std::string_view r) {
                 s.ulong4Offsets = flag(r);
                 if (s.ulong4Offsets) {
                     addSettingDefine("USE_ULONG4OFFSETS", "1", "", true);
                     setTargetAlignment(4);
                 }
             }},
            {"ESM=", [&](std::string_view r) { s.esmOption = flag(r); }},
            {"UKE=", [&](std::string_view r) { s.ukeOption = flag(r); }},
            {"WL=",
             [&](std::string_view r) {
                 s.warningLevel = int16(r);
                 errHandler().setWarningLevel(s.warningLevel);
             }},
            {"COT=", [&](std::string_view r) { s.canOpenType = static_cast<uint8_t>(getSettingInt(r)); }},
            {"BMA=",
             [&](std::string_view r) {
                 const unsigned int mask = getSettingHex(r);
                 if (mask < 1 || mask > 0xF) {
                     handler.sendMessage("CTR-Settings: 0 < BMA <= 0xF ", s.settingsContext, -100);
                 }
                 s.arrayBitMask = static_cast<uint8_t>(mask & 0xFF);
                 addSettingDefine("BITMASK4ARRAY", getSettingText(r), "", true);
             }},
            {"MCO=",
             [&](std::string_view r) {
                 if (getSettingInt(r) == 1) {
                     s.canOpenObjects = 0;
                 }
             }},
            {"SMM=", [&](std::string_view r) { s.smmOption = flag(r); }},
            {"SOT=", [&](std::string_view r) { s.sotOption = flag(r); }},
            {"SOI=", [&](std::string_view r) { s.soiOption = flag(r); }},
            {"TB=", [](std::string_view r) { setCtrTransparentColor(static_cast<int>(getSettingHex(r))); }},
            {"OPS=",
             [&](std::string_view r) {
                 s.pointerSize = static_cast<uint8_t>(getSettingInt(r));
                 if (s.pointerSize == 0 || s.pointerSize > 4) {
                     handler.report("Pointer-Size", 138);
                 }
             }},
            {"SSB=", [&](std::string_view r) { s.ssbOption = flag(r); }},
            {"SMC=", [&](std::string_view r) { s.moduleSplit = getSettingInt(r); }},
            {"RSS=", [&](std::string_view r) { s.rssOption = getSettingInt(r); }},
            {"NEP=", [&](std::string_view r) { s.nepOption = flag(r); }},
            {"EAI=", [&](std::string_view r) { s.eaiOption = flag(r); }},
            {"CEA=",
             [&](std::string_view r) {
                 s.ceAccess = flag(r);
                 addSettingDefine("QL_CE_ACCESS", getSettingText(r), "", true);
             }},
            {"AIS=", [&](std::string_view r) { s.aisOption = flag(r); }},
            {"ATP=", [&](std::string_view r) { s.atpOption = flag(r); }},
            {"FVS=", [&](std::string_view r) { s.fvsStatus = flag(r); }},
            {"EMA=", [&](std::string_view r) { s.emaOption = flag(r); }},
        });
}

void parseDesk(SystemSettings& s, std::string_view list) {
    const auto int16 = [](std::string_view rest) { return static_cast<int16_t>(getSettingInt(rest)); };
    const auto byte = [](std::string_view rest) { return static_cast<uint8_t>(getSettingInt(rest)); };
    parseList(
        list,
        {
            {"BB=", [&](std::string_view r) { s.burstButtonOption = int16(r); }},
            {"AL=", [&](std::string_view r) { setTargetAlignment(int16(r)); }},
            {"MT=", [](std::string_view r) { systemTitle() = platform::widenBytes(getSettingText(r).substr(0, 99)); }},
            {"NE=", [&](std::string_view r) { s.targetMask = static_cast<int32_t>(getSettingHex(r)); }},
            {"CD=", [&](std::string_view r) { s.comDllUsed = int16(r); }},
            {"CM=", [&](std::string_view r) { s.compressedMode = int16(r); }},
            {"TT=", [&](std::string_view r) { s.tooltipMode = int16(r); }},
            {"BC=", [&](std::string_view r) { s.backgroundColor = getSettingHex(r); }},
            {"EI=",
             [&](std::string_view r) {
                 s.elementIndexMode = int16(r);
                 if (s.elementIndexMode > 99) {
                     s.elementIndexHigh = 1;
                     s.elementIndexMode = static_cast<int16_t>(s.elementIndexMode - 100);
                 }
                 if (s.elementIndexMode >= 0) {
                     addElementIndexDefine(s);
                 }
             }},
            {"DT=", [&](std::string_view r) { s.docTableOption = int16(r); }},
            {"RI=", [&](std::string_view r) { s.rootCtrID = verbatim(r); }},
            {"PL=",
             [&](std::string_view r) {
                 const std::string levels = getSettingText(r);
                 s.parUploadLevel = static_cast<int16_t>(digitAt(levels, 0));
                 s.parDownloadLevel = static_cast<int16_t>(digitAt(levels, 1));
             }},
            {"RV=", [&](std::string_view r) { s.rootSecondCtrID = verbatim(r); }},
            {"PK=", [&](std::string_view r) { s.calibrationLevel = int16(r); }},
            {"LP=", [&](std::string_view r) { s.linearProtocolLevel = int16(r); }},
            {"AN=", [&](std::string_view r) { takeSurfaceName(s.aboutBoxSurface, r); }},
            {"DN=", [&](std::string_view r) { takeSurfaceName(s.vdmBoxSurface, r); }},
            {"LD=",
             [&](std::string_view r) {
                 s.langDecimalPoint = int16(r);
                 if (s.langDecimalPoint > 0) {
                     addSettingDefine("LANGDEZPKT", "1", s.settingsContext, true);
                 }
             }},
            {"MR=",
             [&](std::string_view r) {
                 s.maxRecords = getSettingInt(r);
                 if (s.maxRecords > 10000) {
                     piErrorHSendMessage("Too many records", s.settingsContext, 137, ErrHandler::Warning);
                 }
             }},
            {"PM=", [&](std::string_view r) { parseMenuLevels(s, getSettingText(r).substr(0, 299)); }},
            {"SE=", [&](std::string_view r) { s.sysParsExport = int16(r); }},
            {"TE=", [&](std::string_view r) { s.teOption = int16(r); }},
            {"NS=",
             [&](std::string_view r) {
                 s.nsOption = int16(r);
                 setRuntimeMessageNS(s.nsOption);
             }},
            {"PN=", [&](std::string_view r) { s.pnOption = int16(r); }},
            {"SD=", [&](std::string_view r) { s.sdOption = int16(r); }},
            {"VA=", [&](std::string_view r) { setVisOutOfScreenShow(int16(r)); }},
            {"TB=", [&](std::string_view r) { s.surfaceTransparentColor = static_cast<int32_t>(getSettingHex(r)); }},
            {"DE=", [&](std::string_view r) { s.inPlaceEdit = int16(r); }},
            {"FS=", [&](std::string_view r) { s.fullScreenOnly = int16(r); }},
            {"TV=", [&](std::string_view r) { s.toolbarVisible = int16(r); }},
            {"MD=", [&](std::string_view r) { s.disabledMenuItems = platform::windows1252ToUtf16(getSettingText(r)); }},
            {"ZA=", [&](std::string_view r) { s.zaOption = int16(r); }},
            {"AED=", [&](std::string_view r) { s.aedOption = int16(r); }},
            {"PCL=",
             [&](std::string_view r) {
                 s.compressionLevel = int16(r);
                 if (s.compressionLevel >= 0 && s.compressionLevel <= 9) {
                     setCompressionLevel(static_cast<char>('0' + s.compressionLevel));
                 } else if (hasMode(MODE_EXPORT_CTR)) {
                     errHandler().sendMessage("PCL=0-9 !!!", s.settingsContext, -100);
                 }
             }},
            {"PRE=", [&](std::string_view r) { s.procsExport = int16(r); }},
            {"DEX=", [&](std::string_view r) { s.docTextOption = byte(r); }},
            {"DME=", [&](std::string_view r) { s.dmeOption = byte(r); }},
            {"DP=",
             [&](std::string_view r) {
                 s.indexKinds = byte(r);
                 if (s.indexKinds != 0) {
                     if (s.elementIndexMode < 0) {
                         s.elementIndexMode = 0;
                     }
                     if (s.rootCtrID.empty()) {
                         s.rootCtrID.assign(1, '1');
                     }
                     addElementIndexDefine(s);
                 }
             }},
            {"SLR=", [&](std::string_view r) { s.selectLastRecord = byte(r); }},
            {"SNS=", [&](std::string_view r) { s.snsOption = byte(r); }},
            {"DTD=", [&](std::string_view r) { s.dtdOption = byte(r); }},
        });
}

void parseMenuLevels(SystemSettings& s, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        for (const MenuGroup& group : menuGroups) {
            if (group.letter != letter) {
                continue;
            }
            const int item = platform::atoiC(text.substr(i + 1));
            const std::size_t colon = text.find(':', i + 1);
            const int level = colon == std::string_view::npos ? 0 : platform::atoiC(text.substr(colon + 1));
            if (item >= 1 && item <= group.items) {
                s.menuLevels[static_cast<std::size_t>(group.firstEntry + item - 2)] = static_cast<int16_t>(level);
            }
            break;
        }
    }
}
