// The surface pictures of the HTML documentation as the modelling tool has the program write them
// without a display: every visualisation surface of every documented definition is drawn as
// lumeno-dump --render draws it, listed under its module on the PC menu page, and shown by a
// browser as it was drawn; a picture that cannot be written fails the run and is not linked.

#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One run of the full HTML export on a copy of the sample, as the modelling tool starts it on a
// machine without a display.
struct DocExport {
    TempFolder root;
    TempFolder runtime;
    fs::path project = root.path() / "demo";
    ProgramOutcome outcome;

    // `edit` changes the copied model before the run.
    explicit DocExport(const std::vector<std::pair<std::string, std::string>>& edits = {}) {
        fs::create_directories(project / "vLe");
        copySampleProject(project);
        for (const auto& [from, to] : edits) {
            std::string model = root.read("demo/modul.xml");
            const std::size_t at = model.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) {
                root.write("demo/modul.xml", model.replace(at, from.size(), to));
            }
        }
        const ScopedVariable display("DISPLAY", nullptr);
        const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.path().c_str());
        const ScopedVariable toolFolder("KSML_SYS", nullptr);
        outcome = runProgram(TEST_BIN_DIR "/common", {"/EXPHTML=UK", "/NO_BREAK", "/P=" + project.string()});
    }
    fs::path doc() const { return root.path() / "doc"; }
    fs::path doc2() const { return root.path() / "doc2"; }
};

// A page of the set as text: the pages are UTF-16LE behind a byte-order mark.
std::string pageText(const fs::path& page) {
    const std::string bytes = platform::readFileBytes(page).value_or("");
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) {
        return bytes;
    }
    return platform::utf16ToUtf8(platform::decodeUtf16Le(bytes.substr(2)));
}

// The PC menu page's module sections: per module heading, its surfaces' numbers and pictures in
// page order.
struct Entry {
    std::string surface;
    std::string picture;
};
using Sections = std::vector<std::pair<std::string, std::vector<Entry>>>;

Sections menuSections(const std::string& page) {
    Sections sections;
    const std::regex token(R"re(<H3>Modul: ([^<]*)</H3>|\(([^()]*)\)</H4><img src="jpg\\([^"]*)")re");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), token); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) {
            sections.push_back({(*it)[1], {}});
        } else if (!sections.empty()) {
            sections.back().second.push_back({(*it)[2], (*it)[3]});
        }
    }
    return sections;
}

// Rows of a lumeno-dump listing split at tabs.
std::vector<std::vector<std::string>> rows(const std::string& text, char separator) {
    std::vector<std::vector<std::string>> result;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, separator);) {
            cells.push_back(cell);
        }
        result.push_back(cells);
    }
    return result;
}

// What the documentation must show, from the model as lumeno-dump reads it: for each definition
// with visualisation surfaces that hold objects, its first instance in the tree's order (by C name
// and full name) with those surfaces in byte order.
struct Documented {
    std::string fullName;
    std::set<std::string> surfaces;
    // The surfaces with a chart or a display: what they show depends on what opening a view set
    // up (the chart's stored settings, the module's emulated display), which lumeno-dump does not.
    std::set<std::string> opened;
};

std::map<std::string, Documented> documentedSurfaces(const fs::path& project) {
    const Outcome tree = runDump(project, {"--tree"});
    const Outcome surfaces = runDump(project, {"--surfaces"});
    EXPECT_EQ(tree.exitCode, 0) << tree.err;
    EXPECT_EQ(surfaces.exitCode, 0) << surfaces.err;
    std::map<std::string, Documented> byDefinition;
    for (const auto& row : rows(surfaces.out, ':')) {
        // "<definition>/VIS" ":" name ":" type numbers
        if (row.size() >= 3 && row[0].ends_with("/VIS") && row[2].find_first_not_of(' ') != std::string::npos) {
            Documented& definition = byDefinition[row[0].substr(0, row[0].size() - 4)];
            definition.surfaces.insert(row[1]);
            if (std::regex_search(row[2], std::regex(R"( (13|22)( |$))"))) {
                definition.opened.insert(row[1]);
            }
        }
    }
    std::map<std::string, Documented> documented;
    for (const auto& row : rows(tree.out, '\t')) {
        if (row.size() < 3) {
            continue;
        }
        const auto definition = byDefinition.find(row[1]);
        if (definition != byDefinition.end()) {
            documented[row[2]] = definition->second;
            documented[row[2]].fullName = row[0];
            byDefinition.erase(definition);
        }
    }
    return documented;
}

platform::Bitmap loadPicture(const fs::path& file) {
    platform::BitmapResult loaded = platform::Bitmap::load(file);
    EXPECT_TRUE(loaded.ok()) << file << ": " << loaded.error;
    return std::move(loaded.bitmap);
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

// Where `part` stands in `whole`, each pixel within `tolerance` per colour but at most a share
// `unlike` of them; none when nowhere. Probes spread over `part`, those unlike its first pixel
// first, give a place up after a few reads.
std::optional<platform::Point> findPicture(const platform::Bitmap& whole, const platform::Bitmap& part, int tolerance,
                                           double unlike = 0.0) {
    if (part.width() > whole.width() || part.height() > whole.height()) {
        return std::nullopt;
    }
    std::vector<platform::Point> probes;
    for (int y = 0; y < part.height(); y += std::max(1, part.height() / 16)) {
        for (int x = 0; x < part.width(); x += std::max(1, part.width() / 16)) {
            probes.push_back({x, y});
        }
    }
    std::stable_partition(probes.begin(), probes.end(),
                          [&](const platform::Point& p) { return !near(part.pixel(p.x, p.y), part.pixel(0, 0), 16); });
    for (int y = 0; y + part.height() <= whole.height(); ++y) {
        for (int x = 0; x + part.width() <= whole.width(); ++x) {
            const auto probesMissed = std::count_if(probes.begin(), probes.end(), [&](const platform::Point& p) {
                return !near(whole.pixel(x + p.x, y + p.y), part.pixel(p.x, p.y), tolerance);
            });
            if (static_cast<double>(probesMissed) > unlike * static_cast<double>(probes.size()) + 0.5 * (unlike > 0)) {
                continue;
            }
            const auto allowed = static_cast<int64_t>(unlike * part.width() * part.height());
            int64_t missed = 0;
            for (int py = 0; missed <= allowed && py < part.height(); ++py) {
                for (int px = 0; missed <= allowed && px < part.width(); ++px) {
                    missed += !near(whole.pixel(x + px, y + py), part.pixel(px, py), tolerance);
                }
            }
            if (missed <= allowed) {
                return platform::Point{x, y};
            }
        }
    }
    return std::nullopt;
}

// lumeno-dump's drawing of a module's surface, as a view with its origin in the upper left corner.
platform::Bitmap renderSurface(const DocExport& run, const std::string& module, const std::string& surface) {
    const fs::path png = run.root.path() / ("render-" + module + "-" + surface + ".png");
    const Outcome drawn =
        runDump(run.project, {"--render", module + "/" + surface, "--png", png.string(), "--size", "1000x800"});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    return loadPicture(png);
}

// The pixels of the headless browser's window showing `page`, sized `width` x `height`.
std::optional<platform::Bitmap> screenshot(const DocExport& run, const fs::path& page, int width, int height) {
    const fs::path shot = run.root.path() / (page.stem().string() + "-shot.png");
    const TempFolder profile;
    const ProgramOutcome shown = runProgram(
        "/usr/bin/chromium",
        {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--force-device-scale-factor=1",
         "--force-color-profile=srgb", "--user-data-dir=" + profile.path().string(), "--screenshot=" + shot.string(),
         "--window-size=" + std::to_string(width) + "," + std::to_string(height), "file://" + page.string()},
        std::nullopt, 120);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    if (!fs::exists(shot)) {
        ADD_FAILURE() << "no screenshot of " << page << ": " << shown.err;
        return std::nullopt;
    }
    return loadPicture(shot);
}

TEST(DocTruth, TheHtmlExportDrawsEveryDocumentedSurfaceWithoutADisplay) {
    const DocExport run;
    ASSERT_EQ(run.outcome.exitCode, 0) << run.outcome.out << run.outcome.err;
    EXPECT_NE(run.outcome.out.find("Common: piInitPlugIn: Doku-Export beendet\r\n"), std::string::npos);
    // Nothing is left out for want of a window.
    EXPECT_EQ(run.outcome.out.find("No main program"), std::string::npos) << run.outcome.out;

    const Sections sections = menuSections(pageText(run.doc() / "vismenu.htm"));
    const std::map<std::string, Documented> expected = documentedSurfaces(run.project);
    ASSERT_FALSE(expected.empty());
    std::map<std::string, std::vector<Entry>> shown;
    for (const auto& [module, entries] : sections) {
        EXPECT_TRUE(shown.emplace(module, entries).second) << "module " << module << " twice";
    }
    ASSERT_EQ(shown.size(), expected.size()) << pageText(run.doc() / "vismenu.htm");
    std::set<std::string> pictures;
    for (const auto& [module, documented] : expected) {
        const auto found = shown.find(module);
        ASSERT_NE(found, shown.end()) << "no section for " << module;
        std::vector<std::string> numbers;
        for (const Entry& entry : found->second) {
            numbers.push_back(entry.surface);
            EXPECT_TRUE(pictures.insert(entry.picture).second) << entry.picture << " twice";
            // Each picture is the surface as lumeno-dump draws it, cut to the box of its objects; a
            // clock's field may have ticked between the two.
            const platform::Bitmap picture = loadPicture(run.doc() / "jpg" / entry.picture);
            if (documented.opened.contains(entry.surface)) {
                EXPECT_GT(picture.width() * picture.height(), 1) << module << "/" << entry.surface;
                continue;
            }
            const platform::Bitmap rendered = renderSurface(run, documented.fullName, entry.surface);
            EXPECT_TRUE(findPicture(rendered, picture, 0, 0.02).has_value()) << module << "/" << entry.surface;
        }
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << module;
        EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()), documented.surfaces) << module;
    }
    // The page links the pictures that the folder holds, and no others.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(run.doc() / "jpg")) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, pictures);
}

TEST(DocTruth, ASurfacePictureThatCannotBeWrittenIsACountedErrorAndNotLinked) {
    // The root's surface "Main" grows past the largest picture there can be.
    const std::string schema = R"(<IPIC DID="321" ID="Schema" XPos="20" YPos="-60"/>)";
    const DocExport run(std::vector<std::pair<std::string, std::string>>{
        {schema, schema + R"(<RECT PosX="0" PosY="-2000" SizeX="32000" SizeY="2000" FillMode="1" Color="RED"/>)"}});
    EXPECT_EQ(run.outcome.exitCode, 1) << run.outcome.out << run.outcome.err;
    EXPECT_NE((run.outcome.out + run.outcome.err).find("saveWindow: the picture Root"), std::string::npos)
        << run.outcome.out << run.outcome.err;
    const Sections sections = menuSections(pageText(run.doc() / "vismenu.htm"));
    ASSERT_FALSE(sections.empty());
    std::size_t linked = 0;
    for (const auto& [module, entries] : sections) {
        for (const Entry& entry : entries) {
            EXPECT_NE(entry.surface, "Main");
            EXPECT_TRUE(fs::exists(run.doc() / "jpg" / entry.picture)) << entry.picture;
            ++linked;
        }
    }
    // The other surfaces are still documented.
    EXPECT_GT(linked, 1U);
}

TEST(DocTruth, ABrowserShowsThePagesWithThePicturesAsTheProgramDrawsThem) {
    const DocExport run;
    ASSERT_EQ(run.outcome.exitCode, 0) << run.outcome.err;

    // The PC menu page: every surface picture stands there pixel for pixel, and a few of its
    // pixels are those of lumeno-dump's drawing of the same surface.
    const Sections sections = menuSections(pageText(run.doc() / "vismenu.htm"));
    const std::map<std::string, Documented> expected = documentedSurfaces(run.project);
    int height = 200;
    for (const auto& [module, entries] : sections) {
        for (const Entry& entry : entries) {
            height += loadPicture(run.doc() / "jpg" / entry.picture).height() + 80;
        }
    }
    const std::optional<platform::Bitmap> menu = screenshot(run, run.doc() / "vismenu.htm", 1280, height);
    ASSERT_TRUE(menu.has_value());
    std::size_t compared = 0;
    for (const auto& [module, entries] : sections) {
        for (const Entry& entry : entries) {
            const platform::Bitmap picture = loadPicture(run.doc() / "jpg" / entry.picture);
            const std::optional<platform::Point> onPage = findPicture(*menu, picture, 2);
            ASSERT_TRUE(onPage.has_value()) << module << "/" << entry.surface << " is not shown as drawn";
            if (expected.at(module).opened.contains(entry.surface)) {
                continue;
            }
            const platform::Bitmap rendered = renderSurface(run, expected.at(module).fullName, entry.surface);
            const std::optional<platform::Point> inRender = findPicture(rendered, picture, 0, 0.02);
            ASSERT_TRUE(inRender.has_value()) << module << "/" << entry.surface;
            // A few pixels the picture draws, where lumeno-dump drew the same (a clock ticks on).
            int taken = 0;
            for (int y = 0; taken < 8 && y < picture.height(); y += 3) {
                for (int x = y % 7; taken < 8 && x < picture.width(); x += 11) {
                    const uint32_t drawn = rendered.pixel(inRender->x + x, inRender->y + y);
                    if (drawn != picture.pixel(x, y) || near(drawn, picture.pixel(0, 0), 0)) {
                        continue;
                    }
                    EXPECT_TRUE(near(menu->pixel(onPage->x + x, onPage->y + y), drawn, 2))
                        << module << "/" << entry.surface << " at " << x << "," << y;
                    ++taken;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 0U);

    // A module page: each picture shown at its own size stands there as written.
    const std::string modulePage = pageText(run.doc2() / "Modul_PumpDef.htm");
    const std::regex image(R"re(<img src="jpg\\([^"]*)" width=(\d+) height=(\d+)>)re", std::regex::icase);
    std::vector<platform::Bitmap> ownSize;
    int pageWidth = 1280;
    for (auto it = std::sregex_iterator(modulePage.begin(), modulePage.end(), image); it != std::sregex_iterator();
         ++it) {
        platform::Bitmap picture = loadPicture(run.doc2() / "jpg" / (*it)[1].str());
        if (picture.width() == std::stoi((*it)[2]) && picture.height() == std::stoi((*it)[3])) {
            pageWidth = std::max(pageWidth, picture.width() + 100);
            ownSize.push_back(std::move(picture));
        }
    }
    ASSERT_FALSE(ownSize.empty()) << modulePage;
    const std::optional<platform::Bitmap> module = screenshot(run, run.doc2() / "Modul_PumpDef.htm", pageWidth, 6000);
    ASSERT_TRUE(module.has_value());
    EXPECT_TRUE(findPicture(*module, ownSize.front(), 2).has_value());

    // The tank's page: its activity stands there as drawn, every flow with it.
    const platform::Bitmap drain = loadPicture(run.doc2() / "jpg" / "TankDef_Drain.png");
    const std::optional<platform::Bitmap> tank = screenshot(run, run.doc2() / "Modul_TankDef.htm", 1280, 3000);
    ASSERT_TRUE(tank.has_value());
    EXPECT_TRUE(findPicture(*tank, drain, 2).has_value());

    // The start page: the frame set shows the navigation and the start text side by side.
    const std::optional<platform::Bitmap> start = screenshot(run, run.doc() / "printall.htm", 1280, 800);
    ASSERT_TRUE(start.has_value());
    const auto inked = [&](int left, int right) {
        for (int y = 0; y < start->height(); ++y) {
            for (int x = left; x < right; ++x) {
                if (!near(start->pixel(x, y), start->pixel(left, 0), 64)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(0, 240));
    EXPECT_TRUE(inked(260, 1280));
}

} // namespace
