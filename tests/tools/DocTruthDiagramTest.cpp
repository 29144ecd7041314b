// The diagram pictures of the HTML documentation, as `common /EXPHTML` writes them for a copy of the
// sample and for variants of it: each definition's machines and activities keep pictures of their
// own, a picture that cannot be made is a counted error, and each picture holds every node that
// its layout placed, children inside their parents and no two siblings on one another. The
// layout is read from the diagram listing of lumeno-dump, which places diagrams as the
// documentation does; the pictures' sizes are read from their PNG headers.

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

struct Link {
    std::string from;
    std::string to;
    Box label;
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

std::vector<Diagram> readListing(const std::string& listing) {
    std::vector<Diagram> diagrams;
    const std::regex head(R"(^DIAGRAM (\S+) handle=\S+ size=(\d+)x(\d+)$)");
    const std::regex node(R"(^( *)(\S+) (\S+) id=\d+ rect=(\S+)$)");
    const std::regex link(R"(^(?:TRANSITION|FLOW) from=(\S+) to=(\S+) label=(\S+) desc=.*$)");
    std::istringstream in(listing);
    std::vector<int> open; // the node of each depth
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, head)) {
            diagrams.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), {}, {}});
            open.clear();
        } else if (!diagrams.empty() && std::regex_match(line, m, link)) {
            diagrams.back().links.push_back({m[1], m[2], boxOf(m[3])});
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
            // The picture is cut to the layout's extent, and the page shows it at that size.
            EXPECT_EQ(size->first, d.width) << file;
            EXPECT_EQ(size->second, d.height) << file;
            const auto tag = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.file == file; });
            ASSERT_NE(tag, shown.end()) << file;
            EXPECT_EQ(tag->width, d.width) << file;
            EXPECT_EQ(tag->height, d.height) << file;
            expectReadable(d, size->first, size->second);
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
        EXPECT_EQ(size->first, run->width) << definition;
        EXPECT_EQ(size->second, run->height) << definition;
        EXPECT_EQ(tag->width, run->width) << definition;
        EXPECT_EQ(tag->height, run->height) << definition;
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

} // namespace
