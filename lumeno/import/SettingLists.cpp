/*
 * Turns settings attributes and comma-separated lists into SystemSettings members by way of one
 * compile-time table. applySystemDef finds a row by its exact name, parseList by the beginning of
 * each entry, and both pass it to applyKey, which stores the converted value and then runs the
 * row's function, if it has one. Those functions add defines or pass values on to the error
 * handler, the language settings and the display. Entries act in text order, so a later one can
 * overwrite what an earlier one stored. settingsView walks the same table to show the result.
 */
#include "lumeno/import/SettingLists.h"

#include "interfaces/PagoraHtml.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/Version.h"
#include "lumeno/fields/VisNumDefs.h"
#include "pagora/ModelSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

void addSettingDefine(const char* name, std::string data, std::string comment, bool mark) {
    addDefine(Define(name, std::move(data), std::move(comment), mark));
}

// The element-index define is made once, however many settings ask for it.
void addElementIndexDefine(const SystemSettings& settings) {
    if (!Define::find("USE_QLI_INDEX")) {
        addSettingDefine("USE_QLI_INDEX", "1", settings.defineContext, true);
    }
}

// Reached both from the explicit alignment key and from the 4-byte offsets option, so the order of
// those keys decides which call comes last. Without a language settings object nothing happens.
void setTargetAlignment(int16_t alignment) {
    if (LanguageSettings* languages = languageSettings()) {
        languages->setAlignment(alignment);
    }
}

// --- What keys do besides setting their member -------------------------------------------------
// Each takes the value text, what follows the key's "=" (or the whole attribute value).

void tellErrorHandlerTheLanguage(SystemSettings& s, std::string_view) {
    // Functions that leave `value` unnamed and read a member, like this one, need a row whose
    // reading stores that member first; under Custom they would see the value from before the key.
    errHandler().setSystemLanguage(s.systemLanguage);
}

// The project's background colour is also the face of the built-in text displays that follow it.
void takeBkcolFaceColor(SystemSettings& s, std::string_view) {
    setProjectFaceColor(ProjectFaceColor::Bkcol, static_cast<int32_t>(s.backgroundColor));
}

void takeDeskFaceColor(SystemSettings& s, std::string_view) {
    setProjectFaceColor(ProjectFaceColor::DeskBc, static_cast<int32_t>(s.backgroundColor));
}

// The documentation library writes its captions in the same language as the texts of ours.
void takeDocumentationLanguage(SystemSettings& s, std::string_view value) {
    if (!value.empty() && !s.dokuLanguageAsked) {
        // Seeded with the current language, so that this one stays in force if codeToNumber
        // assigns nothing.
        int16_t language = s.getDokuLanguage();
        LanguageList::codeToNumber(value, language);
        s.setDokuLanguage(language);
        html_setDokuLang(language);
    }
}

// The text is stored first because AddVersion is given the stored copy. A number below 1 is
// reported, yet the define is still added. The define is rounded to a whole number: "2.7" gives
// VERS_SOFT 3.
void takeVersion(SystemSettings& s, std::string_view value) {
    s.setVersionText(value);
    AddVersion(s.versionText.c_str(), compilerVersion);
    const double version = platform::atofC(value);
    if (version < 1.0) {
        errHandler().report("Version", 19);
    }
    addSettingDefine("VERS_SOFT", platform::formatC("%.0f", version), s.defineContext, false);
}

void addSystemCodeDefines(SystemSettings& s, std::string_view value) {
    static constexpr const char* options[] = {"KALI_ON",  "DIAG_ON",     "EEPROM_ON", "RTC_ON",
                                              "TOUCH_ON", "FOLDER_ON",   "DISP_TXT",  "DISP_GRA",
                                              "BURST_ON", "___DEBUG___", "WHEEL_ON"};
    // Looks for each name anywhere in the value, so the separators between options do not matter.
    // "RTC_ON KALI_ON" adds two defines, in the order of the array: KALI_ON, then RTC_ON.
    for (const char* option : options) {
        if (value.find(option) != std::string_view::npos) {
            addSettingDefine(option, "1", s.settingsContext, true);
        }
    }
}

void handTitleToDisplay(SystemSettings& s, std::string_view) {
    AddMainTitle(s.title.c_str());
    // Information messages carry the project's title; without it their boxes had none.
    setRuntimeMessageProjectTitle(s.title);
}

// The controller and visualisation languages and the text layout live in the language settings;
// without that object their keys change nothing.
void toLanguageSettings(std::string_view key, std::string_view value) {
    if (LanguageSettings* languages = languageSettings()) {
        languages->applySetting(key, getSettingText(value));
    }
}

void toCtrLanguages(SystemSettings&, std::string_view value) {
    toLanguageSettings("LC", value);
}

void toVisLanguages(SystemSettings&, std::string_view value) {
    toLanguageSettings("LV", value);
}

void toLanguageHT(SystemSettings&, std::string_view value) {
    toLanguageSettings("HT", value);
}

void toLanguageSM(SystemSettings&, std::string_view value) {
    toLanguageSettings("SM", value);
}

void takeByteOrder(SystemSettings& s, std::string_view value) {
    // The setting 1 is stored as 2 and every other number, 0 included, as 1, so the member does
    // not hold the number written in the model.
    s.byteOrder = getSettingInt(value) == 1 ? 2 : 1;
}

void takeTypeSize(SystemSettings& s, std::string_view) {
    // Matches parts of the name, so "unsigned long" also gives 4. Other type names leave typeSize
    // as it was; it is not reset here.
    if (s.typeName.find("long") != std::string::npos || s.typeName.find("float") != std::string::npos) {
        s.typeSize = 4;
    }
}

void addSubtextDefine(SystemSettings& s, std::string_view) {
    if (s.numSubtexts > 0) {
        addSettingDefine("SUBTEXT_ON", "1", s.settingsContext, true);
    }
}

void handEmbHmiToDisplay(SystemSettings& s, std::string_view) {
    setEHMI(s.embHmiRequired);
}

void handUnicodeToDisplay(SystemSettings& s, std::string_view) {
    setUnicode(s.unicode);
}

void takeStandardLanguage(SystemSettings& s, std::string_view value) {
    const std::string text = getSettingText(value);
    // A view into `text`, which therefore has to stay a named local until the last use of `code`.
    // A text shorter than two characters is taken as it is.
    const std::string_view code = std::string_view(text).substr(0, 2);
    const std::optional<int16_t> number = findLanguageNumber(code);
    if (!number) {
        return;
    }
    s.stdLanguage = *number;
    LanguageSettings* languages = languageSettings();
    // stdLanguage follows each known code, but the visualisation language is set only while it is
    // not yet fixed, and is fixed right afterwards.
    if (languages && !languages->isLanguageFixed()) {
        languages->setVisLanguageByCode(code);
        languages->fixLanguage();
    }
}

void addNoSystemTextsDefine(SystemSettings& s, std::string_view) {
    if (s.systemTexts == 0) {
        addSettingDefine("NO_SYSTXT", "1", s.settingsContext, true);
    }
}

void addBlinkFrequencyDefine(SystemSettings& s, std::string_view value) {
    // The unit travels as a trailing C comment inside the define's data: a setting text of 5
    // becomes "5   // in 100 ms".
    addSettingDefine("BLINK_FREQ", getSettingText(value) + "   // in 100 ms", s.defineContext, false);
}

void addBlinkTypeDefine(SystemSettings& s, std::string_view value) {
    addSettingDefine("BLINK_TYPE", getSettingText(value), s.defineContext, false);
}

// The presence of the key alone adds the define; its value is not looked at, so even a 0 switches
// it on.
void addPointerTableDefine(SystemSettings& s, std::string_view) {
    addSettingDefine("QLI_PTAB_SIZE_N_KNZPT", "1", s.defineContext, true);
}

// The option brings an alignment of 4 with it. Switching it off does not undo an alignment set
// earlier.
void useUlong4Offsets(SystemSettings& s, std::string_view) {
    if (s.ulong4Offsets) {
        addSettingDefine("USE_ULONG4OFFSETS", "1", "", true);
        setTargetAlignment(4);
    }
}

void tellErrorHandlerTheWarningLevel(SystemSettings& s, std::string_view) {
    errHandler().setWarningLevel(s.warningLevel);
}

// The mask is checked as a hexadecimal number, but the define gets the setting's text. Reporting
// does not stop it: 1F is 31, above 15, so it is reported and still defined.
void checkArrayBitMask(SystemSettings& s, std::string_view value) {
    const unsigned int mask = getSettingHex(value);
    if (mask < 1 || mask > 0xF) {
        errHandler().sendMessage("CTR-Settings: 0 < BMA <= 0xF ", s.settingsContext, ErrHandler::freeText);
    }
    addSettingDefine("BITMASK4ARRAY", getSettingText(value), "", true);
}

void takeCanOpenObjects(SystemSettings& s, std::string_view value) {
    // Works in one direction only: 1 clears the member, and any other number leaves it as it was.
    if (getSettingInt(value) == 1) {
        s.canOpenObjects = 0;
    }
}

void handCtrTransparentColorToDisplay(SystemSettings&, std::string_view value) {
    setCtrTransparentColor(static_cast<int>(getSettingHex(value)));
}

void checkPointerSize(SystemSettings& s, std::string_view) {
    // Sizes 1 to 4 pass. 0 or anything above 4 is reported, but the member keeps the value.
    if (s.pointerSize == 0 || s.pointerSize > 4) {
        errHandler().report("Pointer-Size", 138);
    }
}

void addCeAccessDefine(SystemSettings&, std::string_view value) {
    addSettingDefine("QL_CE_ACCESS", getSettingText(value), "", true);
}

void takeTargetAlignment(SystemSettings&, std::string_view value) {
    setTargetAlignment(static_cast<int16_t>(getSettingInt(value)));
}

void takeSystemTitle(SystemSettings&, std::string_view value) {
    // Cut before widening: Windows-1252 has one byte per character, so this keeps at most 99
    // characters and cannot split one. The title lives outside SystemSettings, which is why
    // settingsView adds it separately.
    systemTitle() = platform::windows1252ToUtf16(getSettingText(value).substr(0, 99));
}

void takeElementIndexMode(SystemSettings& s, std::string_view) {
    // Values from 100 on carry a second setting in the hundred: 102 sets elementIndexHigh to 1 and
    // leaves mode 2. Smaller values do not reset elementIndexHigh. A negative mode adds no index
    // define.
    if (s.elementIndexMode > 99) {
        s.elementIndexHigh = 1;
        s.elementIndexMode = static_cast<int16_t>(s.elementIndexMode - 100);
    }
    if (s.elementIndexMode >= 0) {
        addElementIndexDefine(s);
    }
}

void takeParameterLevels(SystemSettings& s, std::string_view value) {
    const std::string levels = getSettingText(value);
    // One digit for each direction: "35" gives upload level 3 and download level 5.
    s.parUploadLevel = static_cast<int16_t>(digitAt(levels, 0));
    s.parDownloadLevel = static_cast<int16_t>(digitAt(levels, 1));
}

// The surface name is kept as written; blanks around it are only pointed out.
void reportSurroundingBlanks(SystemSettings&, std::string_view value) {
    // The empty check has to come first, since front() and back() are undefined on an empty view.
    if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) {
        errHandler().send(ErrHandler::Severity::Warning, {169, std::string(value)});
    }
}

void addDecimalPointDefine(SystemSettings& s, std::string_view) {
    if (s.langDecimalPoint > 0) {
        addSettingDefine("LANGDEZPKT", "1", s.settingsContext, true);
    }
}

void warnOfManyRecords(SystemSettings& s, std::string_view) {
    if (s.maxRecords > 10000) {
        errHandler().send(ErrHandler::Severity::Warning, {137, "Too many records"}, s.settingsContext);
    }
}

void takeMenuLevels(SystemSettings& s, std::string_view value) {
    // Only the first 299 characters of the text are parsed; items beyond them change no level.
    parseMenuLevels(s, getSettingText(value).substr(0, 299));
}

void tellRuntimeMessagesNS(SystemSettings& s, std::string_view) {
    setRuntimeMessageNS(s.nsOption);
}

void handOutOfScreenShowToDisplay(SystemSettings&, std::string_view value) {
    setVisOutOfScreenShow(static_cast<int16_t>(getSettingInt(value)));
}

void handCompressionLevelToDisplay(SystemSettings& s, std::string_view) {
    if (s.compressionLevel >= 0 && s.compressionLevel <= 9) {
        // The display takes the level as a digit character, so 6 is passed as '6'; the range check
        // keeps the sum within '0' to '9'. A level outside it is not passed on, and is reported
        // only in the controller export mode.
        setCompressionLevel(static_cast<char>('0' + s.compressionLevel));
    } else if (hasMode(MODE_EXPORT_CTR)) {
        errHandler().sendMessage("PCL=0-9 !!!", s.settingsContext, ErrHandler::freeText);
    }
}

void takeIndexKinds(SystemSettings& s, std::string_view) {
    // Index kinds need an element index and a root id, so missing ones are filled in: a negative
    // mode becomes 0 and an empty id "1". Values already set are kept. An element index key that
    // comes later in the text can still change the mode.
    if (s.indexKinds != 0) {
        if (s.elementIndexMode < 0) {
            s.elementIndexMode = 0;
        }
        if (s.rootCtrID.empty()) {
            s.rootCtrID.assign(1, '1');
        }
        addElementIndexDefine(s);
    }
}

// --- The table ---------------------------------------------------------------------------------

using enum SettingRead;

// Builds a reading that stores the member as `read` says and then calls `function`. This and the
// helpers below are constexpr because the rows are evaluated at compile time.
constexpr SettingReading then(SettingRead read, SettingFunction function) {
    SettingReading reading(read);
    reading.function = function;
    return reading;
}

constexpr SettingReading by(SettingFunction function) {
    return then(Custom, function);
}

// Reads with Int only. For example, within(1, 10, 5, 0, nullptr) keeps 7, turns 12 into 5, and
// reports nothing because the message number is 0.
constexpr SettingReading within(int32_t lowest, int32_t highest, int32_t replacement, int message, const char* name) {
    SettingReading reading(Int);
    reading.limited = true;
    reading.limits = {lowest, highest, replacement, message, name};
    return reading;
}

// The upper bound is the largest int32_t, so for members of up to that width only the lower bound
// can take effect.
constexpr SettingReading atLeast(int32_t lowest, int32_t replacement, int message = 0, const char* name = nullptr) {
    return within(lowest, std::numeric_limits<int32_t>::max(), replacement, message, name);
}

// Turns a row into a SettingKey. `type` and `initial` are accepted but not used by this expansion;
// `#member` supplies the name that settingsView shows, and the empty last two fields mean that
// there is no model copy.
#define KEY(list, key, type, member, initial, reading)                                                                 \
    SettingKey{SettingList::list, key, #member, &SystemSettings::member, reading, {}, {}},
// Like KEY, with a second member that receives the same final value, after any limits have been
// applied.
#define RATE(list, key, type, member, model, initial, reading)                                                         \
    SettingKey{SettingList::list, key, #member, &SystemSettings::member, reading, #model, &SystemSettings::model},
// For a row that names a member without giving its type and initial value, as when a further key
// sets the same member.
#define ALSO(list, key, member, reading)                                                                               \
    SettingKey{SettingList::list, key, #member, &SystemSettings::member, reading, {}, {}},
// For a row without a member: its function does all the work, and settingsView passes over it
// because its name is empty.
#define ACTION(list, key, function) SettingKey{SettingList::list, key, {}, {}, by(function), {}, {}},
// The rows are expanded in place as array elements, each macro ending in its own comma. Their
// order sets the order of the settings view.
constexpr SettingKey keyTable[] = {
#include "lumeno/run/SettingKeys.def"
};

template <typename T> constexpr bool holds(const SettingMember& member) {
    return std::holds_alternative<T>(member);
}

constexpr bool isText(const SettingMember& member) {
    return holds<std::string SystemSettings::*>(member) || holds<std::u16string SystemSettings::*>(member);
}

// The reading of a row fits its member: texts are read as texts, numbers as numbers, a model copy
// has its member's type, and a key without a member has a function or is knowingly ignored.
constexpr bool fitsItsMember(const SettingKey& key) {
    const SettingReading& reading = key.reading;
    const bool noModel = holds<std::monostate>(key.model);
    if (holds<std::monostate>(key.member)) {
        // Such a row may also have a null function; applyKey then does nothing, which is how a key
        // is knowingly ignored.
        return reading.read == Custom && key.memberName.empty() && noModel;
    }
    if (reading.read == Custom) {
        // applyKey skips store for Custom, and store is where limits and model copies are handled,
        // so a row asking for either would have no effect.
        return reading.function != nullptr && !reading.limited && noModel;
    }
    const bool textReading = reading.read == Text || reading.read == Verbatim;
    if (isText(key.member)) {
        return textReading && !reading.limited && noModel;
    }
    // Equal variant indexes mean equal member types. Without that, the get_if in store would find
    // no model of type T and silently drop the copy.
    return !textReading && (noModel || key.model.index() == key.member.index());
}

// An entry belongs to the same key whatever the order of the rows.
constexpr bool noKeyBeginsAnother() {
    for (const SettingKey& a : keyTable) {
        for (const SettingKey& b : keyTable) {
            // parseList takes the first row whose key begins the entry. With keys "P" and "PC=",
            // the entry "PC=3" could end up at "P", depending on row order. Equal keys in one list
            // fail too, since a text begins with itself.
            if (&a != &b && a.list == b.list && b.key.starts_with(a.key)) {
                return false;
            }
        }
    }
    return true;
}

// Both rules are checked while compiling, so a row that breaks one stops the build rather than
// misreading a model.
static_assert(std::all_of(std::begin(keyTable), std::end(keyTable), fitsItsMember));
static_assert(noKeyBeginsAnother());

// --- Reading values ----------------------------------------------------------------------------

int64_t readNumber(SettingRead read, std::string_view value) {
    // The 64-bit result holds negative numbers as well as the whole unsigned 32-bit range, so a
    // colour such as 0xFFFFFFFF arrives unchanged.
    switch (read) {
    case Int:
        return getSettingInt(value);
    case Hex:
        return getSettingHex(value);
    case Flag:
        return getSettingInt(value) != 0 ? 1 : 0;
    case Atoi:
        return platform::atoiC(value);
    case AtoiFlag:
        return platform::atoiC(value) != 0 ? 1 : 0;
    // Not reached through the table: applyKey filters out Custom, and fitsItsMember keeps text
    // readings away from number members.
    default:
        return 0;
    }
}

std::string readText(SettingRead read, std::string_view value) {
    return read == Text ? getSettingText(value) : std::string(value);
}

// Chosen by the member's type: texts are converted and assigned, while numbers are cut to the
// member's width, checked against the limits and then copied to the model member, if the row has
// one.
template <typename T>
void store(SystemSettings& s, const SettingKey& key, T SystemSettings::*member, std::string_view value) {
    if constexpr (std::is_same_v<T, std::string>) {
        s.*member = readText(key.reading.read, value);
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        s.*member = platform::windows1252ToUtf16(readText(key.reading.read, value));
    } else {
        s.*member = static_cast<T>(readNumber(key.reading.read, value));
        const SettingLimits& limits = key.reading.limits;
        // Compared as the member holds it, after the cut to its width.
        const int64_t number = s.*member;
        // With an int16_t member, 70000 is cut to 4464 and so passes a limit of 0 to 10000; the
        // check does not see the number as it was written.
        if (key.reading.limited && (number < limits.lowest || number > limits.highest)) {
            s.*member = static_cast<T>(limits.replacement);
            if (limits.message != 0) {
                errHandler().sendMessage(limits.name, s.settingsContext, limits.message);
            }
        }
        // Copied last, so the model member receives the replacement rather than a rejected number.
        if (const auto* model = std::get_if<T SystemSettings::*>(&key.model)) {
            s.*(*model) = s.*member;
        }
    }
}

// `owned`, when given, holds the value text; a text member that keeps it as it stands takes it over,
// so that a long attribute value is not copied once more.
void applyKey(SystemSettings& s, const SettingKey& key, std::string_view value, std::string* owned = nullptr) {
    if (key.reading.read != Custom) {
        // The visit picks the code for the member's type at compile time, so each kind of member
        // gets its own instance of store.
        std::visit(
            [&](auto member) {
                using Member = decltype(member);
                if constexpr (std::is_same_v<Member, std::string SystemSettings::*>) {
                    if (owned && key.reading.read == Verbatim) {
                        s.*member = std::move(*owned);
                        // `value` was a view of the string just moved from, so it is pointed at
                        // the member before the function below reads it.
                        value = s.*member;
                        return;
                    }
                }
                if constexpr (!std::is_same_v<Member, std::monostate>) {
                    store(s, key, member, value);
                }
            },
            key.member);
    }
    // Runs for Custom rows as well and always after the store, so it finds the member already
    // converted and limited.
    if (key.reading.function) {
        key.reading.function(s, value);
    }
}

// Splits at every comma before looking at keys, so a value cannot contain one. "X=1, Y=2" gives
// the entries "X=1" and "Y=2". Blanks are removed only in front of an entry; those behind a value
// stay part of it.
void parseList(SystemSettings& s, SettingList list, std::string_view text) {
    std::size_t start = 0;
    // After the last entry, start becomes size + 1 and ends the loop. An empty text or a trailing
    // comma yields an empty entry, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        // The cast is needed because isspace is undefined for negative values, which characters
        // above 127 can have.
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) {
            entry.remove_prefix(1);
        }
        if (entry.empty()) {
            continue;
        }
        for (const SettingKey& key : keyTable) {
            if (key.list == list && entry.starts_with(key.key)) {
                // The key itself is cut off, so for a key "K=" the entry "K=7" passes on "7". An
                // entry that no row matches is passed over without a message.
                applyKey(s, key, entry.substr(key.key.size()));
                break;
            }
        }
    }
}

// --- The settings view -------------------------------------------------------------------------

std::string shownValue(const SystemSettings& s, const SettingMember& member) {
    // Produces the text by member type: narrow and wide texts become UTF-8, colours eight
    // hexadecimal digits (255 gives 0x000000FF), other numbers decimal, and no member an empty
    // text.
    return std::visit(
        [&s](auto pointer) -> std::string {
            using Pointer = decltype(pointer);
            if constexpr (std::is_same_v<Pointer, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<Pointer, std::string SystemSettings::*>) {
                // Narrow texts of the model are Windows-1252; the view is read as UTF-8.
                return platform::windows1252ToUtf8(s.*pointer);
            } else if constexpr (std::is_same_v<Pointer, std::u16string SystemSettings::*>) {
                return platform::utf16ToUtf8(s.*pointer);
            } else if constexpr (std::is_same_v<Pointer, uint32_t SystemSettings::*>) {
                // The only unsigned 32-bit settings are colours.
                return platform::formatC("0x%08X", static_cast<unsigned int>(s.*pointer));
            } else {
                return std::to_string(static_cast<long long>(s.*pointer));
            }
        },
        member);
}

#define OTHER(member) std::pair<std::string_view, SettingMember>(#member, &SystemSettings::member)
// Settings that no key sets as its own member.
constexpr std::pair<std::string_view, SettingMember> otherSettings[] = {
    OTHER(settingsContext),    OTHER(defineContext),    OTHER(typeSize),       OTHER(elementIndexHigh),
    OTHER(parUploadLevel),     OTHER(parDownloadLevel), OTHER(commaSeparator), OTHER(selectionTextInCsv),
    OTHER(floatTrendValues),   OTHER(forceMode),        OTHER(simEquations),   OTHER(desCompAuto),
    OTHER(deleteWindowStates),
};
#undef OTHER

// Maps a group of menu items to its stretch of menuLevels. Item n has index firstEntry + n - 2,
// because both the item numbers and firstEntry count from 1.
struct MenuGroup {
    char letter;
    int items;
    int firstEntry; // 1-based
};

// The groups follow one another without gaps, from F at entries 1 to 9 up to "?" at 31 and 32.
// menuLevels therefore needs at least 32 entries, and changing a group's size shifts every
// firstEntry after it.
constexpr MenuGroup menuGroups[] = {{'F', 9, 1},  {'V', 4, 10}, {'C', 8, 14}, {'S', 4, 22},
                                    {'W', 2, 26}, {'A', 3, 28}, {'?', 2, 31}};

} // namespace

int applySystemDef(SystemSettings& s, std::string_view name, std::string value) {
    for (const SettingKey& key : keyTable) {
        if (key.list == SettingList::Attribute && key.key == name) {
            // Passed both as the text to read and as the string to take over, so `value` may have
            // been moved from when this returns.
            applyKey(s, key, value, &value);
            break;
        }
    }
    return 0;
}

void parseAcq(SystemSettings& s, std::string_view list) {
    parseList(s, SettingList::Acq, list);
}

void parseCtr(SystemSettings& s, std::string_view list) {
    parseList(s, SettingList::Ctr, list);
}

void parseDesk(SystemSettings& s, std::string_view list) {
    parseList(s, SettingList::Desk, list);
}

int16_t menuItemLevel(const SystemSettings& s, std::string_view id) {
    if (id.empty()) {
        return -1;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(id[0])));
    for (const MenuGroup& group : menuGroups) {
        if (group.letter == letter) {
            const int item = platform::atoiC(id.substr(1));
            // The range check guards the index: "c8" gives 14 + 8 - 2 = 20, while "c9" or a bare
            // "c", which reads as item 0, answers -1.
            return item >= 1 && item <= group.items ? s.menuLevels[static_cast<std::size_t>(group.firstEntry + item - 2)]
                                                    : int16_t{-1};
        }
    }
    return -1;
}

void parseMenuLevels(SystemSettings& s, std::string_view text) {
    // Visits every character without jumping over an item just read, which works because digits
    // and colons are no group letters. "F2:3,c8:1" sets index 1 to level 3 and index 20 to level
    // 1.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        for (const MenuGroup& group : menuGroups) {
            if (group.letter != letter) {
                continue;
            }
            const int item = platform::atoiC(text.substr(i + 1));
            const std::size_t colon = text.find(':', i + 1);
            // If no colon follows, the level is 0.
            const int level = colon == std::string_view::npos ? 0 : platform::atoiC(text.substr(colon + 1));
            if (item >= 1 && item <= group.items) {
                s.menuLevels[static_cast<std::size_t>(group.firstEntry + item - 2)] = static_cast<int16_t>(level);
            }
            break;
        }
    }
}

std::span<const SettingKey> settingKeys() {
    // The table is a constant with static lifetime, so the span stays valid for the whole run.
    return keyTable;
}

std::vector<std::pair<std::string, std::string>> settingsView(const SystemSettings& s) {
    std::vector<std::pair<std::string, std::string>> rows;
    const auto add = [&](std::string_view name, const SettingMember& member) {
        const bool listed =
            std::any_of(rows.begin(), rows.end(), [name](const auto& row) { return row.first == name; });
        // A member set by several keys is shown once, at the place of its first key. The empty
        // names of rows without a member or model copy are dropped here too.
        if (!name.empty() && !listed) {
            rows.emplace_back(name, shownValue(s, member));
        }
    };
    for (const SettingKey& key : keyTable) {
        add(key.memberName, key.member);
        add(key.modelName, key.model);
    }
    for (const auto& [name, member] : otherSettings) {
        add(name, member);
    }
    std::string levels;
    for (int16_t level : s.menuLevels) {
        levels += (levels.empty() ? "" : ",") + std::to_string(level);
    }
    // The last two rows are added by hand: the level array fits none of the SettingMember types,
    // and the system title is not a member of the settings.
    rows.emplace_back("menuLevels", levels);
    rows.emplace_back("systemTitle", platform::utf16ToUtf8(systemTitle()));
    return rows;
}
