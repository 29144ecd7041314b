// The diagram pictures of the HTML documentation, as `common /EXPHTML` writes them for a copy of the
// sample and for variants of it: each definition's machines and activities keep pictures of their
// own, a picture that cannot be made is a counted error, and each picture holds every node that
// its layout placed, children inside their parents and no two siblings on one another, every flow
// that the model holds drawn around the nodes it does not join, and nothing drawn on its edge. The
// layout is read from the diagram listing of lumeno-dump, which places diagrams as the
// documentation does; the flows from the model file through xmllint; the pictures' sizes from their
// PNG headers and their pixels through gdk-pixbuf.

#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The white border that the documentation puts around a diagram's picture.
constexpr int pictureBorder = 10;

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string show(const Box& b) {
    return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
           std::to_string(b.bottom);
}

struct Node {
    std::string tag;
    std::string name;
    Box rect;
    int parent = -1;
};

struct Point {
    int x = 0;
    int y = 0;
};

struct Link {
    std::string tag;
    std::string from;
    std::string to;
    Box label;
    // The points its line runs through; empty when it drew none.
    std::vector<Point> path;
};

// One diagram of a lumeno-dump --diagrams listing.
struct Diagram {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<Node> nodes;
    std::vector<Link> links;
};

Box boxOf(const std::string& text) {
    Box b;
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom);
    return b;
}

std::vector<Point> pathOf(const std::string& text) {
    std::vector<Point> path;
    std::istringstream in(text);
    for (std::string corner; std::getline(in, corner, ';');) {
        Point p;
        if (std::sscanf(corner.c_str(), "%d,%d", &p.x, &p.y) == 2) {
            path.push_back(p);
        }
    }
    return path;
}

std::vector<Diagram> readListing(const std::string& listing) {
    std::vector<Diagram> diagrams;
    const std::regex head(R"(^DIAGRAM (\S+) handle=\S+ size=(\d+)x(\d+)$)");
    const std::regex node(R"(^( *)(\S+) (\S+) id=\d+ rect=(\S+)$)");
    const std::regex link(R"(^(TRANSITION|FLOW) from=(\S+) to=(\S+) label=(\S+) path=(\S+) desc=.*$)");
    std::istringstream in(listing);
    std::vector<int> open; // the node of each depth
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, head)) {
            diagrams.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), {}, {}});
            open.clear();
        } else if (!diagrams.empty() && std::regex_match(line, m, link)) {
            diagrams.back().links.push_back({m[1], m[2], m[3], boxOf(m[4]), pathOf(m[5])});
        } else if (!diagrams.empty() && std::regex_match(line, m, node)) {
            const std::size_t depth = m[1].length() / 2;
            open.resize(depth);
            Diagram& d = diagrams.back();
            d.nodes.push_back({m[2], m[3], boxOf(m[4]), depth > 0 ? open[depth - 1] : -1});
            open.push_back(static_cast<int>(d.nodes.size()) - 1);
        }
    }
    return diagrams;
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height from the PNG header; none when the file is no PNG.
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& path) {
    const std::string bytes = readBytes(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return std::nullopt;
    }
    const auto number = [&bytes](std::size_t at) {
        int value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return std::make_pair(number(16), number(20));
}

// A page of the set as text: the writer's pages are UTF-16LE with a byte-order mark.
std::string pageText(const std::filesystem::path& path) {
    const std::string bytes = readBytes(path);
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        return platform::utf16ToUtf8(platform::decodeUtf16Le(bytes.substr(2)));
    }
    return bytes;
}

// The pictures a page shows, with the width and height its tag gives them.
struct Shown {
    std::string file;
    int width = 0;
    int height = 0;
};

std::vector<Shown> picturesOf(const std::string& page) {
    std::vector<Shown> shown;
    const std::regex img(R"re(<img src="jpg\\([^"]+)" width=(\d+) height=(\d+)>)re", std::regex::icase);
    for (auto it = std::sregex_iterator(page.begin(), page.end(), img); it != std::sregex_iterator(); ++it) {
        shown.push_back({(*it)[1], std::stoi((*it)[2]), std::stoi((*it)[3])});
    }
    return shown;
}

// A copy of the sample in <root>/demo, changed by `change`, documented by the program as the
// modelling tool has it do, headless.
class DocumentedSample {
public:
    explicit DocumentedSample(const std::function<void(std::string&)>& change = {}) {
        project_ = root_.path() / "demo";
        std::filesystem::create_directory(project_);
        copySampleProject(project_);
        std::filesystem::create_directory(project_ / "vLe");
        if (change) {
            std::string model = readBytes(project_ / "modul.xml");
            change(model);
            std::ofstream(project_ / "modul.xml", std::ios::binary) << model;
        }
        const ScopedVariable display("DISPLAY", nullptr);
        const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime_.path().c_str());
        const ScopedVariable toolFolder("KSML_SYS", nullptr);
        outcome =
            runProgram(std::string(TEST_BIN_DIR) + "/common", {"/EXPHTML=UK", "/NO_BREAK", "/P=" + project_.string()});
    }

    std::filesystem::path doc2() const { return root_.path() / "doc2"; }
    std::filesystem::path model() const { return project_ / "modul.xml"; }
    std::string page(const std::string& definition) const {
        return pageText(doc2() / ("Modul_" + definition + ".htm"));
    }

    // The definition's diagrams as the dump lays them out.
    std::vector<Diagram> diagrams(const std::string& definition) const {
        const TempFolder pictures;
        const Outcome dumped = runDump(project_, {"--diagrams", definition, "--png", pictures.path().string()});
        EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
        return readListing(dumped.out);
    }

    ProgramOutcome outcome;

private:
    TempFolder runtime_;
    TempFolder root_;
    std::filesystem::path project_;
};

// Puts `text` at the end of the definition's MODUL element.
void addToDefinition(std::string& model, const std::string& definition, const std::string& text) {
    const std::size_t start = model.find("<MODUL ID=\"" + definition + "\"");
    ASSERT_NE(start, std::string::npos) << definition;
    const std::size_t end = model.find("</MODUL>", start);
    ASSERT_NE(end, std::string::npos);
    model.insert(end, text);
}

// Each node inside the picture, each child inside its parent, no two siblings on one another, and
// no transition label on a node that holds no other.
void expectReadable(const Diagram& d, int pictureWidth, int pictureHeight) {
    const Box picture{0, 0, pictureWidth, pictureHeight};
    for (std::size_t i = 0; i < d.nodes.size(); ++i) {
        const Node& n = d.nodes[i];
        // A sub-machine's points are drawn where transitions meet it, not by themselves.
        if (n.parent >= 0 && d.nodes[n.parent].tag == "SUBMACHINE") {
            continue;
        }
        EXPECT_TRUE(inside(n.rect, picture))
            << d.name << ": " << n.name << " " << show(n.rect) << " outside " << show(picture);
        if (n.parent >= 0) {
            const Node& p = d.nodes[n.parent];
            EXPECT_TRUE(inside(n.rect, p.rect))
                << d.name << ": " << n.name << " " << show(n.rect) << " outside " << p.name << " " << show(p.rect);
        }
        for (std::size_t j = i + 1; j < d.nodes.size(); ++j) {
            const Node& other = d.nodes[j];
            if (other.parent == n.parent && !(n.parent >= 0 && d.nodes[n.parent].tag == "SUBMACHINE")) {
                EXPECT_FALSE(overlap(n.rect, other.rect)) << d.name << ": " << n.name << " " << show(n.rect) << " on "
                                                          << other.name << " " << show(other.rect);
            }
        }
    }
}

// The sample's diagrams and a machine that nests unit states, with an initial and a self
// transition: every picture is as large as its layout and shows every node apart.
TEST(DocTruth, EveryDiagramPictureHoldsItsNodesApartAndChildrenInsideTheirParents) {
    const DocumentedSample sample([](std::string& model) {
        addToDefinition(model, "TankDef",
                        R"(<STATEMACHINE DID="9100"><MACHINE DID="9101" Name="Nested" TYP="PERM">
<TRANSITION DID="9102" Cond="1" NewState="Outer" Desc="Anfang"/>
<UNITSTATE DID="9103" Name="Outer" Type="1" Desc="außen">
  <UNITSTATE DID="9104" Name="Inner" Type="1"><STATE DID="9105" Name="Deep" Type="1"><TRANSITION DID="9106" Cond="1" NewState="Deep" Desc="wieder"/></STATE></UNITSTATE>
  <STATE DID="9107" Name="Beside"><TRANSITION DID="9108" Cond="1" NewState="Deep" Desc="hinein"/></STATE>
</UNITSTATE>
<STATE DID="9120" Name="After"><TRANSITION DID="9121" Cond="1" NewState="Outer" Desc="zurück"/></STATE>
<STATE DID="9123" Name="Waiting"><ENTER DID="9124" Desc="warten"/><TRANSITION DID="9125" Cond="1" NewState="After" Desc="weiter"/></STATE>
</MACHINE></STATEMACHINE>)");
    });
    ASSERT_EQ(sample.outcome.exitCode, 0) << sample.outcome.err;

    std::size_t checked = 0;
    for (const std::string definition : {"PumpDef", "TankDef"}) {
        const std::vector<Shown> shown = picturesOf(sample.page(definition));
        for (const Diagram& d : sample.diagrams(definition)) {
            const std::string file = definition + "_" + d.name + ".png";
            const auto size = pngSize(sample.doc2() / "jpg" / file);
            ASSERT_TRUE(size.has_value()) << file;
            // The picture is cut to the layout's extent and its white border, and the page shows it
            // at that size.
            EXPECT_EQ(size->first, d.width + 2 * pictureBorder) << file;
            EXPECT_EQ(size->second, d.height + 2 * pictureBorder) << file;
            const auto tag = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.file == file; });
            ASSERT_NE(tag, shown.end()) << file;
            EXPECT_EQ(tag->width, size->first) << file;
            EXPECT_EQ(tag->height, size->second) << file;
            expectReadable(d, d.width, d.height);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 4u); // Run, FaultHandling, Drain, Nested

    // The nested machine: no label of a transition lies on a state that holds nothing.
    const std::vector<Diagram> tank = sample.diagrams("TankDef");
    const auto nested = std::find_if(tank.begin(), tank.end(), [](const Diagram& d) { return d.name == "Nested"; });
    ASSERT_NE(nested, tank.end());
    std::map<std::string, Box> at;
    for (const Node& n : nested->nodes) {
        at[n.name] = n.rect;
    }
    ASSERT_EQ(at.size(), 6u);
    for (const Link& link : nested->links) {
        for (const char* leaf : {"Deep", "Beside", "After", "Waiting"}) {
            EXPECT_FALSE(overlap(link.label, at[leaf]))
                << link.from << "->" << link.to << " label " << show(link.label) << " on " << leaf;
        }
    }
}

// A TankDef machine named "Run", like PumpDef's: each page shows its own definition's picture,
// at the size of its own layout.
TEST(DocTruth, AMachineNamedLikeAnotherDefinitionsKeepsEachPageItsOwnPicture) {
    const DocumentedSample sample([](std::string& model) {
        addToDefinition(model, "TankDef",
                        R"(<STATEMACHINE DID="9200"><MACHINE DID="9201" Name="Run" TYP="PERM">
<STATE DID="9202" Name="Filling" Type="1" Desc="füllt"><TRANSITION DID="9203" Cond="1" NewState="Full"/></STATE>
<STATE DID="9204" Name="Full"/></MACHINE></STATEMACHINE>)");
    });
    ASSERT_EQ(sample.outcome.exitCode, 0) << sample.outcome.err;
    std::map<std::string, std::string> fileOf;
    for (const std::string definition : {"PumpDef", "TankDef"}) {
        const std::vector<Diagram> diagrams = sample.diagrams(definition);
        const auto run =
            std::find_if(diagrams.begin(), diagrams.end(), [](const Diagram& d) { return d.name == "Run"; });
        ASSERT_NE(run, diagrams.end()) << definition;
        const std::vector<Shown> shown = picturesOf(sample.page(definition));
        const auto tag = std::find_if(shown.begin(), shown.end(),
                                      [](const Shown& s) { return s.file.find("Run") != std::string::npos; });
        ASSERT_NE(tag, shown.end()) << definition;
        fileOf[definition] = tag->file;
        const auto size = pngSize(sample.doc2() / "jpg" / tag->file);
        ASSERT_TRUE(size.has_value()) << tag->file;
        EXPECT_EQ(size->first, run->width + 2 * pictureBorder) << definition;
        EXPECT_EQ(size->second, run->height + 2 * pictureBorder) << definition;
        EXPECT_EQ(tag->width, size->first) << definition;
        EXPECT_EQ(tag->height, size->second) << definition;
    }
    EXPECT_NE(fileOf["PumpDef"], fileOf["TankDef"]);
}

// A machine without nodes draws nothing: the export counts an error that names it, exits 1, and
// no page links a picture that is not there.
TEST(DocTruth, AMachineWithoutNodesIsACountedErrorAndNoPageLinksAMissingPicture) {
    const DocumentedSample sample([](std::string& model) {
        addToDefinition(model, "TankDef",
                        R"(<STATEMACHINE DID="9300"><MACHINE DID="9301" Name="Empty" TYP="PERM"/></STATEMACHINE>)");
    });
    EXPECT_EQ(sample.outcome.exitCode, 1) << sample.outcome.err;
    EXPECT_NE((sample.outcome.out + sample.outcome.err).find("(Empty) draws nothing"), std::string::npos)
        << sample.outcome.out << sample.outcome.err;
    for (const auto& entry : std::filesystem::directory_iterator(sample.doc2())) {
        if (entry.path().extension() != ".htm") {
            continue;
        }
        for (const Shown& s : picturesOf(pageText(entry.path()))) {
            EXPECT_TRUE(std::filesystem::exists(sample.doc2() / "jpg" / s.file))
                << entry.path().filename() << ": " << s.file;
            EXPECT_EQ(s.file.find("Empty"), std::string::npos) << s.file;
        }
    }
}

// A flow of the model: the name of the node that holds it and the name it leads to.
struct ModelFlow {
    std::string from;
    std::string to;
};

// The FLOW elements of the definition's activity, read from the model file by xmllint.
std::vector<ModelFlow> modelFlows(const std::filesystem::path& model, const std::string& definition,
                                  const std::string& activity) {
    const std::string path = "//MODUL[@ID='" + definition + "']//ACTIVITY[@Name='" + activity + "']";
    std::vector<ModelFlow> flows;
    const int nodes = std::stoi(xpathValue(model, "count(" + path + "/*)"));
    for (int i = 1; i <= nodes; ++i) {
        const std::string node = path + "/*[" + std::to_string(i) + "]";
        const std::string tag = xpathValue(model, "name(" + node + ")");
        // The start is "Start"; an end is "End" unless it has a name of its own.
        std::string name = xpathValue(model, "string(" + node + "/@Name)");
        if (tag == "START" || (tag == "END" && name.empty())) {
            name = tag == "START" ? "Start" : "End";
        }
        const int count = std::stoi(xpathValue(model, "count(" + node + "/FLOW)"));
        for (int j = 1; j <= count; ++j) {
            flows.push_back(
                {name, xpathValue(model, "string(" + node + "/FLOW[" + std::to_string(j) + "]/@NewState)")});
        }
    }
    return flows;
}

bool onBorder(const Point& p, const Box& b) {
    const bool near = p.x >= b.left - 1 && p.x <= b.right + 1 && p.y >= b.top - 1 && p.y <= b.bottom + 1;
    return near && (p.x <= b.left + 1 || p.x >= b.right - 1 || p.y <= b.top + 1 || p.y >= b.bottom - 1);
}

// Whether a point of the segment, walked pixel by pixel, lies inside the box, off its border.
bool runsThrough(const Point& a, const Point& b, const Box& box) {
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int i = 0; i <= steps; ++i) {
        const double x = a.x + (b.x - a.x) * (steps == 0 ? 0.0 : static_cast<double>(i) / steps);
        const double y = a.y + (b.y - a.y) * (steps == 0 ? 0.0 : static_cast<double>(i) / steps);
        if (x > box.left + 0.5 && x < box.right - 0.5 && y > box.top + 0.5 && y < box.bottom - 0.5) {
            return true;
        }
    }
    return false;
}

// Every flow of the activity, as the model holds it, has a line of its own from its node's border
// to its target's, through no other node; its label (when it has a text) lies on no node.
void expectEveryFlowDrawn(const Diagram& d, const std::vector<ModelFlow>& flows) {
    std::map<std::string, Box> at;
    for (const Node& n : d.nodes) {
        at[n.name] = n.rect;
    }
    std::vector<bool> used(d.links.size(), false);
    for (const ModelFlow& flow : flows) {
        const std::string name = d.name + ": " + flow.from + "->" + flow.to;
        std::size_t i = 0;
        while (i < d.links.size() && (used[i] || d.links[i].from != flow.from || d.links[i].to != flow.to)) {
            ++i;
        }
        ASSERT_LT(i, d.links.size()) << name << " is not drawn";
        used[i] = true;
        const Link& link = d.links[i];
        ASSERT_TRUE(at.contains(flow.from) && at.contains(flow.to)) << name;
        ASSERT_GE(link.path.size(), 2u) << name << " has no line";
        EXPECT_TRUE(onBorder(link.path.front(), at[flow.from])) << name;
        EXPECT_TRUE(onBorder(link.path.back(), at[flow.to])) << name;
        for (std::size_t k = 0; k + 1 < link.path.size(); ++k) {
            for (const Node& n : d.nodes) {
                if (n.name != flow.from && n.name != flow.to) {
                    EXPECT_FALSE(runsThrough(link.path[k], link.path[k + 1], n.rect))
                        << name << " runs through " << n.name;
                }
            }
        }
        if (link.label.right > link.label.left) {
            for (const Node& n : d.nodes) {
                EXPECT_FALSE(overlap(link.label, n.rect)) << name << " label " << show(link.label) << " on " << n.name;
            }
        }
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), true), static_cast<long>(d.links.size())) << d.name;
}

// The first pixel on the picture's four edges whose colour is not its corner's ("x,y"); empty when
// nothing drawn touches the edge.
std::string drawnOnEdge(const platform::Bitmap& picture) {
    const std::uint32_t background = picture.pixel(0, 0) & 0xFFFFFF;
    const int w = picture.width();
    const int h = picture.height();
    for (int x = 0; x < w; ++x) {
        for (const int y : {0, h - 1}) {
            if ((picture.pixel(x, y) & 0xFFFFFF) != background) {
                return std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        for (const int x : {0, w - 1}) {
            if ((picture.pixel(x, y) & 0xFFFFFF) != background) {
                return std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
}

// The sample with an activity of every node kind (the start's flow, guarded flows of a branch, a
// flow back up past an action, flows down past others, a connector) and a machine whose
// transition names no state: each flow of every activity is drawn around the nodes it does not
// join, labels stand on no node, the mark of the lost transition on no state, and no diagram
// picture has anything drawn on its edge.
TEST(DocTruth, EveryFlowIsDrawnAroundOtherNodesAndNoDiagramPictureIsCut) {
    std::ifstream fixture(std::string(FIXTURES_DIR) + "/diagrams/activity-flows.xml", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>()};
    const std::size_t start = text.find("<ACTIVITY ");
    ASSERT_NE(start, std::string::npos);
    const DocumentedSample sample([&](std::string& model) {
        const std::size_t end = model.find("</ACTIVITYCHARTS>", model.find("<MODUL ID=\"TankDef\""));
        ASSERT_NE(end, std::string::npos);
        model.insert(end, text.substr(start));
        addToDefinition(model, "TankDef",
                        R"(<STATEMACHINE DID="9400"><MACHINE DID="9401" Name="Lost" TYP="PERM">
<STATE DID="9402" Name="Wide" Desc="ein Zustand, der breiter ist als alles andere im Bild, auch breiter als 400 Punkte">
<TRANSITION DID="9403" Cond="1" NewState="Nowhere"/><TRANSITION DID="9404" Cond="1" NewState="Low"/></STATE>
<STATE DID="9405" Name="Low"/></MACHINE></STATEMACHINE>)");
    });
    // The target that names no state, and the connector that the model's own checks do not know,
    // are errors of the run; it still writes every page and picture.
    EXPECT_NE(sample.outcome.out.find("Unknown destination state Nowhere"), std::string::npos) << sample.outcome.out;
    ASSERT_NE(sample.outcome.out.find("Doku-Export beendet"), std::string::npos)
        << sample.outcome.out << sample.outcome.err;

    std::size_t activities = 0;
    std::size_t pictures = 0;
    for (const std::string definition : {"PumpDef", "TankDef"}) {
        for (const Diagram& d : sample.diagrams(definition)) {
            const bool activity =
                std::any_of(d.links.begin(), d.links.end(), [](const Link& l) { return l.tag == "FLOW"; });
            if (activity) {
                expectEveryFlowDrawn(d, modelFlows(sample.model(), definition, d.name));
                ++activities;
            }
            for (const Link& link : d.links) {
                if (link.to == "-") {
                    for (const Node& n : d.nodes) {
                        EXPECT_FALSE(overlap(link.label, n.rect)) << d.name << ": the mark on " << n.name;
                    }
                }
            }
            const std::filesystem::path file = sample.doc2() / "jpg" / (definition + "_" + d.name + ".png");
            const platform::BitmapResult picture = platform::Bitmap::load(file);
            ASSERT_TRUE(picture.ok()) << picture.error;
            EXPECT_EQ(drawnOnEdge(picture.bitmap), "") << file.filename();
            ++pictures;
        }
    }
    EXPECT_EQ(activities, 2u); // Drain, Dosing
    EXPECT_EQ(pictures, 5u);   // Run, FaultHandling, Drain, Dosing, Lost
}

} // namespace
