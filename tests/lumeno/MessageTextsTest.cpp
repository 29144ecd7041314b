/*
 * Makes sure that a message number raised in the sources also has a text to show. A scan of the
 * source text collects the numbers passed to the raising functions, following constants, wrappers
 * and table fields, and lists the calls it cannot resolve. Each number found is then looked up in
 * the table it belongs to: the dialog texts for run-time messages, the fatal formats for negative
 * codes, the error texts for the rest. A second group of tests runs the same scan over short
 * made-up sources to fix its rules.
 */
#include "interfaces/CLang.h"
#include "lumeno/plugin/ErrorTexts.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/FatalError.h"
#include "platform/Codec.h"
#include "support/MessageNumbers.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Numbers that reach a message through a table field, by what fills the field. Inside the error
// handler a message's number and the row looked up from it are the numbers its callers gave.
const std::vector<messages::TableField> tableFields{
    {"limits.message", {{"within", 5, 5, 3}, {"atLeast", 2, 4, 2}}},
    {"g.message", {{"GraphRate", 4, 4, 2}}},
    {"message.number", {}},
    {"row", {}},
    // The value interface's numbers raised off its owner's thread, queued and raised later there;
    // they are found where they are queued.
    {"queuedNumber", {}},
    // The version check's table of messages 10045 to 10050, one per version entry.
    {"versionMessages[i - deviceIdIndex]", {}},
};

std::vector<layers::SourceFile> deliverableSources() {
    // The other folders lie beside the library, so the search starts one level up. The path must
    // not end in a slash, as parent_path would then remove only the slash.
    const std::filesystem::path root = std::filesystem::path(LUMENO_SOURCE_DIR).parent_path();
    std::vector<layers::SourceFile> files;
    for (const char* folder : {"lumeno", "common", "serilo", "stavio", "pagora"}) {
        for (layers::SourceFile& file : layers::readSourceTree(root / folder)) {
            // The folder name goes in front because paths from different trees could otherwise
            // look alike in the report.
            file.path = std::string(folder) + "/" + file.path;
            files.push_back(std::move(file));
        }
    }
    return files;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Holds the dialog text table and decides for one use whether its text exists. The answer is a
// reason in words instead of a flag, so the test can gather the gaps and show them together with
// file and line.
class MessageTexts : public RunTest {
protected:
    // Why number `use.number` cannot be shown with its text; empty when it can.
    std::string missingText(const messages::Use& use) const {
        const std::string place = use.file + ":" + std::to_string(use.line) + ": ";
        if (use.table == messages::Table::Runtime) {
            // The number is not looked up directly: classification gives a text key, and the table
            // stores its keys in UTF-16, so the key is converted before comparing.
            const std::string key = classifyRuntimeMessage(use.number).key;
            const auto found = std::find_if(dialog.keys().begin(), dialog.keys().end(), [&](const TextKey& k) {
                return k.key == platform::windows1252ToUtf16(key);
            });
            if (found == dialog.keys().end()) {
                return place + "run-time message " + std::to_string(use.number) + " has no " + key + " in DlgTexte.txt";
            }
            for (int32_t language = 0; language < languages; ++language) {
                // The texts of a key lie side by side from `first`, and `last` is the offset of
                // its final language. With first 10 and last 1 they are texts 10 and 11. The test
                // against `last` has to come first, or a key with fewer languages would be judged
                // by an entry that is not its own.
                if (language > found->last || dialog.texts()[found->first + language].empty()) {
                    return place + "run-time message " + std::to_string(use.number) + " has no text in language " +
                           std::to_string(language + 1) + " of DlgTexte.txt";
                }
            }
            return {};
        }
        // Negative numbers must be handled before the casts below, where they would turn into huge
        // indexes and be reported against the wrong table.
        if (use.number < 0) {
            return fatalFormat(static_cast<int16_t>(use.number))
                       ? std::string()
                       : place + "fatal code " + std::to_string(use.number) + " has no format";
        }
        // The range test stands first so that errorText is not called with an index past the end.
        // Both the German and the English text must be there.
        if (static_cast<std::size_t>(use.number) >= errorTextCount ||
            errorText(static_cast<std::size_t>(use.number)).german.empty() ||
            errorText(static_cast<std::size_t>(use.number)).english.empty()) {
            return place + "message " + std::to_string(use.number) + " has no model-check text";
        }
        return {};
    }

    CLang dialog{"DlgTexte.txt", VORLANE_DATA_DIR};
    // Takes the highest language offset found in the table plus one, so keys ending at offset 1
    // give two languages. The initialiser reads `dialog`, which therefore has to be declared
    // before it.
    int32_t languages = [this] {
        int32_t most = 0;
        for (const TextKey& key : dialog.keys()) {
            most = std::max(most, key.last + 1);
        }
        return most;
    }();
};

TEST_F(MessageTexts, EveryNumberTheCodeRaisesHasItsText) {
    // If the table were empty, this would be 0 and the language loop in missingText would check
    // nothing, so the test stops here.
    ASSERT_EQ(languages, 2) << "the dialog text table's languages";
    const messages::Scan scan = messages::scanSources(deliverableSources(), messages::libraryRaisers(), tableFields);
    // A call the scan cannot follow is a failure too, because its number would otherwise go
    // unchecked.
    EXPECT_TRUE(scan.unresolved.empty()) << "numbers the scan cannot follow:\n" << listed(scan.unresolved);
    // The scan finds what is known to be raised, each kind of way at least once.
    const auto raised = [&](int number, messages::Table table) {
        // Number and table must both match, since the same number can stand for different messages
        // in different tables.
        return std::any_of(scan.uses.begin(), scan.uses.end(),
                           [&](const messages::Use& use) { return use.number == number && use.table == table; });
    };
    EXPECT_TRUE(raised(157, messages::Table::Fatal));
    EXPECT_TRUE(raised(-23, messages::Table::Fatal));
    EXPECT_TRUE(raised(-39, messages::Table::Fatal));
    EXPECT_TRUE(raised(10028, messages::Table::Runtime));
    EXPECT_TRUE(raised(30029, messages::Table::Runtime));
    EXPECT_TRUE(raised(128, messages::Table::ModelCheck));
    EXPECT_TRUE(raised(24, messages::Table::ModelCheck));
    std::vector<std::string> missing;
    for (const messages::Use& use : scan.uses) {
        // The gaps are collected first, so one run names every missing text and not just the
        // first.
        if (std::string why = missingText(use); !why.empty()) {
            missing.push_back(why);
        }
    }
    EXPECT_TRUE(missing.empty()) << listed(missing);
}

TEST(MessageNumbers, TheScanFollowsConstantsWrappersAndTables) {
    struct Case {
        const char* label;
        std::string source;
        std::vector<int> numbers;
        std::vector<std::string> unresolved;
    };
    // Both branches of a conditional count, so `on ? 23 : 24` gives two numbers. A parameter that
    // is passed on is traced to the callers: claim raises nothing itself, but the call with
    // messageC gives 147. Calls inside comments and free texts give no number. An expression such
    // as `n + 1` is not calculated, even with n known to be 3, but listed as unresolved with its
    // line.
    const std::vector<Case> cases{
        {"literals, constants and both sides of a choice",
         "constexpr int messageA = 12;\nconstexpr int16_t fatalB = -23;\n"
         "void f() {\n  errHandler().sendMessage(\"x\", ctx, messageA);\n  reportFatalError(fatalB, t, \" \", false);\n"
         "  errHandler().report(\"y\", on ? 23 : 24);\n  showRuntimeMessageNr(10028);\n}\n",
         {12, -23, 23, 24, 10028},
         {}},
        {"free texts, declarations and comments raise nothing",
         "void report(std::string_view argument, int number);\n"
         "void g() {\n  // errHandler().report(\"z\", 99);\n  errHandler().sendMessage(\"t\", c, "
         "ErrHandler::freeText);\n"
         "  send(Severity::Log, text);\n  send(Severity::Warning, {40, \"w\"}, c);\n}\n",
         {40},
         {}},
        {"a function that passes its parameter on raises its callers' numbers",
         "constexpr int messageC = 147;\n"
         "void claim(Element* e, int second, const Def& d) {\n  errHandler().sendMessage(d.name, d.ctx, second);\n}\n"
         "void h() { claim(e, messageC, d); }\n",
         {147},
         {}},
        {"a table field counts where it is filled",
         "void k() {\n  for (const Rate& g : {Rate{a, 1, 126, \"TG\"}}) {\n"
         "    errHandler().sendMessage(g.key, c, g.message);\n  }\n}\n",
         {126},
         {}},
        {"anything else is named",
         "void m(Thing& t) {\n  errHandler().sendMessage(\"a\", c, t.number);\n  int n = 3;\n"
         "  showRuntimeMessageNr(n + 1);\n}\n",
         {},
         {"x.cpp:2: sendMessage(... t.number ...)", "x.cpp:4: showRuntimeMessageNr(... n + 1 ...)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Only g.message is declared as a table field here. In `Rate{a, 1, 126, "TG"}` the value
        // at index 2, counted from zero, is 126, which is the number expected for that case.
        const messages::Scan scan = messages::scanSources({{"x.cpp", c.source}}, messages::libraryRaisers(),
                                                          {{"g.message", {{"Rate", 4, 4, 2}}}});
        std::vector<int> numbers;
        for (const messages::Use& use : scan.uses) {
            numbers.push_back(use.number);
        }
        // The order of the finds does not matter, so both lists are sorted. A number found twice
        // would still show, because the whole lists are compared.
        std::sort(numbers.begin(), numbers.end());
        std::vector<int> expected = c.numbers;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(scan.unresolved, c.unresolved);
    }
}

} // namespace
