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

#include <cmath>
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
    // Where an entry or exit point or a sub-machine drew its name.
    Box nameBox;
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
    const std::regex node(R"(^( *)(\S+) (\S+) id=\d+ rect=(\S+)(?: name=(\S+))?$)");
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
            d.nodes.push_back(
                {m[2], m[3], boxOf(m[4]), depth > 0 ? open[depth - 1] : -1, m[5].matched ? boxOf(m[5]) : Box{}});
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

// What a machine's picture shows beside its nodes: entry and exit points, their names and the
// transitions' labels.
struct Mark {
    std::string what;
    Box box;
    // The node it belongs to; -1 for a label.
    int node = -1;
    // The sub-machine whose border a point's circle sits on; -1 for anything else.
    int sitsOn = -1;
};

bool drawn(const Box& b) {
    return b.right > b.left && b.bottom > b.top;
}

bool strictlyInside(const Point& p, const Box& b) {
    return p.x > b.left && p.x < b.right && p.y > b.top && p.y < b.bottom;
}

// The node that a transition's NewState names: a state by its name, a sub-machine's point as
// "<sub-machine>.<point>"; -1 when none is listed.
int targetOf(const Diagram& d, const std::string& to) {
    for (std::size_t i = 0; i < d.nodes.size(); ++i) {
        const Node& n = d.nodes[i];
        const bool onSubMachine = n.parent >= 0 && d.nodes[n.parent].tag == "SUBMACHINE";
        if ((onSubMachine ? d.nodes[n.parent].name + "." + n.name : n.name) == to) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// In a machine's picture no entry or exit point, no point's name and no label lies on another or
// on a node that holds nothing; a sub-machine's point sits on its top or bottom border, off its
// name, with its own name outside the box; an arrow into a point ends on its circle, and no arrow
// ends on a label.
void expectMarksApart(const Diagram& d) {
    std::vector<Mark> marks;
    for (std::size_t i = 0; i < d.nodes.size(); ++i) {
        const Node& n = d.nodes[i];
        // A point named after another node sits on that node's border.
        if ((n.tag != "ENTRYPT" && n.tag != "EXITPT") || n.name.find('.') != std::string::npos) {
            continue;
        }
        ASSERT_TRUE(drawn(n.rect)) << d.name << ": " << n.name << " is not drawn";
        const bool onSubMachine = n.parent >= 0 && d.nodes[n.parent].tag == "SUBMACHINE";
        marks.push_back({d.name + ": point " + n.name, n.rect, static_cast<int>(i), onSubMachine ? n.parent : -1});
        if (drawn(n.nameBox)) {
            marks.push_back({d.name + ": name of " + n.name, n.nameBox, static_cast<int>(i)});
        }
        if (onSubMachine) {
            const Node& machine = d.nodes[n.parent];
            const int across = (n.rect.top + n.rect.bottom) / 2;
            EXPECT_TRUE(across == machine.rect.top || across == machine.rect.bottom)
                << d.name << ": " << n.name << " " << show(n.rect) << " off the border of " << show(machine.rect);
            EXPECT_FALSE(overlap(n.rect, machine.nameBox))
                << d.name << ": " << n.name << " " << show(n.rect) << " on the name of " << machine.name;
            EXPECT_FALSE(overlap(n.nameBox, machine.rect))
                << d.name << ": the name of " << n.name << " " << show(n.nameBox) << " in " << machine.name;
        }
    }
    for (const Link& link : d.links) {
        if (drawn(link.label)) {
            marks.push_back({d.name + ": label of " + link.from + "->" + link.to, link.label, -1});
        }
        if (link.path.empty()) {
            continue;
        }
        const Point end = link.path.back();
        for (const Link& other : d.links) {
            EXPECT_FALSE(strictlyInside(end, other.label))
                << d.name << ": " << link.from << "->" << link.to << " ends on the label of " << other.from << "->"
                << other.to;
        }
        const int target = targetOf(d, link.to);
        if (target >= 0 && (d.nodes[target].tag == "ENTRYPT" || d.nodes[target].tag == "EXITPT")) {
            const Box& circle = d.nodes[target].rect;
            const double dx = end.x - (circle.left + circle.right) / 2.0;
            const double dy = end.y - (circle.top + circle.bottom) / 2.0;
            EXPECT_NEAR(std::hypot(dx, dy), (circle.right - circle.left) / 2.0, 1.5)
                << d.name << ": " << link.from << "->" << link.to << " ends off its circle " << show(circle);
            // It does not seem to end on the point's name.
            EXPECT_FALSE(runsThrough(link.path[link.path.size() - 2], end, d.nodes[target].nameBox))
                << d.name << ": " << link.from << "->" << link.to << " runs through the name of " << link.to;
        }
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        for (std::size_t j = i + 1; j < marks.size(); ++j) {
            EXPECT_FALSE(overlap(marks[i].box, marks[j].box))
                << marks[i].what << " " << show(marks[i].box) << " on " << marks[j].what << " " << show(marks[j].box);
        }
        for (std::size_t k = 0; k < d.nodes.size(); ++k) {
            const Node& n = d.nodes[k];
            // Unit states and regions hold what lies on them.
            const bool holds = n.tag == "UNITSTATE" || n.tag == "CONCURREGION";
            if (static_cast<int>(k) == marks[i].node || static_cast<int>(k) == marks[i].sitsOn || holds ||
                n.name.find('.') != std::string::npos) {
                continue;
            }
            EXPECT_FALSE(overlap(marks[i].box, n.rect))
                << marks[i].what << " " << show(marks[i].box) << " on " << n.name << " " << show(n.rect);
        }
    }
}

// The definitions of the model that hold a state machine, read from the model file by xmllint.
std::vector<std::string> definitionsWithMachines(const std::filesystem::path& model) {
    const std::string path = "//MODUL[.//MACHINE]";
    std::vector<std::string> found;
    const int count = std::stoi(xpathValue(model, "count(" + path + ")"));
    for (int i = 1; i <= count; ++i) {
        found.push_back(xpathValue(model, "string((" + path + ")[" + std::to_string(i) + "]/@ID)"));
    }
    return found;
}

// A machine of every kind of node, whose sub-machine has more points than the sample's and a
// guard "else" beside its entry.
constexpr const char* crowdedMachine = R"(<STATEMACHINE DID="9500"><MACHINE DID="9501" Name="Crowded" TYP="PERM">
<TRANSITION DID="9502" Cond="1" NewState="Idle" Desc="Anfang"/>
<STATE DID="9503" Name="Idle" Type="1"><TRANSITION DID="9504" Cond="level &gt; 0" NewState="Check" Desc="Start"/>
  <TRANSITION DID="9505" Cond="1" NewState="Idle" Desc="warten"/></STATE>
<CHOICE DID="9506" Name="Check" Desc="prüfen"><TRANSITION DID="9507" Cond="level &gt; 1" NewState="Busy"/>
  <TRANSITION DID="9508" Cond="else" NewState="Fault.In"/><TRANSITION DID="9509" Cond="level &gt; 2" NewState="Fault.Again"/></CHOICE>
<UNITSTATE DID="9510" Name="Busy"><STATE DID="9511" Name="Slow"><TRANSITION DID="9512" Cond="1" NewState="Fast"/></STATE>
  <STATE DID="9513" Name="Fast"/><TRANSITION DID="9514" Cond="1" NewState="Fault.Late" Desc="zu spät"/></UNITSTATE>
<SUBMACHINE DID="9515" Name="Fault" SubName="FaultCheck"><ENTRYPT DID="9516" Name="In"/><ENTRYPT DID="9517" Name="Again"/>
  <ENTRYPT DID="9518" Name="Late"/><ENTRYPT DID="9519" Name="Unused"/>
  <EXITPT DID="9520" Name="Out"><TRANSITION DID="9521" Cond="1" NewState="Idle"/></EXITPT>
  <EXITPT DID="9522" Name="Done"><TRANSITION DID="9523" Cond="1" NewState="Endpoint" Desc="fertig"/></EXITPT></SUBMACHINE>
<ENDSTATE DID="9524"/></MACHINE>
<MACHINE DID="9530" Name="FaultCheck" TYP="PERM"><ENTRYPT DID="9531" Name="In"><TRANSITION DID="9532" Cond="1" NewState="Wait"/></ENTRYPT>
<ENTRYPT DID="9533" Name="Again"><TRANSITION DID="9534" Cond="1" NewState="Wait"/></ENTRYPT>
<ENTRYPT DID="9535" Name="Late"><TRANSITION DID="9536" Cond="1" NewState="Wait"/></ENTRYPT><ENTRYPT DID="9537" Name="Unused"/>
<STATE DID="9538" Name="Wait"><TRANSITION DID="9539" Cond="1" NewState="Out"/><TRANSITION DID="9540" Cond="0" NewState="Done"/></STATE>
<EXITPT DID="9541" Name="Out"/><EXITPT DID="9542" Name="Done"/></MACHINE></STATEMACHINE>)";

// The sample's machines (the sub-machine Fault with its points In and Out, the guard "else"), a
// more crowded machine beside them, and whatever machines the all-forms models hold: every point,
// point name and label lies apart, and the sample's picture shows Fault's points where the layout
// put them.
TEST(DocTruth, SubMachinePointsAndLabelsLieApartInEveryMachinePicture) {
    const DocumentedSample sample([](std::string& model) { addToDefinition(model, "TankDef", crowdedMachine); });
    ASSERT_NE(sample.outcome.out.find("Doku-Export beendet"), std::string::npos)
        << sample.outcome.out << sample.outcome.err;
    std::size_t machines = 0;
    for (const std::string definition : {"PumpDef", "TankDef"}) {
        for (const Diagram& d : sample.diagrams(definition)) {
            if (std::none_of(d.links.begin(), d.links.end(), [](const Link& l) { return l.tag == "FLOW"; })) {
                expectMarksApart(d);
                ++machines;
            }
        }
    }
    EXPECT_EQ(machines, 4u); // Run, FaultHandling, Crowded, FaultCheck

    // Fault's circles and names stand in the picture, which has the drawing 10 pixels in.
    const std::vector<Diagram> pump = sample.diagrams("PumpDef");
    const auto run = std::find_if(pump.begin(), pump.end(), [](const Diagram& d) { return d.name == "Run"; });
    ASSERT_NE(run, pump.end());
    const platform::BitmapResult picture = platform::Bitmap::load(sample.doc2() / "jpg" / "PumpDef_Run.png");
    ASSERT_TRUE(picture.ok()) << picture.error;
    const auto inkIn = [&picture](const Box& b) {
        int ink = 0;
        for (int y = b.top; y < b.bottom; ++y) {
            for (int x = b.left; x < b.right; ++x) {
                ink += (picture.bitmap.pixel(x + pictureBorder, y + pictureBorder) & 0xFFFFFF) != 0xFFFFFF;
            }
        }
        return ink;
    };
    std::size_t points = 0;
    for (const Node& n : run->nodes) {
        if (n.parent >= 0 && run->nodes[n.parent].tag == "SUBMACHINE") {
            EXPECT_GT(inkIn({n.rect.left, n.rect.top, n.rect.left + 2, n.rect.bottom}), 0) << n.name;
            EXPECT_GT(inkIn(n.nameBox), 5) << n.name;
            ++points;
        }
    }
    EXPECT_EQ(points, 2u); // In, Out

    for (const std::string variant : {"hmi", "plain"}) {
        const TempFolder project;
        const std::string modelgen = std::string(TEST_BIN_DIR) + "/modelgen";
        const Outcome made = runTool(modelgen, {"--all-forms", variant, "--out", project.path().string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        for (const std::string& definition : definitionsWithMachines(project.path() / "modul.xml")) {
            const TempFolder pictures;
            const Outcome dumped =
                runDump(project.path(), {"--diagrams", definition, "--png", pictures.path().string()});
            ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
            for (const Diagram& d : readListing(dumped.out)) {
                expectMarksApart(d);
            }
        }
    }
}

} // namespace
