// The HTML documentation of the sample project as the modelling tool has the program write it:
// the completion line, the main page's contents, a page per documented definition, the element
// tables, the pictures, docupars.js, and links that all lead to files of the set.

#include "support/DocPageText.h"
#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string program = std::string(TEST_BIN_DIR) + "/common";

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The file a link of a page names, "\" read as "/" and names compared without case; none when no
// file of the set answers it.
bool resolves(const std::filesystem::path& page, std::string link) {
    std::replace(link.begin(), link.end(), '\\', '/');
    link = link.substr(0, link.find('#'));
    if (link.empty()) {
        return true;
    }
    std::filesystem::path at = page.parent_path();
    for (const auto& part : std::filesystem::path(link)) {
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        if (part == "." || part.empty()) {
            continue;
        }
        std::error_code error;
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(at, error)) {
            if (lower(entry.path().filename().string()) == lower(part.string())) {
                at = entry.path();
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return std::filesystem::is_regular_file(at);
}

// The pages of the set lead to these files, which other tools of the documentation set provide.
bool providedOutside(const std::string& link) {
    static const std::set<std::string> outside{"ql_styles.css",  "startpage.htm",         "typedefs.htm",
                                               "typedefsfr.htm", "typedefs_verweise.htm", "pictdefs.htm",
                                               "visualdefs.htm"};
    std::string name = link;
    std::replace(name.begin(), name.end(), '\\', '/');
    name = lower(std::filesystem::path(name.substr(0, name.find('#'))).filename().string());
    return outside.count(name) > 0;
}

struct Export {
    ProgramOutcome outcome;
    std::filesystem::path doc;
    std::filesystem::path doc2;
    std::filesystem::path project;
};

class HtmlExportProgram : public ::testing::Test {
protected:
    Export run(const std::string& mode) {
        const ScopedVariable display("DISPLAY", nullptr);
        const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path().c_str());
        const ScopedVariable toolFolder("KSML_SYS", nullptr);
        const std::filesystem::path project = root.path() / "demo";
        std::filesystem::create_directory(project);
        copySampleProject(project);
        std::filesystem::create_directory(project / "vLe");
        Export result{runProgram(program, {mode, "/NO_BREAK", "/P=" + project.string()}), root.path() / "doc",
                      root.path() / "doc2", project};
        return result;
    }

    TempFolder runtime;
    TempFolder root;
};

TEST_F(HtmlExportProgram, TheFullExportWritesTheSampleDocumentation) {
    const Export done = run("/EXPHTML=UK");
    ASSERT_EQ(done.outcome.exitCode, 0) << done.outcome.err;
    EXPECT_NE(done.outcome.out.find("Common: piInitPlugIn: Doku-Export beendet\r\n"), std::string::npos)
        << done.outcome.out;

    // A page per documented definition, and the main tables on pages of their own.
    for (const char* page : {"Modul_System.htm", "Modul_PumpDef.htm", "Modul_MotorDef.htm", "Modul_DoserDef.htm",
                             "Modul_StationDef.htm", "Modul_TankDef.htm"}) {
        EXPECT_TRUE(std::filesystem::exists(done.doc2 / page)) << page;
    }
    EXPECT_TRUE(std::filesystem::exists(done.doc / "Tab_Par.htm"));
    EXPECT_TRUE(std::filesystem::exists(done.doc / "elemente.txt"));
    EXPECT_TRUE(std::filesystem::exists(done.project / "vLe" / "docupars.js"));
    const std::string machinePage = docPageText(done.doc2 / "Modul_PumpDef.htm");
    EXPECT_NE(machinePage.find("<b>Globals</b>"), std::string::npos);
    EXPECT_NE(machinePage.find("Methodes:"), std::string::npos);

    // The machine, activity and signal pictures are there (the page links checked below show them).
    for (const char* picture : {"PumpDef_Run.png", "TankDef_Drain.png", "signal1.png"}) {
        EXPECT_TRUE(std::filesystem::exists(done.doc2 / "jpg" / picture)) << picture;
    }

    // Every local link and picture of every page leads to a file of the set.
    const std::regex reference(R"re((?:href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::size_t links = 0;
    for (const std::filesystem::path& folder : {done.doc, done.doc2}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".htm") {
                continue;
            }
            const std::string text = docPageText(entry.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator();
                 ++it) {
                const std::string link = (*it)[1];
                if (link.find(':') != std::string::npos || link.starts_with("#") || providedOutside(link)) {
                    continue;
                }
                ++links;
                EXPECT_TRUE(resolves(entry.path(), link)) << entry.path().filename() << ": " << link;
            }
        }
    }
    EXPECT_GT(links, 0u);
}

TEST_F(HtmlExportProgram, TheQuickExportWritesTheSamePages) {
    const Export done = run("/EXPQHTML=UK");
    ASSERT_EQ(done.outcome.exitCode, 0) << done.outcome.err;
    EXPECT_NE(done.outcome.out.find("Common: piInitPlugIn: Doku-Export beendet\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(done.doc2 / "Modul_PumpDef.htm"));
    EXPECT_TRUE(std::filesystem::exists(done.doc / "Tab_Par.htm"));
}

TEST_F(HtmlExportProgram, ADocumentationFolderThatCannotBeMadeFailsTheExport) {
    // A file where the module pages' folder should be: no page can be written, whoever runs it.
    root.write("doc2", "not a folder");
    const Export done = run("/EXPQHTML=UK");
    EXPECT_NE(done.outcome.exitCode, 0) << done.outcome.err;
    EXPECT_EQ(done.outcome.out.find("Doku-Export beendet"), std::string::npos) << done.outcome.out;
}

TEST_F(HtmlExportProgram, APageThatCannotBeWrittenIsReportedOnceWithItsReason) {
    // A folder where the main page should be: the page cannot replace it.
    std::filesystem::create_directories(root.path() / "doc" / "doku.htm");
    const Export done = run("/EXPQHTML=UK");
    EXPECT_NE(done.outcome.exitCode, 0) << done.outcome.err;
    const std::string& err = done.outcome.err;
    EXPECT_NE(err.find("/doc/doku.htm: " + std::string(std::strerror(EISDIR)) + "\n"), std::string::npos) << err;
    // One box: none after it that calls the page missing.
    EXPECT_EQ(err.find("doku.htm"), err.rfind("doku.htm")) << err;
}

} // namespace
