/*
 * Keeps the texts of an energy profile, links it to its energy group and turns its behavior
 * template into the equation text for one element. The attributes and the model's energy groups
 * must be in place before resolveEGroup runs, since it looks the stored name up at once. The
 * expansion reads only the behavior and the context, so it works without a resolved group. It
 * replaces placeholders from left to right in a copy, leaving the profile unchanged.
 */
#include "lumeno/elements/EProfile.h"

#include "lumeno/model/ModelRoots.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <optional>
#include <vector>

namespace {

constexpr int unknownVariable = 225;
constexpr int invalidArgumentIndex = 226;
constexpr int argumentNotPassed = 227;
constexpr int unknownEnergyGroup = 229;

bool isArgumentSeparator(char c) {
    return c == ',' || c == ' ' || c == '$';
}

// The tokens are views into `arguments`, whose characters must outlive them. A run of separators
// counts as one, so "a,,b $c" gives a, b, c: an empty argument takes no index.
std::vector<std::string_view> argumentTokens(std::string_view arguments) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < arguments.size()) {
        while (at < arguments.size() && isArgumentSeparator(arguments[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < arguments.size() && !isArgumentSeparator(arguments[at])) {
            ++at;
        }
        // Trailing separators leave nothing to read, and no empty token is added for them.
        if (at > start) {
            tokens.push_back(arguments.substr(start, at - start));
        }
    }
    return tokens;
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The index text of "$arg[...]" at `dollar`, or nothing when the brackets do not follow.
std::optional<std::string_view> argumentIndexText(std::string_view text, std::size_t dollar) {
    // The caller has already matched the four characters of "$arg"; a text ending right there
    // fails the size test.
    const std::size_t open = dollar + 4;
    if (open >= text.size() || text[open] != '[') {
        return std::nullopt;
    }
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return text.substr(open + 1, close - open - 1);
}

} // namespace

void EProfile::setAttr(std::string_view name, std::u16string value) {
    if (name == "Desc") {
        desc_ = std::move(value);
    } else if (name == "Info") {
        info_ = std::move(value);
    } else if (name == "Behavior") {
        behavior_ = std::move(value);
    } else if (name == "EGroup") {
        // This changes only the name; group_ keeps its value until resolveEGroup runs again.
        egroup_ = std::move(value);
    }
}

std::string EProfile::getEGroupName() const {
    // The same conversion as the groups' names, so that any name of the code page is found.
    return platform::utf16ToWindows1252(egroup_);
}

void EProfile::resolveEGroup() {
    const auto& groups = modelRoots().energyGroups;
    const std::string name = getEGroupName();
    const auto found = groups.find(name);
    if (found == groups.end()) {
        errHandler().sendMessage(name, context_, unknownEnergyGroup);
        group_ = nullptr;
        return;
    }
    // Points at the entry inside the run's groups, which must stay in place while the profile is
    // used.
    group_ = &found->second;
}

std::string expandProfileText(const EProfile& profile, std::string_view act, std::string_view arguments,
                              std::string_view callContext) {
    const std::vector<std::string_view> tokens = argumentTokens(arguments);
    std::string text = platform::utf16ToWindows1252(profile.getBehavior());
    ErrHandler& handler = errHandler();
    // Every "$" before `from` has been replaced. The search goes on behind each inserted text, so
    // that an element name holding a "$" can never make the expansion run on for ever.
    std::size_t from = 0;
    // With act "P1" and arguments "5", "$act*$arg[0]" first becomes "P1*$arg[0]" with `from` at 2,
    // then "P1*5".
    for (std::size_t dollar = text.find('$'); dollar != std::string::npos; dollar = text.find('$', from)) {
        const std::string_view rest = std::string_view(text).substr(dollar);
        std::string_view replacement;
        std::size_t span = 0;
        std::optional<std::string_view> indexText;
        if (rest.starts_with("$act")) {
            replacement = act;
            span = 4;
        } else if (rest.starts_with("$arg") && (indexText = argumentIndexText(text, dollar))) {
            // Six covers "$arg[" and "]", so "$arg[12]" spans 8 characters.
            span = indexText->size() + 6;
            const int32_t index = platform::atoiC(*indexText);
            // A zero counts only if the text holds nothing but zeros; otherwise a word read as 0
            // would silently take the first argument.
            if ((index == 0 && indexText->find_first_not_of('0') != std::string_view::npos) || index < 0) {
                handler.sendMessage("$arg[" + std::string(*indexText) + "]", profile.getContext(),
                                    invalidArgumentIndex);
            } else if (static_cast<std::size_t>(index) >= tokens.size()) {
                // A missing argument is reported where the profile is called, a bad index where
                // the template stands. In both cases the replacement stays empty and the reference
                // disappears.
                handler.sendMessage(*indexText, callContext, argumentNotPassed);
            } else {
                replacement = tokens[static_cast<std::size_t>(index)];
            }
        } else {
            // Also a "$arg" without its brackets: nothing can replace it, and left standing it
            // would be met again at once.
            std::size_t end = dollar + 1;
            while (end < text.size() && isNameCharacter(text[end])) {
                ++end;
            }
            handler.sendMessage(text.substr(dollar, end - dollar), profile.getContext(), unknownVariable);
            return {};
        }
        const std::string inserted(replacement);
        // `rest` and `indexText` view this buffer, which the replacement may move, so neither may
        // be used afterwards.
        text.replace(dollar, span, inserted);
        from = dollar + inserted.size();
    }
    return text;
}
