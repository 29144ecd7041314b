// The HTML documentation in its own language: the sample exported in German and in English, each
// with either visualisation language, holds on no page a word of the other language, and every page
// passes xmllint and links only files the run wrote. The words come from the text tables the
// program reads (the tool folder's dialog table and the model's language texts), not from a list
// of ours.

#include "support/DocPageText.h"
#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string program = std::string(TEST_BIN_DIR) + "/common";
const std::string xmllint = "/usr/bin/xmllint";
const std::filesystem::path sampleModel =
    std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "samples" / "demo" / "modul.xml";

// Language 1 German, language 2 English, as the tables order them.
using LanguageTexts = std::array<std::vector<std::u16string>, 2>;

bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

char16_t lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<char16_t>(c + 0x20) : c;
}

std::u16string lowered(std::u16string text) {
    std::transform(text.begin(), text.end(), text.begin(), lower);
    return text;
}

// The words of three letters and more, in lower case.
std::set<std::u16string> wordsOf(const std::u16string& text) {
    std::set<std::u16string> words;
    std::u16string word;
    for (const char16_t c : text + u' ') {
        if (isLetter(c)) {
            word += lower(c);
            continue;
        }
        if (word.size() >= 3) {
            words.insert(word);
        }
        word.clear();
    }
    return words;
}

// A text table of the tool folder: a line ":KEY" opens a key, its lines are its texts by language.
LanguageTexts readToolTable(const std::filesystem::path& file) {
    const std::string bytes = platform::readFileBytes(file).value_or("");
    std::u16string text = platform::decodeUtf16Le(bytes.substr(bytes.starts_with("\xFF\xFE") ? 2 : 0));
    LanguageTexts texts;
    std::size_t line = 0;
    std::istringstream lines(platform::utf16ToUtf8(text));
    for (std::string row; std::getline(lines, row);) {
        if (!row.empty() && row.back() == '\r') {
            row.pop_back();
        }
        if (row.starts_with(":")) {
            line = 0;
        } else if (line < texts.size()) {
            texts[line++].push_back(platform::utf8ToUtf16(row));
        }
    }
    return texts;
}

// The model's UTF-8 text with each "%#<code>" as the character of that code.
std::u16string withCharCodes(const std::string& text) {
    const std::regex code("%#([0-9]+)");
    std::string out;
    std::size_t from = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator(); ++it) {
        out += text.substr(from, static_cast<std::size_t>(it->position()) - from);
        out += platform::utf16ToUtf8(std::u16string(1, static_cast<char16_t>(std::stoi((*it)[1]))));
        from = static_cast<std::size_t>(it->position() + it->length());
    }
    return platform::utf8ToUtf16(out + text.substr(from));
}

// The model's language texts: each TEXTDEF entry "KEY: width, "German", "English";".
LanguageTexts readModelTexts(const std::string& model) {
    LanguageTexts texts;
    const std::regex block(R"re(<TEXTDEF[^>]*>\s*<!\[CDATA\[([\s\S]*?)\]\]>)re");
    const std::regex entry(R"re(\w+:\s*\d+\s*,\s*"([^"]*)"\s*,\s*"([^"]*)")re");
    for (auto b = std::sregex_iterator(model.begin(), model.end(), block); b != std::sregex_iterator(); ++b) {
        const std::string body = (*b)[1];
        for (auto e = std::sregex_iterator(body.begin(), body.end(), entry); e != std::sregex_iterator(); ++e) {
            for (std::size_t language = 0; language < texts.size(); ++language) {
                texts[language].push_back(withCharCodes((*e)[language + 1]));
            }
        }
    }
    return texts;
}

// The words that tell a text of the other language from one of `own` (0 German, 1 English): words
// of the other language's texts that are no word of this language's and no part of one (German
// joins words: "Module" stands inside "Untermodule"), nor words of the model's own texts, which
// the model holds in one language only.
std::set<std::u16string> otherLanguageWords(std::size_t own, const std::vector<LanguageTexts>& tables,
                                            const std::u16string& modelOwnTexts) {
    std::u16string ownText;
    std::set<std::u16string> ownWords;
    std::set<std::u16string> otherWords;
    for (const LanguageTexts& table : tables) {
        for (const std::u16string& text : table[own]) {
            ownText += lowered(text) + u'\n';
            const std::set<std::u16string> words = wordsOf(text);
            ownWords.insert(words.begin(), words.end());
        }
        for (const std::u16string& text : table[1 - own]) {
            const std::set<std::u16string> words = wordsOf(text);
            otherWords.insert(words.begin(), words.end());
        }
    }
    const std::set<std::u16string> modelWords = wordsOf(modelOwnTexts);
    std::set<std::u16string> telling;
    for (const std::u16string& word : otherWords) {
        if (!ownWords.contains(word) && ownText.find(word) == std::u16string::npos && !modelWords.contains(word)) {
            telling.insert(word);
        }
    }
    return telling;
}

// What a reader sees of the page: the text between the tags, the character references resolved.
std::u16string visibleText(const std::string& page) {
    std::string text = std::regex_replace(page, std::regex("<[^>]*>"), " ");
    for (const auto& [reference, character] : std::map<std::string, std::string>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"}}) {
        for (std::size_t at = text.find(reference); at != std::string::npos; at = text.find(reference, at + 1)) {
            text.replace(at, reference.size(), character);
        }
    }
    return platform::utf8ToUtf16(text);
}

// Every line in which xmllint, reading the page as HTML, reports an error.
std::vector<std::string> htmlErrors(const std::filesystem::path& page) {
    const Outcome check = runTool(xmllint, {"--html", "--noout", page.string()});
    std::vector<std::string> errors;
    std::istringstream lines(check.out + check.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("error") != std::string::npos) {
            errors.push_back(line);
        }
    }
    if (check.exitCode != 0) {
        errors.push_back("xmllint ended with " + std::to_string(check.exitCode));
    }
    return errors;
}

// The documentation of a copy of the sample, exported headless with `exportSwitch` while the
// project shows the visualisation language `visLanguage`; `modelLanguage`, when not empty, is the
// documentation language the model's settings name. The embedded HMI is asked for, so that the
// navigation names its pages too.
class Export {
public:
    // `fill` writes the project into its folder; by default a copy of the sample. `askEmbeddedHmi`
    // turns the sample's embedded HMI on (a model without a controller surface must not).
    Export(const std::string& exportSwitch, int visLanguage, const std::string& modelLanguage,
           const std::function<void(const std::filesystem::path&)>& fill = copySampleProject,
           bool askEmbeddedHmi = true) {
        const std::filesystem::path project = root_.path() / "demo";
        std::filesystem::create_directory(project);
        fill(project);
        std::filesystem::create_directory(project / "vLe");
        std::string ini = platform::readFileBytes(project / "config.ini").value_or("");
        ini = std::regex_replace(ini, std::regex("VisLanguage=-?[0-9]+"), "VisLanguage=" + std::to_string(visLanguage));
        std::ofstream(project / "config.ini", std::ios::binary) << ini;
        std::string model = platform::readFileBytes(project / "modul.xml").value_or("");
        if (askEmbeddedHmi) {
            model = std::regex_replace(model, std::regex("EH=0"), "EH=1");
        }
        if (!modelLanguage.empty()) {
            model = std::regex_replace(model, std::regex("<SETTINGS DID=\"1\""),
                                       "<SETTINGS DID=\"1\" LANG=\"" + modelLanguage + "\"");
        }
        std::ofstream(project / "modul.xml", std::ios::binary) << model;

        const ScopedVariable display("DISPLAY", nullptr);
        const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime_.path().c_str());
        // Unset, the tool folder is the build's data folder, whose tables the test reads.
        const ScopedVariable toolFolder("KSML_SYS", nullptr);
        run = runTool(program, {exportSwitch, "/NO_BREAK", "/P=" + project.string()});
    }

    // Every file the run wrote beside the project: the folders were empty before it.
    std::set<std::filesystem::path> written() const {
        std::set<std::filesystem::path> files;
        for (const char* folder : {"doc", "doc2"}) {
            if (std::filesystem::is_directory(root_.path() / folder)) {
                for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path() / folder)) {
                    if (entry.is_regular_file()) {
                        files.insert(entry.path().lexically_normal());
                    }
                }
            }
        }
        return files;
    }

    std::filesystem::path project() const { return root_.path() / "demo"; }

    std::vector<std::filesystem::path> pages() const {
        std::vector<std::filesystem::path> found;
        for (const std::filesystem::path& file : written()) {
            if (file.extension() == ".htm") {
                found.push_back(file);
            }
        }
        return found;
    }

    Outcome run;

private:
    TempFolder runtime_;
    TempFolder root_;
};

TEST(DocLanguage, EveryPageSpeaksTheDocumentationLanguageWhateverTheVisualisationShows) {
    const std::string model = platform::readFileBytes(sampleModel).value_or("");
    ASSERT_FALSE(model.empty());
    const std::vector<LanguageTexts> tables{readToolTable(std::filesystem::path(VORLANE_DATA_DIR) / "DlgTexte.txt"),
                                            readModelTexts(model)};
    const std::u16string modelOwnTexts =
        withCharCodes(std::regex_replace(model, std::regex(R"re(<TEXTDEF[\s\S]*?</TEXTDEF>)re"), ""));

    // Each language asked for by the export switch under either visualisation language, and by the
    // model's settings; the switch outweighs the model.
    struct Case {
        const char* exportSwitch;
        int visLanguage;
        const char* modelLanguage;
        std::size_t language; // 0 German, 1 English
    };
    const Case cases[] = {{"/EXPHTML=GR", 1, "", 0}, {"/EXPHTML=GR", 2, "", 0}, {"/EXPHTML=UK", 1, "", 1},
                          {"/EXPHTML=UK", 2, "", 1}, {"/EXPHTML", 1, "UK", 1},  {"/EXPHTML=UK", 1, "GR", 1}};
    const std::array<std::set<std::u16string>, 2> foreign{otherLanguageWords(0, tables, modelOwnTexts),
                                                          otherLanguageWords(1, tables, modelOwnTexts)};
    for (const Case& c : cases) {
        // The tables tell the languages apart by many words, the documentation's own among them.
        ASSERT_GT(foreign[c.language].size(), 100u);
        SCOPED_TRACE(std::string(c.exportSwitch) + " with VisLanguage=" + std::to_string(c.visLanguage) +
                     " and LANG=\"" + c.modelLanguage + "\"");
        const Export exported(c.exportSwitch, c.visLanguage, c.modelLanguage);
        ASSERT_EQ(exported.run.exitCode, 0) << exported.run.out << exported.run.err;
        const std::vector<std::filesystem::path> pages = exported.pages();
        EXPECT_GT(pages.size(), 30u);
        const std::set<std::filesystem::path> written = exported.written();
        const std::regex reference(R"re((?:href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
        for (const std::filesystem::path& page : pages) {
            const std::string text = docPageText(page);
            const std::string name = page.parent_path().filename().string() + "/" + page.filename().string();
            for (const std::u16string& word : wordsOf(visibleText(text))) {
                EXPECT_FALSE(foreign[c.language].contains(word))
                    << name << ": \"" << platform::utf16ToUtf8(word) << "\"";
            }
            for (const std::string& error : htmlErrors(page)) {
                ADD_FAILURE() << name << ": " << error;
            }
            for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator();
                 ++it) {
                std::string link = (*it)[1];
                std::replace(link.begin(), link.end(), '\\', '/');
                link = link.substr(0, link.find('#'));
                // The stylesheet comes with the installation; other schemes lead elsewhere.
                if (link.empty() || link == "ql_styles.css" || link.find(':') != std::string::npos) {
                    continue;
                }
                EXPECT_TRUE(written.contains((page.parent_path() / link).lexically_normal()))
                    << name << " links " << link << ", which the run did not write";
            }
        }
    }
}

// The texts of `key` in the tool folder's dialog table, German first.
std::array<std::string, 2> toolTexts(const std::string& key) {
    const std::string bytes =
        platform::readFileBytes(std::filesystem::path(VORLANE_DATA_DIR) / "DlgTexte.txt").value_or("");
    std::istringstream lines(
        platform::utf16ToUtf8(platform::decodeUtf16Le(bytes.substr(bytes.starts_with("\xFF\xFE") ? 2 : 0))));
    std::array<std::string, 2> texts;
    std::size_t line = texts.size();
    for (std::string row; std::getline(lines, row);) {
        if (!row.empty() && row.back() == '\r') {
            row.pop_back();
        }
        if (row.starts_with(":")) {
            line = row == ":" + key ? 0 : texts.size();
        } else if (line < texts.size()) {
            texts[line++] = row;
        }
    }
    return texts;
}

// The word before the target in each row of the activities' and state machines' tables ("<name><br>
// <word>: <target>") is that of the documentation's language, and no page holds a word of the other
// language, on the sample and on the models of every form: no English "to" on a German page.
TEST(DocLanguage, TheTablesFlowAndTransitionRowsSpeakTheDocumentationLanguage) {
    const std::array<std::string, 2> flowWord = toolTexts("DocFlowTarget");
    const std::array<std::string, 2> transitionWord = toolTexts("TEXT5");
    ASSERT_FALSE(flowWord[0].empty());
    ASSERT_NE(flowWord[0], flowWord[1]);
    const auto allForms = [](const char* variant) {
        return [variant](const std::filesystem::path& project) {
            const Outcome made =
                runTool(std::string(TEST_BIN_DIR) + "/modelgen", {"--all-forms", variant, "--out", project.string()});
            ASSERT_EQ(made.exitCode, 0) << made.err;
        };
    };
    struct Model {
        const char* name;
        std::function<void(const std::filesystem::path&)> fill;
    };
    // Only the sample holds activities and state machines.
    const Model models[] = {
        {"the sample", copySampleProject}, {"all forms hmi", allForms("hmi")}, {"all forms plain", allForms("plain")}};
    const std::regex row(R"re(<td>[^<]*<br> ([^:<]*): )re");
    for (const Model& model : models) {
        for (const auto& [exportSwitch, language] : {std::pair{"/EXPHTML=GR", 0}, std::pair{"/EXPHTML=UK", 1}}) {
            SCOPED_TRACE(std::string(model.name) + " " + exportSwitch);
            const Export exported(exportSwitch, 1, "", model.fill, model.name == std::string("the sample"));
            ASSERT_EQ(exported.run.exitCode, 0) << exported.run.out << exported.run.err;
            const std::string modelText = platform::readFileBytes(exported.project() / "modul.xml").value_or("");
            ASSERT_FALSE(modelText.empty());
            const std::vector<LanguageTexts> tables{
                readToolTable(std::filesystem::path(VORLANE_DATA_DIR) / "DlgTexte.txt"), readModelTexts(modelText)};
            const std::set<std::u16string> foreign = otherLanguageWords(
                static_cast<std::size_t>(language), tables,
                withCharCodes(std::regex_replace(modelText, std::regex(R"re(<TEXTDEF[\s\S]*?</TEXTDEF>)re"), "")));
            std::map<std::string, int> words;
            for (const std::filesystem::path& page : exported.pages()) {
                const std::string text = docPageText(page);
                // The model's keywords (SURFACE_VIS, TRANSITION, FLOW) name its parts in any language.
                const std::string withoutKeywords =
                    std::regex_replace(text, std::regex(R"(\b[A-Z][A-Z0-9]*(_[A-Z0-9]+)+\b)"), " ");
                for (const std::u16string& word : wordsOf(visibleText(withoutKeywords))) {
                    EXPECT_FALSE(foreign.contains(word))
                        << page.filename() << ": \"" << platform::utf16ToUtf8(word) << "\"";
                }
                for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator();
                     ++it) {
                    ++words[(*it)[1]];
                }
            }
            if (model.name == std::string("the sample")) {
                EXPECT_GT(words[flowWord[language]], 0) << "no flow row";
            }
            words.erase(flowWord[language]);
            words.erase(transitionWord[language]);
            EXPECT_TRUE(words.empty()) << words.begin()->first;
        }
    }
}

} // namespace
