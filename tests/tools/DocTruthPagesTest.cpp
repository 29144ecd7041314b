// The HTML documentation of the sample as the program writes it without a display, read by readers
// that are not ours: xmllint finds no error on any page, every link and picture of every page
// leads to a file that exists, the model's texts stand on the pages as text, the characters of a
// Windows-1252 model reach the pages unchanged, and the values shown are the model's.

#include "support/DocPageText.h"
#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string program = std::string(TEST_BIN_DIR) + "/common";
const std::string xmllint = "/usr/bin/xmllint";

// Targets that the pages name and that the documentation set leaves to where it is installed:
// the stylesheet of every page.
const std::set<std::string> providedByInstallation{"ql_styles.css"};

// The documentation of a copy of the sample, exported as the modelling tool has the program do it,
// with no display to open.
class Documentation {
public:
    // `edit` may change the copy's model file first. `environBase`, when given, is the line of an
    // environ.def in the folder the program starts in; otherwise there is none.
    explicit Documentation(const std::function<void(std::string&)>& edit = {},
                           const std::optional<std::string>& environBase = std::nullopt)
        : docParent_(root_.path()) {
        if (environBase) {
            std::ofstream(root_.path() / "environ.def", std::ios::binary) << *environBase;
            docParent_ = (root_.path() / *environBase).parent_path();
        }
        const std::filesystem::path project = root_.path() / "demo";
        std::filesystem::create_directory(project);
        copySampleProject(project);
        std::filesystem::create_directory(project / "vLe");
        if (edit) {
            std::string model = platform::readFileBytes(project / "modul.xml").value_or("");
            edit(model);
            std::ofstream(project / "modul.xml", std::ios::binary) << model;
        }
        const ScopedVariable display("DISPLAY", nullptr);
        const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime_.path().c_str());
        const ScopedVariable toolFolder("KSML_SYS", nullptr);
        run = runToolIn(root_.path(), program, {"/EXPHTML", "/NO_BREAK", "/P=" + project.string()});
    }

    std::filesystem::path root() const { return root_.path(); }
    std::filesystem::path doc() const { return docParent_ / "doc"; }
    std::filesystem::path doc2() const { return docParent_ / "doc2"; }

    // Every page of both folders.
    std::vector<std::filesystem::path> pages() const {
        std::vector<std::filesystem::path> found;
        for (const std::filesystem::path& folder : {doc(), doc2()}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                if (entry.path().extension() == ".htm") {
                    found.push_back(entry.path());
                }
            }
        }
        return found;
    }

    Outcome run;

private:
    TempFolder runtime_;
    TempFolder root_;
    std::filesystem::path docParent_;
};

// What xmllint reports as an error of the page read as HTML. It exits 0 whatever it finds, so
// its lines are what tells.
std::vector<std::string> htmlErrors(const std::filesystem::path& page) {
    const Outcome check = runTool(xmllint, {"--html", "--noout", page.string()});
    std::vector<std::string> errors;
    if (check.exitCode != 0) {
        errors.push_back("xmllint ended with " + std::to_string(check.exitCode) + ": " + check.err);
    }
    std::istringstream lines(check.out + check.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("error") != std::string::npos) {
            errors.push_back(line);
        }
    }
    return errors;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

void expectValidPages(const Documentation& documentation) {
    const std::vector<std::filesystem::path> pages = documentation.pages();
    EXPECT_GT(pages.size(), 30u);
    for (const std::filesystem::path& page : pages) {
        const std::vector<std::string> errors = htmlErrors(page);
        EXPECT_TRUE(errors.empty()) << page.filename() << ":\n" << joined(errors);
    }
}

// The file a local link of the page names: "\" read as "/", names compared as the file system
// compares them.
bool exists(const std::filesystem::path& page, std::string link) {
    std::replace(link.begin(), link.end(), '\\', '/');
    link = link.substr(0, link.find('#'));
    return link.empty() || std::filesystem::is_regular_file((page.parent_path() / link).lexically_normal());
}

// The text of the element table row that names the element `name` of the module at `place`: its
// standard value, between the blue font tags.
std::string documentedDefault(const std::string& page, const std::string& name, const std::string& place) {
    const std::size_t row = page.find("<font color=\"red\">" + name + "</font>, Loc: " + place);
    if (row == std::string::npos) {
        return "(no row of " + name + ")";
    }
    const std::string open = "<font color=\"blue\">";
    const std::size_t from = page.find(open, row);
    const std::size_t to = page.find("</font>", from);
    if (from == std::string::npos || to == std::string::npos) {
        return "(no value of " + name + ")";
    }
    std::string value = page.substr(from + open.size(), to - from - open.size());
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(" \n") + 1);
    return value;
}

TEST(DocTruth, EveryPageIsValidHtml) {
    const Documentation documentation;
    ASSERT_EQ(documentation.run.exitCode, 0) << documentation.run.out << documentation.run.err;
    expectValidPages(documentation);
}

// Every local link and picture of every page leads to a file that exists.
void expectLinksLeadToFiles(const Documentation& documentation) {
    const std::regex reference(R"re((?:href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::size_t pictures = 0;
    for (const std::filesystem::path& page : documentation.pages()) {
        const std::string text = docPageText(page);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator(); ++it) {
            const std::string link = (*it)[1];
            if (link.find(':') != std::string::npos || providedByInstallation.count(link) > 0) {
                continue;
            }
            pictures += link.ends_with(".png") ? 1 : 0;
            EXPECT_TRUE(exists(page, link)) << page.filename() << ": " << link;
        }
    }
    // The machine, activity and signal pictures of the sample at least.
    EXPECT_GE(pictures, 3u);
}

TEST(DocTruth, EveryLinkAndPictureOfEveryPageExists) {
    const Documentation documentation;
    ASSERT_EQ(documentation.run.exitCode, 0) << documentation.run.out << documentation.run.err;
    expectLinksLeadToFiles(documentation);
}

TEST(DocTruth, WithEnvironDefTheWholeSetGoesBesideTheBaseFolderItNames) {
    // The base folder need not exist: only its siblings doc and doc2 are written.
    const Documentation documentation({}, "alt2/win");
    ASSERT_EQ(documentation.run.exitCode, 0) << documentation.run.out << documentation.run.err;
    EXPECT_EQ(documentation.run.err.find("missing"), std::string::npos) << documentation.run.err;
    EXPECT_EQ(documentation.doc(), documentation.root() / "alt2" / "doc");
    for (const std::filesystem::path& written :
         {documentation.doc() / "printall.htm", documentation.doc() / "Tab_Par.htm",
          documentation.doc() / "typedefs.htm", documentation.doc() / "elemente.txt",
          documentation.doc2() / "Modul_PumpDef.htm", documentation.doc2() / "jpg" / "PumpDef_Run.png"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(written)) << written;
    }
    EXPECT_FALSE(std::filesystem::exists(documentation.root() / "doc"));
    EXPECT_FALSE(std::filesystem::exists(documentation.root() / "doc2"));
    expectValidPages(documentation);
    expectLinksLeadToFiles(documentation);
}

TEST(DocTruth, ModelTextsWithMarkupLeaveEveryPageValid) {
    // Every description, information and selection text of the model, and a definition's remark
    // over two lines, end in characters that HTML reads as markup.
    const Documentation documentation([](std::string& model) {
        const std::regex text(R"re(( (?:Desc|DescTxt|SelTxt|Info)="[^"]*)")re");
        model = std::regex_replace(model, text, "$1 &lt;/table&gt; &amp; more\"");
        const std::string pump = "<MODUL ID=\"PumpDef\"";
        const std::size_t at = model.find(pump);
        ASSERT_NE(at, std::string::npos);
        model.insert(at + pump.size(), " REM=\"first &lt;b&gt; line&#13;&#10;second &amp; last\"");
    });
    ASSERT_EQ(documentation.run.exitCode, 0) << documentation.run.out << documentation.run.err;
    expectValidPages(documentation);

    const std::string pump = docPageText(documentation.doc2() / "Modul_PumpDef.htm");
    for (const char* shown : {
             "(4) Stopp &lt;/table&gt; &amp; more<br>",       // a transition's
             "Ablauf der Pumpe &lt;/table&gt; &amp; more",    // the machine's
             "first &lt;b&gt; line\r\n<br>second &amp; last", // the remark, its line break kept
         }) {
        EXPECT_NE(pump.find(shown), std::string::npos) << shown;
    }
}

TEST(DocTruth, ThePagesShowTheModelsVersionAndDefaults) {
    const Documentation documentation;
    ASSERT_EQ(documentation.run.exitCode, 0) << documentation.run.out << documentation.run.err;

    // The model's version, written with decimals, is the version the start page shows.
    std::smatch found;
    const std::string model =
        platform::readFileBytes(std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "samples" / "demo" / "modul.xml")
            .value_or("");
    ASSERT_TRUE(std::regex_search(model, found, std::regex(R"re(<VERSION [^>]*VERSION="([^"]+)")re")));
    const double version = std::stod(found[1]);
    for (const char* page : {"printall_main.htm", "doku.htm"}) {
        const std::string text = docPageText(documentation.doc() / page);
        ASSERT_TRUE(std::regex_search(text, found, std::regex(R"re(Version: ([-0-9.]+) </h4>)re"))) << page;
        EXPECT_DOUBLE_EQ(std::stod(found[1]), version) << page << ": " << found[0];
    }

    // Tank.Pressure starts without a value (SV=NOVALUE): no number stands for it.
    ASSERT_NE(model.find("Name=\"Pressure\" ID=\"TPressure\" AssignType=\"PAR\" FormatString=\"SV=NOVALUE\""),
              std::string::npos);
    const std::string table = docPageText(documentation.doc() / "Tab_Par.htm");
    const std::string tankPage = docPageText(documentation.doc2() / "Modul_TankDef.htm");
    for (const std::string* page : {&table, &tankPage}) {
        EXPECT_EQ(documentedDefault(*page, "Pressure", "Root.Tank"), "NOVALUE");
        EXPECT_EQ(documentedDefault(*page, "Level", "Root.Tank"), "50.0 %");
    }
    EXPECT_EQ(table.find("-327.68"), std::string::npos);
}

// The bytes as iconv converts them between the two named encodings; the test fails without them.
std::string iconvConverted(const std::string& bytes, const std::string& from, const std::string& to) {
    const TempFolder folder;
    folder.write("in", bytes);
    const ProgramOutcome converted = runProgram("/usr/bin/iconv", {"-f", from, "-t", to, (folder / "in").string()});
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    return converted.out;
}

// A project made on Windows: its model file is Windows-1252, and its texts hold every character
// that the code page places at 0x80 to 0x9F, besides characters it shares with Latin-1. iconv makes
// the model file and reads the pages back, so neither side goes through the program's own codec.
TEST(DocTruth, WindowsTextsReachThePagesAsTheSameCharacters) {
    const std::string characters = "Kl\u00E4ranlage S\u00FCd \u2013 Pumpwerk "
                                   "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D"
                                   "\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E"
                                   "\u0178 \u00E4 \u00FC \u20AC \u00B3";
    // Each text starts with a letter of its own, so that a page shows which of them it holds.
    struct Text {
        std::string from;
        std::string to;
    };
    const std::vector<Text> texts = {
        {R"(TITLE="Pumpenstation Demo")", "TITLE=\"T " + characters + "\""},
        {R"(<MODUL ID="PumpDef" Info="Pumpe">)", "<MODUL ID=\"PumpDef\" Info=\"I " + characters + "\">"},
        {R"(Desc="Ablauf der Pumpe")", "Desc=\"M " + characters + "\""},
        {R"(NewState="Idle" Desc="Stopp")", "NewState=\"Idle\" Desc=\"S " + characters + "\""},
        {R"(Name="Inflow" )", "Name=\"Inflow\" Desc=\"E " + characters + "\" "},
    };
    const Documentation documentation([&](std::string& model) {
        const std::string declaration = R"(encoding="UTF-8")";
        ASSERT_EQ(model.find(declaration), model.find("encoding="));
        model.replace(model.find(declaration), declaration.size(), R"(encoding="windows-1252")");
        for (const Text& text : texts) {
            ASSERT_NE(model.find(text.from), std::string::npos) << text.from;
            model = std::regex_replace(model, std::regex(text.from), text.to);
        }
        // The element's own description gives way to the one put in front of it.
        model = std::regex_replace(model, std::regex(R"re((Desc="E [^"]*"[^>]*) Desc="[^"]*")re"), "$1");
        model = iconvConverted(model, "UTF-8", "WINDOWS-1252");
    });
    ASSERT_EQ(documentation.run.exitCode, 0) << documentation.run.out << documentation.run.err;

    std::map<std::string, std::string> shown; // page name -> its text as UTF-8
    for (const std::filesystem::path& page : documentation.pages()) {
        shown[page.filename().string()] = iconvConverted(platform::readFileBytes(page).value_or(""), "UTF-16", "UTF-8");
    }
    std::size_t titled = 0;
    for (const auto& [page, text] : shown) {
        // No C1 control character (U+0080 to U+009F), the trace of a byte read as Latin-1.
        std::size_t controls = 0;
        for (std::size_t at = text.find('\xC2'); at != std::string::npos; at = text.find('\xC2', at + 1)) {
            const auto next = static_cast<unsigned char>(at + 1 < text.size() ? text[at + 1] : 0);
            controls += next >= 0x80 && next <= 0x9F ? 1 : 0;
        }
        EXPECT_EQ(controls, 0u) << page;
        titled += text.find("T " + characters) != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(titled, 20u) << "every page of the set is titled";
    const struct {
        const char* page;
        const char* letters;
    } expected[] = {
        {"printall_main.htm", "T"},  {"Modul_System.htm", "TI"}, {"module.htm", "I"},
        {"Modul_PumpDef.htm", "MS"}, {"elemtab.htm", "E"},       {"Tab_AEin.htm", "E"},
    };
    for (const auto& e : expected) {
        for (const char* letter = e.letters; *letter; ++letter) {
            EXPECT_NE(shown[e.page].find(std::string(1, *letter) + " " + characters), std::string::npos)
                << e.page << " lacks text " << *letter;
        }
    }
    // The tab-separated element list stays a Windows-1252 file.
    const std::string list = platform::readFileBytes(documentation.doc() / "elemente.txt").value_or("");
    EXPECT_NE(iconvConverted(list, "WINDOWS-1252", "UTF-8").find("E " + characters), std::string::npos);
}

} // namespace
