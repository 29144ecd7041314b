/*
 * Checks that the shipped text table can serve the run-time messages. Each number goes through
 * classifyRuntimeMessage to a key, and the key is looked up raw in the table, once per language,
 * so that a gap stays visible. The texts found are tested for being present, for having the same
 * number of "%s" places in both languages and, for chosen numbers, for an exact count. The last
 * test takes the other way, installing the table and letting getRuntimeMessageText build the
 * finished message.
 */
#include "interfaces/CLang.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every run-time message number that the system raises; each needs a text in the shipped table.
std::vector<int32_t> numbersInUse() {
    std::vector<int32_t> numbers;
    // Both ends are included, so add(10004, 10004) gives one number. The first two tests walk this
    // list alone: a number left out here has its text unchecked by them.
    const auto add = [&numbers](int32_t first, int32_t last) {
        for (int32_t n = first; n <= last; ++n) {
            numbers.push_back(n);
        }
    };
    // Errors.
    add(10001, 10002);
    add(10004, 10004);
    add(10006, 10006);
    add(10009, 10020);
    add(10023, 10025);
    add(10028, 10028);
    add(10030, 10032);
    add(10035, 10038);
    add(10045, 10055);
    add(10057, 10061);
    add(10063, 10067);
    // Warnings.
    add(20001, 20003);
    // Informations.
    add(30001, 30003);
    add(30006, 30008);
    add(30010, 30019);
    add(30022, 30022);
    add(30024, 30027);
    add(30029, 30035);
    add(30041, 30042);
    add(30045, 30055);
    add(30059, 30059);
    add(30062, 30062);
    add(30064, 30075);
    add(30078, 30079);
    add(30081, 30085);
    add(30088, 30088);
    return numbers;
}

// The stored line of a key for a 0-based language, without the fallback to the standard
// language, so that a missing German line cannot hide behind the English one.
std::u16string storedText(const CLang& table, const std::string& key, int32_t language) {
    // The table holds its keys as UTF-16 while the classifier gives narrow ones, so the key is
    // converted before the comparison.
    const std::u16string wide = platform::windows1252ToUtf16(key);
    for (const TextKey& candidate : table.keys()) {
        if (candidate.key == wide) {
            // Here last is the highest language index the key has, so a key with last 0 gives an
            // empty text for language 1 instead of reading the next key's line. With first 40 and
            // language 1 the line read is texts()[41].
            if (language > candidate.last) {
                return {};
            }
            return table.texts()[static_cast<std::size_t>(candidate.first + language)];
        }
    }
    return {};
}

// A single blank or a lone U+00F7 is a filled line without wording, so it counts as missing just
// like an empty one.
bool isNoText(const std::u16string& text) {
    return text.empty() || text == u" " || text == u"\u00F7";
}

int countPlaces(const std::u16string& text) {
    int count = 0;
    // The search resumes behind the two characters found: "%s %s" matches at 0 and at 3 and gives
    // 2.
    for (std::size_t at = text.find(u"%s"); at != std::u16string::npos; at = text.find(u"%s", at + 2)) {
        ++count;
    }
    return count;
}

class ShippedRuntimeMessageTexts : public RunTest {
protected:
    CLang table{"DlgTexte.txt", VORLANE_DATA_DIR};
};

TEST_F(ShippedRuntimeMessageTexts, EveryNumberInUseHasAGermanAndAnEnglishText) {
    // A table that did not load ends the test here, instead of one failure for each number and
    // language.
    ASSERT_EQ(table.quitCode(), 0);
    for (const int32_t number : numbersInUse()) {
        const std::string key = classifyRuntimeMessage(number).key;
        for (int32_t language = 0; language < 2; ++language) {
            EXPECT_FALSE(isNoText(storedText(table, key, language)))
                << number << " (" << key << ") language " << language + 1;
        }
    }
}

TEST_F(ShippedRuntimeMessageTexts, BothLanguagesHoldTheSamePlaces) {
    for (const int32_t number : numbersInUse()) {
        const std::string key = classifyRuntimeMessage(number).key;
        const int german = countPlaces(storedText(table, key, 0));
        EXPECT_EQ(german, countPlaces(storedText(table, key, 1))) << number;
        // Two is the limit because getRuntimeMessageText takes two details to fill in.
        EXPECT_LE(german, 2) << number;
    }
}

TEST_F(ShippedRuntimeMessageTexts, MessagesRaisedWithADetailShowIt) {
    struct Case {
        int32_t number;
        int places;
    };
    // 10028 has no wording of its own: without its place the operator would not see the fatal error.
    const Case cases[] = {
        {10001, 1}, {10009, 1}, {10020, 1}, {10023, 2}, {10024, 1}, {10025, 1}, {10028, 1}, {10055, 1},
        {30012, 1}, {30015, 1}, {30017, 1}, {30031, 1}, {30069, 1}, {30070, 1}, {30071, 1},
        {30081, 1}, {30082, 2}, {30083, 2},
    };
    for (const Case& c : cases) {
        const std::string key = classifyRuntimeMessage(c.number).key;
        for (int32_t language = 0; language < 2; ++language) {
            EXPECT_EQ(countPlaces(storedText(table, key, language)), c.places)
                << c.number << " language " << language + 1;
        }
    }
}

TEST_F(ShippedRuntimeMessageTexts, FatalErrorTextReachesTheOperatorInBothLanguages) {
    // setLanguage counts languages from 1, unlike storedText, which counts from 0.
    for (int32_t language = 1; language <= 2; ++language) {
        auto shipped = std::make_unique<CLang>("DlgTexte.txt", VORLANE_DATA_DIR);
        shipped->setLanguage(language);
        // The table is handed over with its ownership, so each pass builds a new one.
        setDlgTexts(std::move(shipped));
        std::u16string text;
        getRuntimeMessageText(10028, text, u"missing Element \"Motor\"", u"");
        EXPECT_NE(text.find(u"missing Element \"Motor\""), std::u16string::npos) << "language " << language;
        EXPECT_EQ(text.find(u"%s"), std::u16string::npos) << "language " << language;
        // The doubled backslash searches for a backslash followed by the letter n: the finished
        // text must not show that pair of characters.
        EXPECT_EQ(text.find(u"\\n"), std::u16string::npos) << "language " << language;
    }
}

} // namespace
