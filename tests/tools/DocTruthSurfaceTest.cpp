// The surface pictures of the HTML documentation as the modelling tool has the program write them
// without a display: every visualisation surface of every documented definition is drawn as
// lumeno-dump --render draws it, whole (nothing drawn touches a picture's border), listed under its
// module on the PC menu page, and shown by a browser as it was drawn; a picture that cannot be
// written fails the run and is not linked; signal pictures hold their connections; a second run
// leaves no picture of the first.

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
        run();
    }
    // Runs the export (again) on the project as it stands.
    void run() {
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

// The PC menu page's module sections: per module heading (in English, the documentation's
// language here), its surfaces' numbers and pictures in page order.
struct Entry {
    std::string surface;
    std::string picture;
};
using Sections = std::vector<std::pair<std::string, std::vector<Entry>>>;

Sections menuSections(const std::string& page) {
    Sections sections;
    const std::regex token(R"re(<H3>Module: ([^<]*)</H3>|\(([^()]*)\)</H4><img src="jpg\\([^"]*)")re");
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

// The colour most pixels of a picture have: the background it was drawn on.
uint32_t backgroundOf(const platform::Bitmap& picture) {
    std::map<uint32_t, int64_t> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The box of the pixels that differ from `background` (right and bottom past the last); empty when none.
platform::Rect inkBox(const platform::Bitmap& picture, uint32_t background) {
    platform::Rect box{picture.width(), picture.height(), 0, 0};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != background) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    }
    return box.isEmpty() ? platform::Rect{} : box;
}

platform::Bitmap cropped(const platform::Bitmap& picture, const platform::Rect& box) {
    platform::BitmapResult part = platform::Bitmap::create(box.right - box.left, box.bottom - box.top);
    EXPECT_TRUE(part.ok()) << part.error;
    for (int y = box.top; part.ok() && y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            part.bitmap.setPixel(x - box.left, y - box.top, picture.pixel(x, y));
        }
    }
    return std::move(part.bitmap);
}

// The first drawn pixel on the picture's border, as "x,y"; empty when its border is background all
// round, as it is when nothing drawn was cut.
std::string inkOnBorder(const platform::Bitmap& picture) {
    const uint32_t background = backgroundOf(picture);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool border = x == 0 || y == 0 || x == picture.width() - 1 || y == picture.height() - 1;
            if (border && picture.pixel(x, y) != background) {
                return std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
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

// lumeno-dump's drawing of a module's surface, as a view with its origin in the upper left corner,
// by default with the standard values that the documentation's pictures show; `extra` adds
// arguments (values to set).
platform::Bitmap renderSurface(const DocExport& run, const std::string& module, const std::string& surface,
                               const std::vector<std::string>& extra = {"--standard-values"}) {
    std::string file = "render-" + module + "-" + surface + "-" + std::to_string(extra.size()) + ".png";
    std::replace(file.begin(), file.end(), ':', '-');
    const fs::path png = run.root.path() / file;
    std::vector<std::string> arguments{"--render", module + "/" + surface, "--png", png.string(), "--size", "1000x800"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const Outcome drawn = runDump(run.project, arguments);
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    return loadPicture(png);
}

// What lumeno-dump draws of the surface, cut to its drawn pixels, and where that stands in
// `picture`: none when the picture lacks any of it.
struct RenderedPlace {
    platform::Bitmap drawn;
    platform::Point at;
};
std::optional<RenderedPlace> inRenderedPlace(const DocExport& run, const std::string& module,
                                             const std::string& surface, const platform::Bitmap& picture) {
    const platform::Bitmap rendered = renderSurface(run, module, surface);
    const platform::Rect ink = inkBox(rendered, backgroundOf(picture));
    EXPECT_FALSE(ink.isEmpty()) << module << "/" << surface;
    if (ink.isEmpty()) {
        return std::nullopt;
    }
    platform::Bitmap drawn = cropped(rendered, ink);
    const std::optional<platform::Point> at = findPicture(picture, drawn, 0, 0.02);
    if (!at) {
        return std::nullopt;
    }
    return RenderedPlace{std::move(drawn), *at};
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
            // Nothing drawn is cut: the picture's border is background all round.
            const platform::Bitmap picture = loadPicture(run.doc() / "jpg" / entry.picture);
            EXPECT_EQ(inkOnBorder(picture), "") << module << "/" << entry.surface;
            if (documented.opened.contains(entry.surface)) {
                EXPECT_GT(picture.width() * picture.height(), 1) << module << "/" << entry.surface;
                continue;
            }
            // All that lumeno-dump draws of the surface stands in the picture, each text whole; a
            // clock's field may have ticked between the two.
            EXPECT_TRUE(inRenderedPlace(run, documented.fullName, entry.surface, picture).has_value())
                << module << "/" << entry.surface;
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

// The module pages' signal pictures hold what their surfaces draw, the connections as well as the
// icons, wherever the connections lie, and nothing of it touches the picture's border.
TEST(DocTruth, TheSignalPicturesHoldTheirConnections) {
    const DocExport run;
    ASSERT_EQ(run.outcome.exitCode, 0) << run.outcome.out << run.outcome.err;
    // Each definition's first instance in the tree, by full name.
    std::map<std::string, std::string> instances;
    const Outcome tree = runDump(run.project, {"--tree"});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    for (const auto& row : rows(tree.out, '\t')) {
        if (row.size() >= 2) {
            instances.emplace(row[1], row[0]);
        }
    }
    const std::regex signal(R"re(: ([^<]*)</h3><img src="jpg\\(signal\d+\.png)")re");
    std::size_t checked = 0;
    bool flowShown = false;
    for (const auto& entry : fs::directory_iterator(run.doc2())) {
        const std::string stem = entry.path().stem().string();
        if (!stem.starts_with("Modul_") || entry.path().extension() != ".htm") {
            continue;
        }
        const std::string page = pageText(entry.path());
        const std::string definition = stem.substr(6);
        for (auto it = std::sregex_iterator(page.begin(), page.end(), signal); it != std::sregex_iterator(); ++it) {
            const std::string surface = (*it)[1];
            const std::string where = definition + "/" + surface + " " + (*it)[2].str();
            const platform::Bitmap picture = loadPicture(run.doc2() / "jpg" / (*it)[2].str());
            EXPECT_EQ(inkOnBorder(picture), "") << where;
            ASSERT_TRUE(instances.contains(definition)) << where;
            const std::optional<RenderedPlace> rendered =
                inRenderedPlace(run, instances.at(definition), "SIGNAL:" + surface, picture);
            EXPECT_TRUE(rendered.has_value()) << where;
            ++checked;
            if (surface != "Flow" || !rendered) {
                continue;
            }
            // Mode -> Motor.Speed is a blue line above Motor's black icon, in the picture and in
            // lumeno-dump's drawing.
            const auto bluePixels = [](const platform::Bitmap& drawn) {
                int blue = 0;
                for (int y = 0; y < drawn.height(); ++y) {
                    for (int x = 0; x < drawn.width(); ++x) {
                        const platform::Color colour = platform::colorOf(drawn.pixel(x, y));
                        blue += platform::blueOf(colour) > 96 && platform::redOf(colour) < 64 &&
                                platform::greenOf(colour) < 64;
                    }
                }
                return blue;
            };
            EXPECT_GT(bluePixels(picture), 40) << where;
            EXPECT_GT(bluePixels(rendered->drawn), 40) << where;
            const platform::Rect ink = inkBox(picture, backgroundOf(picture));
            EXPECT_GT(ink.bottom - ink.top, 60) << where;
            flowShown = true;
        }
    }
    EXPECT_GE(checked, 2U);
    EXPECT_TRUE(flowShown);
}

// The pictures that the pages of a documentation folder link.
std::set<std::string> linkedPictures(const fs::path& folder) {
    const std::regex image(R"re(src="jpg\\([^"]*)")re", std::regex::icase);
    std::set<std::string> linked;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".htm") {
            continue;
        }
        const std::string page = pageText(entry.path());
        for (auto it = std::sregex_iterator(page.begin(), page.end(), image); it != std::sregex_iterator(); ++it) {
            linked.insert((*it)[1]);
        }
    }
    return linked;
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.insert(entry.path().filename().string());
    }
    return files;
}

// A second run over the first's documentation, after an activity was renamed and a signal surface
// removed, leaves in doc/jpg and doc2/jpg the pictures their pages link, and none of the first
// run's; the user's own files stay, a "Tank1.png" beside the module Tank as well, and a link the
// user put in the place of a picture stays with what it names.
TEST(DocTruth, ASecondRunOfAChangedModelLeavesOnlyTheLinkedPicturesAndTheUsersFiles) {
    DocExport run;
    ASSERT_EQ(run.outcome.exitCode, 0) << run.outcome.err;
    ASSERT_TRUE(fs::exists(run.doc2() / "jpg" / "TankDef_Drain.png"));
    const std::set<std::string> firstSignals = linkedPictures(run.doc2());
    const std::string picture = menuSections(pageText(run.doc() / "vismenu.htm")).front().second.front().picture;
    std::set<std::string> own;
    for (const std::string name : {"Logo.png", "Tank1.png"}) {
        fs::copy_file(run.doc() / "jpg" / picture, run.doc() / "jpg" / name);
        fs::copy_file(run.doc() / "jpg" / picture, run.doc2() / "jpg" / name);
        own.insert(name);
    }
    // The user puts a link to a file of theirs in the place of a picture of the first run.
    run.root.write("mine.png", "the user's");
    fs::remove(run.doc() / "jpg" / picture);
    fs::create_symlink(run.root.path() / "mine.png", run.doc() / "jpg" / picture);

    std::string model = run.root.read("demo/modul.xml");
    const std::regex flow(R"re(<SIGNAL DID="49" Nr="Flow">[\s\S]*?</SIGNAL>)re");
    ASSERT_TRUE(std::regex_search(model, flow));
    model = std::regex_replace(model, flow, "");
    const std::string drain = R"(<ACTIVITY DID="6951" Name="Drain")";
    ASSERT_NE(model.find(drain), std::string::npos);
    model.replace(model.find(drain), drain.size(), R"(<ACTIVITY DID="6951" Name="Empty")");
    run.root.write("demo/modul.xml", model);
    run.run();
    ASSERT_EQ(run.outcome.exitCode, 0) << run.outcome.err;

    std::set<std::string> linked = linkedPictures(run.doc());
    linked.insert(own.begin(), own.end());
    linked.insert(picture);
    EXPECT_EQ(filesIn(run.doc() / "jpg"), linked);
    EXPECT_TRUE(fs::is_symlink(run.doc() / "jpg" / picture));
    EXPECT_EQ(run.root.read("mine.png"), "the user's");

    std::set<std::string> linked2 = linkedPictures(run.doc2());
    EXPECT_TRUE(linked2.contains("TankDef_Empty.png"));
    EXPECT_FALSE(linked2.contains("TankDef_Drain.png"));
    // Fewer signal pictures (the pump's and the doser's, which takes the pump's surfaces): the first
    // run's last ones are linked no more.
    const auto signals = [](const std::set<std::string>& names) {
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& name) { return name.starts_with("signal"); });
    };
    EXPECT_LT(signals(linked2), signals(firstSignals));
    linked2.insert(own.begin(), own.end());
    EXPECT_EQ(filesIn(run.doc2() / "jpg"), linked2);
}

// No controller sends values to the documentation: the pictures show the standard values that the
// element tables list. Surface 104 of the sample shows Tank.Level (SV=50) as a number and a bar,
// and the root's level (SV=25) as a bar; the picture holds lumeno-dump's drawing of those fields
// with the values set, and not its drawing without values.
TEST(DocTruth, TheSurfacePicturesShowTheStandardValues) {
    const DocExport run;
    ASSERT_EQ(run.outcome.exitCode, 0) << run.outcome.err;
    const std::string model = run.root.read("demo/modul.xml");
    ASSERT_NE(model.find(R"(Name="Level" ID="TLevel" AssignType="PAR" CF="B1 P1 V1" FormatString="SV=50")"),
              std::string::npos);
    ASSERT_NE(model.find(R"(Name="level" ID="TLevel" AssignType="PAR" FormatString="SV=25")"), std::string::npos);
    std::optional<std::string> file;
    for (const auto& [module, entries] : menuSections(pageText(run.doc() / "vismenu.htm"))) {
        for (const Entry& entry : entries) {
            if (module == "Root" && entry.surface == "104") {
                file = entry.picture;
            }
        }
    }
    ASSERT_TRUE(file.has_value()) << pageText(run.doc() / "vismenu.htm");
    const platform::Bitmap picture = loadPicture(run.doc() / "jpg" / *file);
    // The three fields, and nothing of the lamps, the clock and the texts beside them.
    const platform::Rect fields{10, 5, 150, 105};
    const platform::Bitmap withValues =
        cropped(renderSurface(run, "Root", "104", {"--set", "Tank.Level=50", "--set", "level=25"}), fields);
    const platform::Bitmap withoutValues = cropped(renderSurface(run, "Root", "104", {}), fields);
    EXPECT_TRUE(findPicture(picture, withValues, 0).has_value());
    EXPECT_FALSE(findPicture(picture, withoutValues, 0).has_value());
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
            const std::optional<RenderedPlace> inPicture =
                inRenderedPlace(run, expected.at(module).fullName, entry.surface, picture);
            ASSERT_TRUE(inPicture.has_value()) << module << "/" << entry.surface;
            // A few pixels the picture draws, where lumeno-dump drew the same (a clock ticks on).
            const platform::Bitmap& rendered = inPicture->drawn;
            const uint32_t background = backgroundOf(picture);
            int taken = 0;
            for (int y = 0; taken < 8 && y < rendered.height(); y += 3) {
                for (int x = y % 7; taken < 8 && x < rendered.width(); x += 11) {
                    const int px = inPicture->at.x + x;
                    const int py = inPicture->at.y + y;
                    const uint32_t drawn = rendered.pixel(x, y);
                    if (drawn != picture.pixel(px, py) || drawn == background) {
                        continue;
                    }
                    EXPECT_TRUE(near(menu->pixel(onPage->x + px, onPage->y + py), drawn, 2))
                        << module << "/" << entry.surface << " at " << px << "," << py;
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
