/*
 * Keeps the numbered entries of a selection, each with a select text, a description and a C
 * define, and derives widths, columns and #define lines from them. The sign of numSel_ carries the
 * kind: a positive count is a single selection, a negative one gives each entry a bit. setNumSel
 * has to come before the entry attributes, since it makes the room they are stored in. The texts
 * as written stay in sel and desc, while shownSel and shownDesc are reworked for display. The
 * scans switch the shared text store from language to language; only computeShownSelWidth sets it
 * back to the visualisation language.
 */
#include "lumeno/elements/DBin.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/ModelTexts.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

constexpr int messageMissingId = 7;
constexpr int messageNoEntries = 8;
constexpr int messageNoDescription = 9;
constexpr int messageEntryRefused = 83;
constexpr int messageTextTooLong = 125;
// Entry numbers run from 0, so at most 250 entries can be filled.
constexpr int16_t highestEntry = 249;
constexpr std::size_t widest = 128;

// Characters that cannot stand in a C name, byte-wise in Windows-1252.
constexpr std::string_view specialCharacters = " :?@+-\\#^'\"\xF6\xE4\xFC\x80,.}][{/()&%$\xA7!\xB0><|*\xDF;\xB5";

// The scans ask this after translation: a text that still holds the key has no wording to measure.
bool holdsTextKey(std::u16string_view text) {
    return text.find(u"RTXT") != std::u16string_view::npos;
}

// Works on its own copy, so the entry's stored text survives being translated into one language
// after another.
std::u16string translated(std::u16string text, LanguageTexts& texts) {
    texts.translate(text);
    return text;
}

// Without a text store the text stays as it is.
std::u16string inSelectedLanguage(const std::u16string& text) {
    LanguageTexts* texts = languageTexts();
    return texts ? translated(text, *texts) : text;
}

// The languages a scan visits, in ascending number, until the list's end.
template <typename Visit> void forEachCtrLanguage(LanguageSettings& settings, Visit visit) {
    // A visit that returns early skips only its own language; the scan itself runs on until a
    // negative number comes.
    for (int16_t language = settings.nextCtrLanguage(); language >= 0; language = settings.nextCtrLanguage()) {
        visit(language);
    }
}

} // namespace

std::size_t DBin::entryCount() const {
    // Widened before the sign is dropped, so that even the lowest 32-bit number has a positive
    // counterpart.
    return static_cast<std::size_t>(std::llabs(static_cast<long long>(numSel_)));
}

// Gives 0 for a negative count, so loops over this number leave bit selections untouched.
std::size_t DBin::singleSelectionCount() const {
    return numSel_ > 0 ? static_cast<std::size_t>(numSel_) : 0;
}

// The getters rely on the null result for a number outside the entries and turn it into an empty
// text.
const DBin::Entry* DBin::entry(int16_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= entries_.size()) {
        return nullptr;
    }
    return &entries_[static_cast<std::size_t>(n)];
}

int DBin::setAttr(std::string_view name, std::string_view value) {
    if (name == "ID") {
        setId(std::string(value));
    } else if (name == "NumSel") {
        setNumSel(platform::atoiC(value));
    } else if (name == "Default") {
        defaultText = string2wstring(value);
    } else if (name == "FTYPE") {
        setForcedType(static_cast<int16_t>(platform::atoiC(value)));
    }
    return 0;
}

// Sets the count and starts with empty entries, so texts set earlier are lost. An expectation of
// -1 means none. Only the amounts are compared: with 3 expected, -3 is accepted and stays a bit
// selection, while 5 is reported and replaced by 3.
void DBin::setNumSel(int32_t numSel) {
    numSel_ = numSel;
    if (expectedEntries_ != -1 && static_cast<long long>(expectedEntries_) != std::llabs(numSel)) {
        numSel_ = expectedEntries_;
        errHandler().report(platform::formatC("DBin (%s) : NumSel is wrong ", getId().c_str()), ErrHandler::freeText);
    }
    entries_.assign(entryCount(), Entry{});
    tables_ = true;
}

int DBin::setEntryAttr(std::string_view name, std::u16string_view value, int16_t n) {
    // Only the entries that NumSel made room for can be filled.
    if (n < 0 || n > highestEntry || !tables_ || static_cast<std::size_t>(n) >= entries_.size()) {
        reportHere("EBin", messageEntryRefused);
        return 0;
    }
    std::u16string text = replaceCharCodes(value);
    std::u16string given(value);
    // The length counts after the character codes are replaced. A text that is too long becomes
    // "error" in both forms, so a define is replaced as well.
    if (text.size() > maxTextLength) {
        reportHere("EBin", messageTextTooLong);
        text = u"error";
        given = u"error";
    }
    Entry& e = entries_[static_cast<std::size_t>(n)];
    if (name == "SelTxt") {
        // Both forms start out equal; later only the shown one is padded to the common width.
        e.shownSel = text;
        e.sel = text;
    } else if (name == "DescTxt") {
        e.shownDesc = text;
        e.desc = text;
    } else if (name == "Define") {
        // The define takes the text as given, without the replacement of character codes.
        e.define = platform::utf16ToWindows1252(given);
    }
    return 0;
}

int DBin::setEntryAttrText(std::string_view name, std::string_view value, int16_t n) {
    return setEntryAttr(name, platform::windows1252ToUtf16(value), n);
}

Device* DBin::clone() const {
    // newDBin has already handed the copy to the device list, so the returned pointer does not own
    // it and must not be deleted by the caller.
    DBin* copy = newDBin();
    copyBaseTo(*copy);
    copy->numSel_ = numSel_;
    copy->shownWidth = shownWidth;
    copy->expectedEntries_ = expectedEntries_;
    copy->defaultText = defaultText;
    copy->generated = generated;
    copy->generatedNumbers = generatedNumbers;
    copy->columnCount = columnCount;
    copy->columnWidths = columnWidths;
    copy->columnFlags = columnFlags;
    // The copy gets room for as many entries, but none of their texts.
    copy->entries_.assign(entries_.size(), Entry{});
    copy->tables_ = tables_;
    return copy;
}

// --- Entries ----------------------------------------------------------------------------------

std::u16string DBin::getSelTxt(int16_t n) const {
    const Entry* e = entry(n);
    return e ? e->sel : std::u16string();
}

std::u16string DBin::getSelTxtNumbered(int16_t n, int k) const {
    const Entry* e = entry(n);
    // The number follows an underscore: "On" with 2 gives "On_2". The text is not translated here.
    return e ? e->sel + u"_" + platform::windows1252ToUtf16(std::to_string(k)) : std::u16string();
}

std::u16string DBin::copySelTxt(int16_t n) const {
    const Entry* e = entry(n);
    return e ? inSelectedLanguage(e->sel) : std::u16string();
}

std::u16string DBin::getShownSelTxt(int16_t n) const {
    const Entry* e = entry(n);
    return e ? inSelectedLanguage(e->shownSel) : std::u16string();
}

std::u16string DBin::getDescTxt(int16_t n) const {
    const Entry* e = entry(n);
    return e ? e->desc : std::u16string();
}

std::u16string DBin::copyDescTxt(int16_t n) const {
    const Entry* e = entry(n);
    return e ? inSelectedLanguage(e->desc) : std::u16string();
}

// Returned without translating, because setOwnLanguage stores the translation in shownDesc itself,
// unlike getShownSelTxt, which translates at each call.
std::u16string DBin::getShownDescTxt(int16_t n) const {
    const Entry* e = entry(n);
    return e ? e->shownDesc : std::u16string();
}

std::string DBin::getDefine(int16_t n) const {
    const Entry* e = entry(n);
    return e ? e->define : std::string();
}

// --- Chain-wide operations ----------------------------------------------------------------------

void DBin::setOwnLanguage(int16_t language) {
    LanguageTexts* texts = languageTexts();
    if (texts) {
        texts->setLanguage(language);
    }
    for (std::size_t n = 0; n < singleSelectionCount(); ++n) {
        Entry& e = entries_[n];
        std::u16string text = inSelectedLanguage(e.shownDesc);
        // 127 characters are the longest accepted translation; a longer one is reported and the
        // entry keeps its former description.
        if (text.size() >= widest) {
            reportHere("EBin", messageTextTooLong);
        } else {
            e.shownDesc = std::move(text);
        }
    }
}

// Reports problems and changes no entry. Without entries it stops after the report, as nothing is
// left to check.
void DBin::checkOwn() {
    if (getId().empty()) {
        reportHere("EBin", messageMissingId);
    }
    if (numSel_ == 0) {
        reportHere("EBin", messageNoEntries);
        return;
    }
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        const Entry& e = entries_[n];
        checkRtxt(e.sel, getContext());
        checkRtxt(e.desc, getContext());
        // Has to run before computeShownSelWidth pads the texts: an empty text filled with blanks
        // would no longer be found empty.
        if (getShownSelTxt(static_cast<int16_t>(n)).empty()) {
            errHandler().send(ErrHandler::Severity::Warning, {messageNoDescription, "Element"}, getContext());
        }
        if (e.define.find_first_of(specialCharacters) != std::string::npos) {
            reportHere(
                platform::formatC("EBIN(%s) : EB_ENTRY(%s) enthaelt Sonderzeichen", getId().c_str(), e.define.c_str()),
                ErrHandler::freeText);
        }
    }
}

// Writes one line per entry that has a define. Only the letters a to z of the id are raised; other
// characters go out unchanged.
void DBin::writeOwnDefines(std::string& file) const {
    std::string name = getId();
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // With more than 16 entries the masks need more than 16 bits, so all masks of this selection
    // become long constants.
    const char suffix = entries_.size() > 16 ? 'L' : ' ';
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        const std::string& define = entries_[n].define;
        if (define.empty()) {
            continue;
        }
        // In a bit selection entry 3 gives 0x8, in a single selection plain 3. The remainder keeps
        // the shift below the 32 bits of the constant.
        if (numSel_ < 0) {
            file +=
                platform::formatC("#define %s_%s\t0x%x%c\r\n", name.c_str(), define.c_str(), 1u << (n % 32), suffix);
        } else {
            file += platform::formatC("#define %s_%s\t%d\r\n", name.c_str(), define.c_str(), static_cast<int>(n));
        }
    }
}

// --- Widths and columns -------------------------------------------------------------------------

std::pair<int16_t, int32_t> DBin::scanColumns(std::u16string_view text) {
    // Returns the number of ended columns and the length behind the last end, and raises the
    // stored widths on the way. For "ab\rcde\nf" column 0 is at least 2 wide and flagged, column 1
    // at least 3, and the result is 2 and 1.
    int16_t ended = 0;
    int32_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A column ends at the two characters "\r" or "\n" written as text.
        if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'r' || text[i + 1] == u'n')) {
            // Ends beyond the last storable column are not recorded, yet they still restart the
            // length.
            if (ended < maxColumns) {
                auto& width = columnWidths[static_cast<std::size_t>(ended)];
                width = static_cast<int16_t>(std::max<int32_t>(width, length));
                if (text[i + 1] == u'r') {
                    columnFlags[static_cast<std::size_t>(ended)] = 1;
                }
                ++ended;
            }
            length = 0;
            // Steps over the letter of the mark so that it does not count as text.
            ++i;
        } else {
            ++length;
        }
    }
    return {ended, length};
}

// Starts from cleared widths and flags and measures just the visualisation languages among the
// controller's. Without a text store or settings the cleared arrays remain.
void DBin::computeShownColumns() {
    columnWidths.fill(0);
    columnFlags.fill(0);
    LanguageTexts* texts = languageTexts();
    LanguageSettings* settings = languageSettings();
    if (!texts || !settings) {
        return;
    }
    forEachCtrLanguage(*settings, [&](int16_t language) {
        if (!settings->isVisLanguage(language)) {
            return;
        }
        texts->setLanguage(language);
        for (const Entry& e : entries_) {
            const std::u16string text = translated(e.sel, *texts);
            if (holdsTextKey(text)) {
                continue;
            }
            const auto [ended, rest] = scanColumns(text);
            columnCount = std::max(columnCount, ended);
            const int32_t used = std::accumulate(columnWidths.begin(), columnWidths.begin() + columnCount, 0);
            // A rest wider than all ended columns together takes over the first column: with
            // widths 3 and 4, a rest of 10 gives one column of 10, while a rest of 7 changes
            // nothing.
            if (rest > used) {
                columnWidths[0] = static_cast<int16_t>(rest);
                columnCount = 1;
            }
        }
    });
}

// Takes every controller language and does not clear the arrays first, so the widths found here
// can only raise those already stored.
void DBin::computeCtrColumns() {
    LanguageTexts* texts = languageTexts();
    LanguageSettings* settings = languageSettings();
    if (!texts || !settings) {
        return;
    }
    forEachCtrLanguage(*settings, [&](int16_t language) {
        texts->setLanguage(language);
        for (const Entry& e : entries_) {
            const std::u16string text = translated(e.sel, *texts);
            if (holdsTextKey(text)) {
                continue;
            }
            auto [ended, rest] = scanColumns(text);
            // What follows the last column end is a column of its own here.
            if (ended < maxColumns) {
                auto& width = columnWidths[static_cast<std::size_t>(ended)];
                width = static_cast<int16_t>(std::max<int32_t>(width, rest));
                ++ended;
            }
            columnCount = std::max(columnCount, ended);
        }
    });
}

// Two places separate neighbouring columns: widths 3 and 4 with a count of 2 give 7 + 2 = 9.
int32_t DBin::columnLayoutWidth() const {
    return std::accumulate(columnWidths.begin(), columnWidths.end(), 0) + 2 * (columnCount - 1);
}

int32_t DBin::computeShownSelWidth() {
    std::size_t widestText = 0;
    LanguageTexts* texts = languageTexts();
    LanguageSettings* settings = languageSettings();
    if (texts && settings) {
        // Remembered because the loop below switches the store's language; it is set again after
        // the loop.
        const int16_t visLanguage = settings->getVisLanguage();
        for (int16_t language = texts->getLanguageCount(); language >= 1; --language) {
            if (!settings->isVisLanguage(language)) {
                continue;
            }
            texts->setLanguage(language);
            for (std::size_t n = 0; n < singleSelectionCount(); ++n) {
                const std::u16string text = translated(entries_[n].sel, *texts);
                if (holdsTextKey(text)) {
                    // One untranslated text ends the measuring of this language; the widths found
                    // before it still count.
                    break;
                }
                widestText = std::max(widestText, text.size());
            }
        }
        texts->setLanguage(visLanguage);
    }
    // Without a visualisation language to measure in (none chosen yet, or no text store) the
    // texts as written are what is shown; a width of 0 would cut every shown text to nothing, and
    // surfaces and the CSV export would show selections as empty.
    if (widestText == 0) {
        for (std::size_t n = 0; n < singleSelectionCount(); ++n) {
            widestText = std::max(widestText, entries_[n].sel.size());
        }
    }
    // Beyond the limit the result is 128, and neither shownWidth nor the shown texts are touched.
    if (widestText > widest) {
        return static_cast<int32_t>(widest);
    }
    shownWidth = static_cast<int32_t>(widestText);
    for (std::size_t n = 0; n < singleSelectionCount(); ++n) {
        // Gives each shown text the same length, filling short ones with blanks and cutting longer
        // ones.
        entries_[n].shownSel.resize(widestText, u' ');
    }
    // A bit selection needs one place per entry and one between neighbours, so 4 entries give 7.
    return numSel_ < 0 ? static_cast<int32_t>(2 * entryCount() - 1) : shownWidth;
}

// Measures all controller languages without changing a field. Unlike computeShownSelWidth it
// passes over a single untranslated text and goes on with the next, and without a text store or
// settings it gives 0 instead of measuring the texts as written.
int32_t DBin::computeCtrSelWidth() const {
    std::size_t widestText = 0;
    LanguageTexts* texts = languageTexts();
    LanguageSettings* settings = languageSettings();
    if (!texts || !settings) {
        return 0;
    }
    forEachCtrLanguage(*settings, [&](int16_t language) {
        texts->setLanguage(language);
        for (std::size_t n = 0; n < singleSelectionCount(); ++n) {
            const std::u16string text = translated(entries_[n].sel, *texts);
            if (!holdsTextKey(text)) {
                widestText = std::max(widestText, text.size());
            }
        }
    });
    return static_cast<int32_t>(std::min(widestText, widest));
}

// Ownership passes to the device list at once; the pointer is only for filling the new object.
DBin* newDBin() {
    return static_cast<DBin*>(&appendDevice(std::make_unique<DBin>()));
}
