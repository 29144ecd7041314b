#include "pagora/html/DocText.h"

#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace {

// German first, English second; Windows-1252.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> dokuCaptions = {{
    {"Systeminformationen", "System informations"},
    {"Elemente", "Elements"},
    {"Module", "Modules"},
    {"Embedded HMI", "Embedded HMI"},
    {"HMI-\xDC"
     "bersicht",
     "HMI-overview"},
    {"Globale Teile", "Globals"},
    {"Status", "State"},
    {"Titel", "Title"},
    {"", ""},
    {"Projekt Version", "Project version"},
    {"generiert", "created"},
    {"und weitere Instanzen", "and further Instances"},
    {"Modul", "Module"},
    {"Struktur", "Structure"},
    {"Erl\xE4uterung", "Description"},
    {"HMI-Navigation", "HMI-Navigation"},
    // The link back to the main page that ends every page.
    {"zur\xFC"
     "ck zur Hauptseite",
     "back to the main page"},
    // The title of the pages after the project's, and the frameless entry's start page.
    {"Softwaredokumentation", "Software documentation"},
    {"Startseite", "Start page"},
}};

constexpr std::array<std::string_view, 12> germanMonths = {"Januar",    "Februar", "M\xE4rz",  "April",
                                                           "Mai",       "Juni",    "Juli",     "August",
                                                           "September", "Oktober", "November", "Dezember"};
constexpr std::array<std::string_view, 12> englishMonths = {"January",   "February", "March",    "April",
                                                            "May",       "June",     "July",     "August",
                                                            "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> englishDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};

template <typename Names> std::string_view nameOf(const Names& names, int index) {
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)]
                                                                : std::string_view();
}

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The date as "%A, %B %d, %Y" gives it in the "C" locale.
std::string englishLongDate(const platform::LocalTime& time) {
    return std::string(nameOf(englishDays, time.dayOfWeek)) + ", " +
           std::string(nameOf(englishMonths, time.month - 1)) + " " + twoDigits(time.day) + ", " +
           std::to_string(time.year);
}

template <typename Text>
void replaceAll(Text& text, std::basic_string_view<typename Text::value_type> what,
                std::basic_string_view<typename Text::value_type> with) {
    Text out;
    out.reserve(text.size());
    std::size_t from = 0;
    std::size_t at = 0;
    while ((at = text.find(what, from)) != Text::npos) {
        out.append(text, from, at - from);
        out.append(with);
        from = at + what.size();
    }
    out.append(text, from, Text::npos);
    text = std::move(out);
}

template <typename Text> Text escaped(std::basic_string_view<typename Text::value_type> text) {
    Text out;
    out.reserve(text.size());
    for (const auto c : text) {
        if (c == '&') {
            out.append({'&', 'a', 'm', 'p', ';'});
        } else if (c == '<') {
            out.append({'&', 'l', 't', ';'});
        } else if (c == '>') {
            out.append({'&', 'g', 't', ';'});
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The text is rebuilt once rather than erased in place, which for the element tables of a large
// project moved the rest of the text once per label. Neither word has a prefix that is also its
// suffix, so the first occurrence found in what is left is the one the front of the text holds,
// also where dropping one joins two halves of another.
void removeWithNext(std::string& text, std::string_view word) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        out.push_back(text[at++]);
        if (out.ends_with(word)) {
            out.resize(out.size() - word.size());
            if (at < text.size()) {
                ++at;
            }
        }
    }
    text = std::move(out);
}

void insertBeforeEach(std::string& text, std::string_view word, std::string_view inserted) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    std::size_t at = 0;
    while ((at = text.find(word, from)) != std::string::npos) {
        out.append(text, from, at - from);
        out.append(inserted);
        out.append(word);
        from = at + word.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// What lies between two vertical tabs goes with them; a vertical tab without a partner stays, with
// all after it.
void dropEnclosed(std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find('\v', from);
        const std::size_t partner = at == std::string::npos ? at : text.find('\v', at + 1);
        if (partner == std::string::npos) {
            break;
        }
        out.append(text, from, at - from);
        from = partner + 1;
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// Tags go; a "<" without a ">" after it stays, with all after it.
void dropTags(std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find('<', from);
        const std::size_t close = at == std::string::npos ? at : text.find('>', at + 1);
        if (close == std::string::npos) {
            break;
        }
        out.append(text, from, at - from);
        from = close + 1;
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// Both labels go with the one character after them (their colon); "Standardwert" leaves a tab in
// its place unless a "Wertebereich" before it took it along.
//
// The text is done from the front: `out` holds what is done and `text` from `next` on what is not.
// Dropping a "Wertebereich" joins the text before it to the text after it, which may make a new
// label of either kind; the last characters done are then put back in front of what is left
// (there is room, as the dropped label was longer) and looked at again. The next label of each kind
// is kept from one step to the next and only looked for again where the text changed: a project
// with few range labels would otherwise have the whole rest searched once per row.
void dropLabels(std::string& text) {
    constexpr std::string_view standard = "Standardwert";
    constexpr std::string_view range = "Wertebereich";
    static_assert(standard.size() == range.size());
    constexpr std::size_t labelSize = standard.size() + 1;
    constexpr std::size_t npos = std::string::npos;
    std::string out;
    out.reserve(text.size());
    std::size_t next = 0;
    const auto dropAt = [&](std::size_t at) { next = std::min(at + labelSize, text.size()); };
    // The first `word` from `next` on, where the text before `end` changed and `beyond` is the
    // first one at or after `end`.
    const auto firstOf = [&](std::string_view word, std::size_t end, std::size_t beyond) {
        const std::size_t limit = std::min(end + word.size() - 1, text.size());
        const std::size_t at = std::string_view(text.data(), limit).find(word, next);
        return at != npos ? at : beyond;
    };
    std::size_t s = text.find(standard);
    std::size_t r = text.find(range);
    while (s != npos || r != npos) {
        if (r == npos || (s != npos && s < r)) {
            out.append(text, next, s - next);
            out.push_back('\t');
            dropAt(s);
            s = text.find(standard, next);
            if (r != npos && r < next) {
                r = text.find(range, next);
            }
            continue;
        }
        out.append(text, next, r - next);
        dropAt(r);
        const std::size_t back = std::min(out.size(), range.size() - 1);
        std::size_t changedEnd = next;
        next -= back;
        text.replace(next, back, out, out.size() - back, back);
        out.resize(out.size() - back);
        if (s != npos) {
            // The "Standardwert" that goes with it is the first one left; dropping it moves the
            // text between the two labels up. When dropping the range label took the first letter
            // of the only one, there is none left to drop.
            const std::size_t again =
                firstOf(standard, changedEnd, s >= changedEnd ? s : text.find(standard, changedEnd));
            if (again != npos) {
                const std::size_t dropped = std::min(labelSize, text.size() - again);
                std::copy_backward(text.begin() + static_cast<std::ptrdiff_t>(next),
                                   text.begin() + static_cast<std::ptrdiff_t>(again),
                                   text.begin() + static_cast<std::ptrdiff_t>(again + dropped));
                next += dropped;
                changedEnd = std::max(changedEnd, again + dropped);
                s = text.find(standard, changedEnd);
            } else {
                s = npos;
            }
        }
        s = firstOf(standard, changedEnd, s);
        r = firstOf(range, changedEnd, text.find(range, changedEnd));
    }
    out.append(text, next, npos);
    text = std::move(out);
}

} // namespace

std::string_view getDokuCaption(int n, int16_t language) {
    if (n < 0 || n >= static_cast<int>(dokuCaptions.size())) {
        return "Text fehlt";
    }
    const auto& pair = dokuCaptions[static_cast<std::size_t>(n)];
    return language == 1 ? pair.first : pair.second;
}

std::u16string steuerzeichen2html(std::u16string text) {
    replaceAll<std::u16string>(text, u"\\n", u" ");
    std::u16string italic;
    bool open = false;
    std::size_t from = 0;
    std::size_t at = 0;
    while ((at = text.find(u"\\i", from)) != std::u16string::npos) {
        italic.append(text, from, at - from);
        italic += open ? u"</i>" : u"<i>";
        from = at + 2;
        open = !open;
    }
    italic.append(text, from, std::u16string::npos);
    if (open) {
        italic += u"</i>";
    }
    text = std::move(italic);
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\r') {
            continue;
        }
        if (c == u'\n') {
            out += u"<br>";
        } else if (c == u'\t') {
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string escapeMarkup(std::u16string_view text) {
    return escaped<std::u16string>(text);
}

std::string escapeMarkup(std::string_view text) {
    return escaped<std::string>(text);
}

std::string timeText(const platform::LocalTime& time) {
    return twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second);
}

std::string dateText(const platform::LocalTime& time, int16_t language) {
    if (language == 1) {
        return twoDigits(time.day) + "." + twoDigits(time.month) + "." + twoDigits(time.year);
    }
    return englishLongDate(time);
}

std::string startPageDateText(const platform::LocalTime& time, int16_t language) {
    if (language == 1) {
        return std::to_string(time.day) + ". " + std::string(nameOf(germanMonths, time.month - 1)) + " " +
               std::to_string(time.year) + "<br> \n";
    }
    return englishLongDate(time);
}

double leadingNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) {
        ++at;
    }
    if (at < text.size() && text[at] == '+') {
        ++at;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

std::string extractHeading(std::string_view prefix) {
    const std::size_t open = prefix.find("<h3");
    const std::size_t close = open == std::string_view::npos ? open : prefix.find('>', open);
    const std::size_t end = close == std::string_view::npos ? close : prefix.find("</h3>", close);
    if (end == std::string_view::npos) {
        return std::string(prefix);
    }
    return std::string(prefix.substr(close + 1, end - close - 1));
}

const std::string_view elementTextHeader =
    "Name\tTyp\tModul\tBeschreibung\tWertebereich\tStandardwert\tSelektion 1\tSelektion 1\tSelektion 2\t"
    "Selektion 2\tSelektion 3\tSelektion 3\tSelektion 4\tSelektion 4\tSelektion 5\tSelektion 5\r\n";

std::string tablesToText(std::string text) {
    std::erase(text, '\n');
    std::erase(text, '\r');
    removeWithNext(text, "Eingangsbereich");
    removeWithNext(text, "Ausgangsbereich");
    replaceAll<std::string>(text, "</td>", "\t");
    replaceAll<std::string>(text, "<br>", "\t");
    insertBeforeEach(text, "<td rowspan", "\r\n");
    for (const std::string_view mark : {"(Num.)", "(Sel.)", "(Zeit)", "(Time)", "(Dat.)", "(Text)"}) {
        insertBeforeEach(text, mark, "\t");
    }

    std::string tables;
    std::size_t from = 0;
    std::size_t start = 0;
    while ((start = text.find("<table", from)) != std::string::npos) {
        const std::string heading = extractHeading(std::string_view(text).substr(from, start - from));
        const std::size_t end = text.find("</table", start);
        if (end == std::string::npos) {
            // A table that never ends holds nothing that could be told from the text after it.
            break;
        }
        tables += "\r\n***";
        tables += heading;
        tables.append(text, start, end - start);
        tables += "\r\n";
        from = std::min(end + 8, text.size());
    }
    text = std::move(tables);
    dropEnclosed(text);
    dropTags(text);
    dropLabels(text);
    text.insert(0, elementTextHeader);
    return text;
}
