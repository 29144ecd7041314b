// The HTML documentation of the sample as the program writes it without a display, read by readers
// that are not ours: xmllint finds no error on any page, every link and picture of every page
// leads to a file that exists, the model's texts stand on the pages as text, and the values shown
// are the model's.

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
    // `edit` may change the copy's model file first.
    explicit Documentation(const std::function<void(std::string&)>& edit = {}) {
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
        run = runTool(program, {"/EXPHTML", "/NO_BREAK", "/P=" + project.string()});
    }

    std::filesystem::path doc() const { return root_.path() / "doc"; }
    std::filesystem::path doc2() const { return root_.path() / "doc2"; }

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

TEST(DocTruth, EveryLinkAndPictureOfEveryPageExists) {
    const Documentation documentation;
    ASSERT_EQ(documentation.run.exitCode, 0) << documentation.run.out << documentation.run.err;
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

} // namespace
