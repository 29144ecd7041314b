/*
 * Stores texts with their translations in a chain of sections, the newest at the head, and
 * replaces a written text by its translation. Both importers push a section, read its list of
 * languages and then add entries, matching translations to languages by position. Lookups use an
 * index of pointers into the sections, in which newer sections hide older ones and an empty
 * section hides everything behind it. Importing a language file resets the selected language, so
 * setLanguage has to follow it. Lookups mark the entries they use, and the list of unused texts is
 * written from those marks.
 */
#include "lumeno/plugin/LanguageTexts.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"
#include "platform/Files.h"

#include <algorithm>

namespace {

constexpr int textTooLong = 17;
constexpr int multipleDefine = 105;
// A translation holding this character counts as missing. It exists in Windows-1252, so 8-bit
// language files can contain it too.
constexpr char16_t noTranslation = u'\u00F7';
constexpr int16_t languageJK = 28;

// --- Language files: 8-bit fields separated by tabs or commas, lines by CR or LF ---------------

enum class FieldEnd { SameLine, LineEnd, EndOfFile };

// There is no quoting, so a text in a language file cannot contain a comma.
bool isSeparator(char c) {
    return c == '\t' || c == ',' || c == '\r' || c == '\n';
}

// A run of separators counts as one, so empty fields and blank lines vanish.
FieldEnd readField(std::string_view data, std::size_t& pos, std::string& field) {
    field.clear();
    while (pos < data.size() && !isSeparator(data[pos])) {
        field += data[pos++];
    }
    // This is reached only when the data stops right behind the field. When separators end the
    // file, the next call answers EndOfFile with an empty field.
    if (pos >= data.size()) {
        return FieldEnd::EndOfFile;
    }
    // One line break anywhere in the run ends the line, so a tab before the break adds no empty
    // last field.
    bool lineEnd = false;
    while (pos < data.size() && isSeparator(data[pos])) {
        lineEnd = lineEnd || data[pos] == '\r' || data[pos] == '\n';
        ++pos;
    }
    return lineEnd ? FieldEnd::LineEnd : FieldEnd::SameLine;
}

// The fields of the next line; LineEnd when a line break ended it, EndOfFile when the file did.
FieldEnd readLine(std::string_view data, std::size_t& pos, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    for (;;) {
        const FieldEnd end = readField(data, pos, field);
        // An empty field at the end of the file is no field. The list of fields can therefore stay
        // empty, which importLanguageFile takes as the end.
        if (end != FieldEnd::EndOfFile || !field.empty()) {
            fields.push_back(field);
        }
        if (end != FieldEnd::SameLine) {
            return end;
        }
    }
}

// --- Text definition blocks ----------------------------------------------------------------

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

void skipBlanks(std::u16string_view text, std::size_t& pos) {
    while (pos < text.size() && isBlank(text[pos])) {
        ++pos;
    }
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The single blank is what writeTextDefinitions puts in place of a missing translation.
bool isNoText(std::u16string_view text) {
    return text.empty() || text == u" " || text == std::u16string_view(&noTranslation, 1);
}

// Without settings the answer is -1, which switches the fallback in lookup off.
int16_t standardLanguage() {
    const LanguageSettings* settings = languageSettings();
    return settings ? settings->getStdLanguage() : -1;
}

// The long and the short number of language `number` and whether the long text is wanted.
struct WantedNumbers {
    int16_t longNumber;
    int16_t shortNumber;
    bool wantsLong;
};

// Both 3 and 103 give the pair 3 and 103; they differ in which form is wanted.
WantedNumbers wantedNumbers(int16_t number) {
    if (number < 100) {
        return {number, static_cast<int16_t>(number + 100), true};
    }
    return {static_cast<int16_t>(number - 100), number, false};
}

// The wanted form when it is a real translation, else the other form, else the wanted one.
std::u16string_view chooseForm(std::u16string_view longText, std::u16string_view shortText, bool wantsLong,
                               std::u16string_view original) {
    const std::u16string_view wanted = wantsLong ? longText : shortText;
    const std::u16string_view other = wantsLong ? shortText : longText;
    // A form equal to the original counts as untranslated. If the long form of "Start" is again
    // "Start" and the short form is "Go", "Go" is taken although the long form was wanted.
    if (wanted != original && !wanted.empty() && wanted.find(noTranslation) == std::u16string_view::npos) {
        return wanted;
    }
    // The other form is not tested for the mark of a missing translation; lookup sorts out a text
    // that consists of the mark alone.
    if (!other.empty()) {
        return other;
    }
    return wanted;
}

// If a language occurs more than once in an entry, the last translation counts. The result is
// empty when there is none, and otherwise points into the entry.
std::u16string_view lastTranslation(const LanguageTexts::Entry& entry, int16_t number) {
    std::u16string_view found;
    for (const LanguageTexts::Translation& t : entry.translations) {
        if (t.language == number) {
            found = t.text;
        }
    }
    return found;
}

} // namespace

// --- Sections ------------------------------------------------------------------------------

bool LanguageTexts::Section::nextKey(std::u16string& key) {
    // Without a position the iteration begins at the first key. At the end it answers true, leaves
    // `key` alone and forgets the position, so the next call starts over.
    auto it = position_.value_or(texts_.cbegin());
    if (it == texts_.cend()) {
        position_.reset();
        return true;
    }
    key = it->first;
    position_ = ++it;
    return false;
}

LanguageTexts::~LanguageTexts() {
    // Each section owns the rest of the chain; freeing it in a loop keeps long chains off the stack.
    std::unique_ptr<Section> section = std::move(head_);
    // The move empties next_ before the old section is deleted, so no section takes the rest of
    // the chain with it.
    while (section) {
        section = std::move(section->next_);
    }
}

// The new section is empty and at the head, so lookup finds nothing until it gets its first entry.
// The chain owns the section; the reference stays good when more sections are pushed.
LanguageTexts::Section& LanguageTexts::pushSection(std::string name, std::string origin) {
    // An empty section that goes behind the new one ends every lookup before the older sections.
    if (head_ && head_->texts_.empty()) {
        lookupIndex_.clear();
    }
    auto section = std::make_unique<Section>(std::move(name), std::move(origin));
    section->next_ = std::move(head_);
    head_ = std::move(section);
    return *head_;
}

// A key that occurs again is reported but still stored. Within one section it replaces the earlier
// entry, in a newer section it hides the older one. The index points to the stored entry, so
// entries must not be moved or removed without bringing the index up to date.
void LanguageTexts::addEntry(Section& section, const std::u16string& key, Entry entry) {
    // Every section counts here, the one being filled and those behind an empty one included.
    if (everyKey_.count(key) != 0) {
        errHandler().report(platform::utf16ToWindows1252(key), multipleDefine);
    }
    const auto [stored, inserted] = section.texts_.insert_or_assign(key, std::move(entry));
    everyKey_.insert(stored->first);
    if (&section == head_.get()) {
        // The newest section is asked first.
        lookupIndex_.insert_or_assign(stored->first, &stored->second);
    } else {
        // A newer section may already have this key, or an empty one may lie in front, so the
        // index is built again at the next lookup.
        lookupIndexCurrent_ = false;
    }
}

void LanguageTexts::rebuildLookupIndex() {
    lookupIndex_.clear();
    Section* section = head_.get();
    if (section && section->texts_.empty()) {
        section = section->next();
    }
    for (; section && !section->texts_.empty(); section = section->next()) {
        for (auto& [key, entry] : section->texts_) {
            // The walk goes from the newest section to older ones and an existing key is not
            // overwritten, so the newest entry wins as it does in addEntry.
            lookupIndex_.try_emplace(key, &entry);
        }
    }
    lookupIndexCurrent_ = true;
}

// `from` itself is searched too, so to go on after a hit the caller passes the section behind it.
// Null means the head, so a caller stepping through the chain must stop at null itself or it
// begins again.
const LanguageTexts::Section* LanguageTexts::findSection(std::string_view name, const Section* from) const {
    for (const Section* s = from ? from : head_.get(); s; s = s->next()) {
        if (s->name() == name) {
            return s;
        }
    }
    return nullptr;
}

// --- Language selection and lookup ------------------------------------------------------------

void LanguageTexts::setLanguage(int16_t number) {
    language_ = number;
    const std::optional<int16_t> textLength = displayMetrics_ ? displayMetrics_->textLength() : std::nullopt;
    if (!textLength) {
        return;
    }
    // Length 1 asks for short texts and other values for long ones: 3 becomes 103 with length 1,
    // and 103 becomes 3 with length 0. Without a value from the display the number stays as given.
    if (*textLength == 1) {
        if (language_ < 100) {
            language_ = static_cast<int16_t>(language_ + 100);
        }
    } else if (language_ >= 100) {
        language_ = static_cast<int16_t>(language_ - 100);
    }
}

int16_t LanguageTexts::translate(std::u16string& text, int16_t mark) {
    return lookup(text, language_, mark);
}

int16_t LanguageTexts::translate(std::string& text, int16_t mark) {
    std::u16string wide = platform::windows1252ToUtf16(text);
    const int16_t result = lookup(wide, language_, mark);
    text = platform::utf16ToWindows1252(wide);
    return result;
}

// Answers the entry's number, or -1 when the text is not found. A number does not mean that the
// text changed: an entry without a usable translation leaves it as written.
int16_t LanguageTexts::lookup(std::u16string& text, int16_t language, int16_t mark) {
    // A refused language file leaves an empty section at the head; it ends the lookup, so that a
    // broken file shows the texts as written rather than those of older sections.
    if (text.empty() || !head_ || head_->texts_.empty()) {
        return -1;
    }
    if (!lookupIndexCurrent_) {
        rebuildLookupIndex();
    }
    const auto found = lookupIndex_.find(text);
    if (found == lookupIndex_.end()) {
        return -1;
    }
    Entry& entry = *found->second;
    // With mark 0 a caller can look a text up without counting it as used. Entries without
    // translations are not marked, so writeUnusedList names them in any case.
    if (mark != 0 && !entry.translations.empty()) {
        entry.used = mark;
    }
    const WantedNumbers wanted = wantedNumbers(language);
    const std::u16string_view longText = lastTranslation(entry, wanted.longNumber);
    const std::u16string_view shortText = lastTranslation(entry, wanted.shortNumber);
    std::u16string_view choice = chooseForm(longText, shortText, wanted.wantsLong, text);

    const int16_t standard = standardLanguage();
    const bool hasFallback = standard >= 0 && head_->languages_ && head_->languages_->count() >= standard;
    if (hasFallback && (isNoText(choice) || choice == text)) {
        // The standard language is searched in the form that was wanted first, so a display for
        // short texts gets its short text if there is one.
        const WantedNumbers fallback = wantedNumbers(standard);
        choice = chooseForm(lastTranslation(entry, fallback.longNumber),
                            lastTranslation(entry, fallback.shortNumber), wanted.wantsLong, text);
    }
    // Without any translation the text stays as it was written.
    if (!choice.empty() && choice != std::u16string_view(&noTranslation, 1)) {
        text = std::u16string(choice);
    }
    return entry.number;
}

// Answers 1 when the text is found and 0 when the chain ends without it. 0xFFFF stands for an
// empty text or for an empty section met first, the point where lookup stops as well. A caller
// testing for non-zero would take 0xFFFF as found.
uint16_t LanguageTexts::contains(std::u16string_view text) const {
    if (text.empty()) {
        return 0xFFFF;
    }
    for (const Section* section = head_.get(); section; section = section->next()) {
        if (section->texts_.empty()) {
            return 0xFFFF;
        }
        if (section->texts_.count(std::u16string(text)) != 0) {
            return 1;
        }
    }
    return 0;
}

// --- Importing ---------------------------------------------------------------------------------

int LanguageTexts::importLanguageFile(std::string_view name) {
    const std::string fileName = "..\\ksml\\" + std::string(name);
    // The section is pushed before the file is read, so it is in the chain even when the import
    // fails, and then has no entries.
    Section& section = pushSection(std::string(name), "");
    // No language has number 0, so translations are not selected by language again until
    // setLanguage is called.
    language_ = 0;

    const std::filesystem::path path = FDresolveFile(fileName.c_str(), false);
    // A file that is missing or cannot be read gives empty data and fails at the test for "ID"
    // below, with the same message.
    const std::string data = path.empty() ? std::string() : platform::readFileBytes(path).value_or(std::string());

    std::size_t pos = 0;
    std::vector<std::string> fields;
    readLine(data, pos, fields);
    if (fields.empty() || fields[0] != "ID") {
        errHandler().send(ErrHandler::Severity::LastLogLine,
                          "im Languagefile " + std::string(name) + " fehlt die Sprachauswahlzeile (ID GR UK ...)\r\n");
        return 1;
    }
    auto languages = std::make_unique<LanguageList>();
    for (std::size_t i = 1; i < fields.size(); ++i) {
        languages->addLanguage(fields[i]);
    }

    bool anyLine = false;
    // A last line that ends with the file, without a line break, counts like any other: files
    // saved by editors often lack the final break, and its translations would be lost.
    for (;;) {
        const FieldEnd end = readLine(data, pos, fields);
        if (fields.empty()) {
            break; // the file ended right after a line break
        }
        anyLine = true;
        Entry entry;
        // Each line starts again at the first language. Under "ID,GR,UK" the line
        // "Motor,Antrieb,Drive" stores Antrieb for 1 and Drive for 2 under the key Motor.
        languages->rewind();
        // Since empty fields vanish, a missing translation needs a placeholder in the file, a
        // blank or the mark for no translation; otherwise the following texts move to the wrong
        // language.
        for (std::size_t i = 1; i < fields.size(); ++i) {
            entry.translations.push_back({languages->nextNumber(), platform::windows1252ToUtf16(fields[i])});
        }
        addEntry(section, platform::windows1252ToUtf16(fields[0]), std::move(entry));
        if (end == FieldEnd::EndOfFile) {
            break;
        }
    }
    section.languages_ = std::move(languages);
    // A file with a header but no texts answers 1 without a log line. Its section keeps the
    // languages but stays empty and ends lookups.
    if (!anyLine) {
        return 1;
    }
    errHandler().send(ErrHandler::Severity::Log, "das Languagefile " + std::string(name) + " wurde importiert\r\n");
    return 0;
}

// Reads a block such as ID, GR, UK; Motor: 20, "Antrieb", "Drive"; up to a closing brace or the
// end of the text. The number is the greatest length, in characters or, with a "p" behind it, in
// pixels. Answers 0 as soon as one record was stored, even if others were reported as incomplete.
int LanguageTexts::importTextDefinitions(std::u16string_view text, std::string_view type, std::string_view origin) {
    Section& section = pushSection(type.empty() ? std::string("Modul?") : std::string(type), std::string(origin));
    auto languages = std::make_unique<LanguageList>();

    // Header: "ID", then the codes, separated by "," or ":", ended by ";".
    const std::size_t headerEnd = text.find(u';');
    const std::u16string_view header = text.substr(0, headerEnd);
    std::size_t start = 0;
    bool first = true;
    while (start <= header.size()) {
        std::size_t end = header.find_first_of(u",:", start);
        if (end == std::u16string_view::npos) {
            end = header.size();
        }
        const std::u16string_view code = trimmed(header.substr(start, end - start));
        // The first piece is passed over without checking that it reads "ID", and empty pieces are
        // ignored.
        if (!first && !code.empty()) {
            languages->addLanguage(platform::utf16ToWindows1252(code));
        }
        first = false;
        start = end + 1;
    }
    // The list must be in the section before the records are read, since they take their language
    // numbers from there.
    section.languages_ = std::move(languages);
    if (headerEnd == std::u16string_view::npos) {
        return 1;
    }

    const auto malformed = [&](std::u16string_view key) {
        errHandler().report("TEXTDEF " + section.name() + ": record \"" + platform::utf16ToWindows1252(key) +
                                "\" is not complete",
                            ErrHandler::freeText);
    };

    std::size_t pos = headerEnd + 1;
    bool anyRecord = false;
    for (;;) {
        skipBlanks(text, pos);
        if (pos >= text.size() || text[pos] == u'}') {
            break;
        }
        const std::size_t keyEnd = text.find_first_of(u",;:", pos);
        const std::u16string key(
            text.substr(pos, keyEnd == std::u16string_view::npos ? std::u16string_view::npos : keyEnd - pos));
        // Only ":" may follow a key. Blanks in front of the key were skipped, but blanks between
        // key and colon remain part of it.
        if (keyEnd == std::u16string_view::npos || text[keyEnd] != u':') {
            malformed(key);
            if (keyEnd == std::u16string_view::npos) {
                break;
            }
            // The search begins at the character that ended the key, so if that is already ";"
            // just this piece is skipped and the next record is kept.
            const std::size_t recordEnd = text.find(u';', keyEnd);
            pos = recordEnd == std::u16string_view::npos ? text.size() : recordEnd + 1;
            continue;
        }
        pos = keyEnd + 1;
        skipBlanks(text, pos);
        // A record without a number keeps 0, which means no limit.
        int maxLength = 0;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // The cap keeps the next multiplication by ten within the range of int, however many
            // digits follow.
            maxLength = std::min(maxLength * 10 + (text[pos] - u'0'), 1000000);
            ++pos;
        }
        const bool pixels = pos < text.size() && text[pos] == u'p';
        if (pixels) {
            ++pos;
        }
        skipBlanks(text, pos);

        Entry entry;
        section.languages_->rewind();
        bool complete = false;
        // A key with a length but no translations is a complete record; it is stored with an empty
        // entry.
        if (pos < text.size() && text[pos] == u';') {
            complete = true;
            ++pos;
        } else if (pos < text.size() && text[pos] == u',') {
            ++pos;
            for (;;) {
                skipBlanks(text, pos);
                if (pos >= text.size() || text[pos] != u'"') {
                    break;
                }
                // The text runs to the next quotation mark, so commas and semicolons may stand
                // inside it but a quotation mark may not.
                const std::size_t close = text.find(u'"', pos + 1);
                if (close == std::u16string_view::npos) {
                    break;
                }
                const int16_t language = section.languages_->nextNumber();
                entry.translations.push_back(
                    {language, fitTranslation(key, std::u16string(text.substr(pos + 1, close - pos - 1)), maxLength,
                                              pixels, language)});
                pos = close + 1;
                skipBlanks(text, pos);
                if (pos < text.size() && text[pos] == u',') {
                    ++pos;
                    continue;
                }
                if (pos < text.size() && text[pos] == u';') {
                    ++pos;
                    complete = true;
                }
                break;
            }
        }
        if (!complete) {
            malformed(key);
            // The search starts where reading stopped. After a missing closing quotation mark, a
            // semicolon inside that text therefore counts as the end of the record.
            const std::size_t recordEnd = text.find(u';', pos);
            pos = recordEnd == std::u16string_view::npos ? text.size() : recordEnd + 1;
            continue;
        }
        // These keys are also collected in reading order for nextListEntry.
        if (key.find(u"XTXT") != std::u16string::npos) {
            xtxtKeys_.push_back(key);
        }
        addEntry(section, key, std::move(entry));
        anyRecord = true;
    }
    return anyRecord ? 0 : 1;
}

// Answers the translation, shortened and reported if one of its lines is wider than the limit.
// Lines are split at the two characters "\n" and measured separately: with limit 5, "Start\nStop"
// has widths 5 and 4 and fits, although it is 11 characters long.
std::u16string LanguageTexts::fitTranslation(const std::u16string& key, std::u16string translation, int maxLength,
                                             bool pixels, int16_t language) const {
    const auto limit = static_cast<std::size_t>(std::max(maxLength, 0));
    // A translation that equals its key is cut to the limit without measuring its lines and
    // without a message.
    if (translation == key) {
        if (maxLength > 0 && translation.size() > limit) {
            translation.resize(limit);
        }
        return translation;
    }
    if (maxLength <= 0) {
        return translation;
    }
    int charWidth = 1;
    if (pixels && displayMetrics_) {
        // Without a width from the display a character counts as 1.
        charWidth = displayMetrics_->charWidth().value_or(1);
    }
    bool tooWide = false;
    int width = 0;
    for (std::size_t i = 0; i < translation.size(); ++i) {
        const char16_t c = translation[i];
        if (c == u'\\' && i + 1 < translation.size()) {
            if (translation[i + 1] == u'n') {
                // The result is carried along because the width starts again at 0; a later short
                // line must not hide an earlier one that was too wide.
                tooWide = tooWide || width > maxLength;
                width = 0;
                ++i;
                continue;
            }
            // A control sequence of the display takes no place of its own; "\s" has one more
            // character behind it.
            i += translation[i + 1] == u's' ? 2 : 1;
            width -= 1;
            continue;
        }
        if (!pixels) {
            width += 1;
        } else if (c > 2048 && language != languageJK) {
            // Characters above 2048 take 16 pixels here, so three of them need 48 and exceed a
            // limit of 40p. For JK the display's character width is used instead.
            width += 16;
        } else {
            width += charWidth;
        }
    }
    tooWide = tooWide || width > maxLength;
    if (!tooWide) {
        return translation;
    }
    // Kept before the cut, so that the message shows the whole text.
    const std::string original = platform::utf16ToWindows1252(translation);
    // The limit may be larger than the number of characters, and a plain resize would then append
    // null characters.
    translation.resize(std::min(translation.size(), limit));
    ErrHandler& handler = errHandler();
    // Names key and language in the message, such as "Motor (GR)". The context has to be popped
    // again, or it would stay on the stack for later messages.
    handler.pushContext(platform::utf16ToWindows1252(key) + " (" + LanguageList::codeOf(language) + ")");
    handler.report(original, textTooLong);
    handler.popContext();
    return translation;
}

// --- Languages of the sections ----------------------------------------------------------------

int16_t LanguageTexts::getLanguageCount() const {
    return head_ && head_->languages_ ? head_->languages_->count() : 0;
}

int16_t LanguageTexts::headLanguageCount() const {
    return head_ && head_->languages_ ? head_->languages_->countPresent() : 0;
}

void LanguageTexts::markLanguages(LanguageFlags& flags) const {
    // Goes through the whole chain, past empty sections too, so languages that lookup cannot reach
    // are also marked.
    for (const Section* s = head_.get(); s; s = s->next()) {
        if (s->languages_) {
            s->languages_->markPresent(flags);
        }
    }
}

// --- Writing -------------------------------------------------------------------------------

void LanguageTexts::writeTextDefinitions(const LanguageFlags& flags, std::u16string& text) const {
    // Writes records in the form importTextDefinitions reads, without the header. The caller's
    // header must name the flagged languages in ascending order, because the translations are
    // matched by position.
    for (const Section* s = head_.get(); s; s = s->next()) {
        for (const auto& [key, entry] : s->texts_) {
            text += key;
            // Length 0 means no limit, so reading the record back shortens nothing.
            text += u": 0, ";
            bool firstPiece = true;
            // Long-text languages are written, the short ones from 101 on are not. At least one
            // flag below 50 must be set: without a translation after the comma the importer takes
            // the record as incomplete.
            for (int16_t number = 0; number < 50; ++number) {
                if (flags[static_cast<std::size_t>(number)] == 0) {
                    continue;
                }
                bool any = false;
                for (const Translation& t : entry.translations) {
                    if (t.language != number) {
                        continue;
                    }
                    text += firstPiece ? u"\"" : u", \"";
                    text += t.text;
                    text += u'"';
                    firstPiece = false;
                    any = true;
                }
                // A missing translation still gets its place. With 1 and 2 flagged and just a
                // German text, the record reads Motor: 0, "Antrieb", " "; so that the second place
                // stays with UK.
                if (!any) {
                    text += firstPiece ? u"\" \"" : u", \" \"";
                    firstPiece = false;
                }
            }
            text += u";\r\n";
        }
    }
}

// An empty text means there is no further key. The position is not set back, so keys from a later
// import are still handed out afterwards.
std::u16string LanguageTexts::nextListEntry() {
    if (listPosition_ >= xtxtKeys_.size()) {
        return {};
    }
    return xtxtKeys_[listPosition_++];
}

// Has to run after the lookups whose marks it reads; before them every entry would count as
// unused. Answers false, after an error message, when the file could not be written.
bool LanguageTexts::writeUnusedList(const std::function<void(std::u16string&)>& unusedBitmaps) const {
    std::vector<const Section*> oldestFirst;
    for (const Section* s = head_.get(); s; s = s->next()) {
        oldestFirst.push_back(s);
    }
    // The chain runs from newest to oldest, the list is wanted in the order of import.
    std::reverse(oldestFirst.begin(), oldestFirst.end());

    std::u16string text;
    for (const Section* s : oldestFirst) {
        if (s->texts_.empty()) {
            continue;
        }
        text += u"\r\n";
        text += platform::windows1252ToUtf16(s->origin());
        text += u"\r\n";
        for (const auto& [key, entry] : s->texts_) {
            if (entry.used != 0) {
                continue;
            }
            text += key;
            // The first translation stored is added for orientation, whatever its language.
            if (!entry.translations.empty()) {
                text += u'\t';
                text += entry.translations.front().text;
            }
            text += u"\r\n";
        }
    }
    text += u"\r\nUnused Bitmaps:\r\n";
    // The function may be missing; the heading is written all the same. It appends its own lines
    // to the text.
    if (unusedBitmaps) {
        unusedBitmaps(text);
    }

    // One of the compilation's files, in its output folder and put in place with them.
    if (!FDwriteOutputFile("unused.txt", platform::encodeUtf16Le(text, true))) {
        const std::filesystem::path path = FDgetOutputFolder() / "unused.txt";
        errHandler().send(ErrHandler::Severity::Error, "unused.txt kann nicht geschrieben werden: " +
                                                           platform::utf8ToWindows1252(path.string()));
        return false;
    }
    return true;
}
