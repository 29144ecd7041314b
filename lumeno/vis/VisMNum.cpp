/*
 * Keeps a chart of several elements: reads its attributes, binds its element names to elements of
 * a module, and stores the view settings of its channels in a text file that several charts share.
 * Names, elements and channels run in parallel, one index for each element. The settings key is
 * made from the module and the number that bindToInstance assigns, so binding comes before saving
 * or loading. restoreSavedZoomOnce in turn relies on the loaded marks that loadSettings leaves in
 * the channels.
 */
#include "lumeno/vis/VisMNum.h"

#include "lumeno/elements/Element.h"
#include "lumeno/import/FatalError.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/vis/Coordinates.h"
#include "lumeno/vis/VisDef.h"
#include "lumeno/vis/VisMNumDefs.h"
#include "lumeno/vis/VisState.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr int messageDefinitionNotFound = 4;
constexpr int messageInvalidDefinition = 67;
constexpr int messageBadFormatChars = 85;
constexpr int16_t fatalMissingElement = -12;
constexpr int16_t fatalUnknownDefinition = -20;
constexpr int16_t elementFieldUserType = 11;
constexpr std::size_t nameLimit = VisMNum::nameSize - 1;

constexpr std::string_view entrySeparator = " : ";
// The line break belongs to the end mark: it puts the next entry at a line's start, where
// findEntry looks for it.
constexpr std::string_view entryEnd = "; \n";

// The start of the key's entry: the key at a line's start followed by the separator, so that
// "Pump_1" never takes the entry of "Pump_10" or "MainPump_1".
std::size_t findEntry(std::string_view file, std::string_view key) {
    std::size_t at = 0;
    while ((at = file.find(key, at)) != std::string_view::npos) {
        const bool lineStart = at == 0 || file[at - 1] == '\n';
        // A match lies inside the file, so substr starts at the file's end at the latest and does
        // not throw; a text cut short there just compares unequal.
        if (lineStart && file.substr(at + key.size(), entrySeparator.size()) == entrySeparator) {
            return at;
        }
        // Moving on by the key's length needs a key that is not empty; settingsKey ensures it by
        // adding an underscore and a number.
        at += key.size();
    }
    return std::string_view::npos;
}

// The text after "<key>=" in a channel part; nothing when the part does not name the key.
std::optional<std::string_view> valueOf(std::string_view part, std::string_view key) {
    std::size_t at = 0;
    while ((at = part.find(key, at)) != std::string_view::npos) {
        const bool wordStart = at == 0 || part[at - 1] == '(' || part[at - 1] == ' ';
        if (wordStart && part.substr(at + key.size(), 1) == "=") {
            // The view runs to the end of the part: for "(BC=5 FC=7)" the key BC gives "5 FC=7)",
            // and the conversion has to stop at the blank.
            return part.substr(at + key.size() + 1);
        }
        at += key.size();
    }
    return std::nullopt;
}

// A key that the part does not name leaves its field unchanged, so the channel must hold its
// defaults before the call.
void applyPart(std::string_view part, ChartChannelSettings& channel) {
    const auto readInt = [&](std::string_view key, int32_t& target) {
        if (const auto value = valueOf(part, key)) {
            target = platform::atoiC(*value);
        }
    };
    readInt("BC", channel.fillColor);
    readInt("FC", channel.curveColor);
    readInt("LA", channel.lineStyle);
    readInt("SK", channel.show);
    // Whatever non-zero number the file holds becomes 1; autoZoom is treated the same way below.
    channel.show = channel.show != 0 ? 1 : 0;
    readInt("AZ", channel.autoZoom);
    channel.autoZoom = channel.autoZoom != 0 ? 1 : 0;
    readInt("ZY", channel.yZoomIndex);
    readInt("ZX", channel.timeZoomLevel);
    if (const auto value = valueOf(part, "YS")) {
        channel.yOffset = static_cast<float>(platform::atofC(*value));
    }
    channel.loaded = 1;
}

} // namespace

VisMNum::VisMNum() {
    ++visState().chartCount;
}

// The copy points to the same definition and elements as the source. The module, the chart number
// and the channel settings are not taken over, so the copy needs its own bindToInstance before its
// settings are saved or loaded. It raises the chart count because the destructor lowers it for
// every object.
VisMNum::VisMNum(const VisMNum& source)
    : VisObj(), VisFormat(source), posX(source.posX), posY(source.posY), definition_(source.definition_),
      optionText_(source.optionText_), names_(source.names_), elements_(source.elements_) {
    setOrigin(source.getOrigin());
    setDid(source.getDid());
    ++visState().chartCount;
}

VisMNum::~VisMNum() {
    --visState().chartCount;
}

int32_t VisMNum::count() {
    return visState().chartCount;
}

void VisMNum::setAttr(std::string_view name, std::string_view value) {
    if (name == "ElemList") {
        setElementList(value);
    } else if (name == "Darstellungsart") {
        // An unknown name leaves definition_ null, even when a valid one was set before; check and
        // getDefinitionName allow for that.
        definition_ = findVisDef(value);
        if (!definition_) {
            reportFatalError(fatalUnknownDefinition, std::string(value), errHandler().getContextPath(), false);
        }
    } else if (name == "xpos") {
        posX = readNumber(value, "VisMNum->xpos: only number");
    } else if (name == "ypos") {
        posY = readNumber(value, "VisMNum->ypos: only number");
    } else if (name == "Option") {
        // The parser gets the origin as it stands now; an origin set later does not reach this
        // call.
        parse(value, getOrigin());
        optionText_ = std::string(value);
    } else if (name == "DID") {
        setDid(std::string(value));
    }
}

// Replaces the whole list: "A, B,,C" becomes A, B and C. Blanks and tabs go everywhere, also
// inside a name, and duplicates stay. The elements are null until bindToInstance finds them.
void VisMNum::setElementList(std::string_view value) {
    std::string list(value);
    std::erase_if(list, [](char c) { return c == ' ' || c == '\t'; });
    names_.clear();
    elements_.clear();
    std::size_t start = 0;
    bool tooMany = false;
    // The last part has no comma, so its end is the list's size and start then moves one past it,
    // which ends the loop. For "A,B" start takes the values 0, 2 and 4.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view part = std::string_view(list).substr(start, comma - start);
        start = comma + 1;
        if (part.empty()) {
            continue;
        }
        // Tested after the empty parts are skipped, so commas behind the last permitted name do
        // not raise the message.
        if (names_.size() == maxElements) {
            tooMany = true;
            break;
        }
        if (part.size() > nameLimit) {
            errHandler().report("VisMNum->ElemList: name too long, cut to 149 characters", ErrHandler::freeText);
        }
        names_.emplace_back(part.substr(0, nameLimit));
    }
    if (tooMany) {
        errHandler().report("VisMNum->ElemList: more than 10 elements, the rest is left out", ErrHandler::freeText);
    }
    elements_.assign(names_.size(), nullptr);
}

void VisMNum::setElements(std::vector<std::string> names, std::vector<Element*> elements) {
    names_ = std::move(names);
    elements_ = std::move(elements);
    // The names are cut first and set the length for both lists: surplus elements drop out and
    // missing ones become null.
    names_.resize(std::min(names_.size(), maxElements));
    elements_.resize(names_.size(), nullptr);
}

// Each call raises the module's counter, so binding the same chart again gives it another number
// and with it another settings key. Saved settings are therefore found again only when a module's
// charts are bound in the same order. Without a module only an empty name list succeeds.
bool VisMNum::bindToInstance(Modul* modul) {
    modul_ = modul;
    chartNumber_ = ++visState().chartNumbers[modul];
    elements_.assign(names_.size(), nullptr);
    if (!modul) {
        return names_.empty();
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        Modul* owner = nullptr;
        elements_[i] = modul->findElementRefIndexed(names_[i], &owner, getOrigin());
        if (!elements_[i]) {
            reportFatalError(fatalMissingElement, names_[i], getOrigin(), false);
            // The first missing element ends the binding: the ones before it stay bound, and it
            // and the rest are null.
            return false;
        }
    }
    return true;
}

VisMNumDef* VisMNum::chartDef() const {
    // Null both when no definition is set and when the definition is not one for multi-element
    // charts.
    return dynamic_cast<VisMNumDef*>(definition_);
}

std::string VisMNum::getDefinitionName() const {
    return definition_ ? definition_->name : std::string();
}

void VisMNum::check() {
    {
        // The inner block limits the place to this chart's own messages; it ends before the base's
        // check runs.
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        if (!definition_) {
            errHandler().report("VisMNum", messageDefinitionNotFound);
        } else {
            if (definition_->userType == elementFieldUserType) {
                errHandler().report(definition_->name, messageInvalidDefinition);
            }
            definition_->check();
        }
        if (optionText_.find_first_of("(){}+*\\/") != std::string::npos) {
            errHandler().report("VisMNum", messageBadFormatChars);
        }
    }
    VisObj::check();
}

// --- Settings file ---------------------------------------------------------------------------------

std::string VisMNum::settingsKey() {
    // The second chart bound in a module with the C name Pump gets "Pump_2"; without a module the
    // key is just the underscore and the number.
    return (modul_ ? modul_->getCName() : std::string()) + platform::formatC("_%d", chartNumber_);
}

// Builds "Pump_1 : T1(BC=... YS=...) ,T2(...) ,; " and a line break. loadSettings splits this at
// the commas and takes the text before the bracket as the name, so neither a name nor a value may
// contain a comma, and both methods must change together.
std::string VisMNum::settingsEntry() {
    std::string entry = settingsKey();
    entry += entrySeparator;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const ChartChannelSettings& c = channels[i];
        entry += names_[i];
        entry += '(';
        entry += platform::formatC("BC=%d FC=%d LA=%d SK=%d AZ=%d ZY=%d ZX=%d YS=%0.10f", c.fillColor, c.curveColor,
                                   c.lineStyle, c.show, c.autoZoom, c.yZoomIndex, c.timeZoomLevel,
                                   static_cast<double>(c.yOffset));
        entry += ") ,";
    }
    entry += entryEnd;
    return entry;
}

// Reads the whole file, takes out this chart's old entry, appends the new one and writes
// everything back, so other charts' entries survive while this one moves to the end. A chart
// without elements has nothing to save and reports success.
bool VisMNum::saveSettings(const std::filesystem::path& folder) {
    if (names_.empty()) {
        return true;
    }
    const std::filesystem::path path = folder / settingsFileName;
    std::string file;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        platform::FileContent content = platform::readWholeFile(path);
        if (!content.error.empty()) {
            // Rewriting what could not be read would lose the other charts' entries.
            return false;
        }
        file.assign(content.bytes.begin(), content.bytes.end());
    }
    const std::string key = settingsKey();
    if (const std::size_t at = findEntry(file, key); at != std::string::npos) {
        const std::size_t end = file.find(entryEnd, at);
        // When no end mark follows, the entry is taken to run to the end of the file.
        file.erase(at, end == std::string::npos ? std::string::npos : end - at + entryEnd.size());
    }
    file += settingsEntry();
    return platform::writeFileAtomic(path, file);
}

// Resets the channels first, so a file that cannot be read or has no entry for this chart leaves
// defaults and not the settings of an earlier load.
void VisMNum::loadSettings(const std::filesystem::path& folder) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        channels[i] = ChartChannelSettings{};
    }
    const platform::FileContent content = platform::readWholeFile(folder / settingsFileName);
    if (content.error.empty()) {
        const std::string file(content.bytes.begin(), content.bytes.end());
        const std::string key = settingsKey();
        if (const std::size_t at = findEntry(file, key); at != std::string::npos) {
            const std::size_t begin = at + key.size() + entrySeparator.size();
            const std::size_t end = std::min(file.find(entryEnd, begin), file.size());
            std::string_view parts = std::string_view(file).substr(begin, end - begin);
            // Parts and names are compared place by place. If T1 and T2 were saved and the chart
            // now shows only T2, the first part names T1, does not match, and T2 keeps its
            // defaults.
            for (std::size_t i = 0; i < names_.size() && !parts.empty(); ++i) {
                const std::size_t comma = std::min(parts.find(','), parts.size());
                const std::string_view part = parts.substr(0, comma);
                parts.remove_prefix(std::min(comma + 1, parts.size()));
                const std::size_t open = part.find('(');
                if (open != std::string_view::npos && part.substr(0, open) == names_[i]) {
                    applyPart(part.substr(open), channels[i]);
                }
            }
        }
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        // Channels without saved settings get the background colour and the table colour of their
        // index. Their loaded mark stays 0, so restoreSavedZoomOnce passes over them.
        if (channels[i].loaded == 0) {
            channels[i].fillColor = bkColor;
            channels[i].curveColor = colorTable[i];
        }
    }
}

// The mark is kept in the plug-in system and not in the chart, so the first chart with a loaded
// channel decides for all. A chart without one leaves the mark at 0, and a later chart can still
// restore.
void VisMNum::restoreSavedZoomOnce() {
    PlugInSystem* system = plugInSystem();
    if (!system || system->chartZoomRestored != 0) {
        return;
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (channels[i].loaded == 0) {
            continue;
        }
        if (Element* element = elements_[i]) {
            element->setYZoomIndex(channels[i].yZoomIndex);
            element->setYOffset(channels[i].yOffset);
        }
        // The time zoom belongs to the whole system, so it is set even when the channel's element
        // is null, and one channel is enough.
        system->setZoomLevel(channels[i].timeZoomLevel);
        system->chartZoomRestored = 1;
        return;
    }
}
