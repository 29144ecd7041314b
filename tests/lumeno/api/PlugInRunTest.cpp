#include "lumeno/api/PlugInRun.h"

#include "fundel/Fundel.h"
#include "interfaces/CLang.h"
#include "interfaces/PlugInModes.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/import/DiagramXml.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/RecordTime.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "pagora/ModelSettings.h"
#include "stavio/Stavio.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> defineNames() {
    std::vector<std::string> names;
    for (const Define& define : defineList()) {
        names.push_back(define.name);
    }
    return names;
}

// What one run of a project left to see while it still existed.
struct Seen {
    std::string title;
    std::string displayTitle;
    std::u16string systemTitle;
    std::vector<std::string> defines;
    bool systemDisplay = false;
    uint16_t modes = 0;
    int errors = 0;
    int16_t warningLevel = 0;
    int16_t ns = 0;
    std::string recordTime;
    std::optional<int> quitCode;
};

Seen importIn(const std::filesystem::path& folder, const std::string& model,
              const std::shared_ptr<RecordingLineSink>& sink) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "modul.xml", std::ios::binary) << model;
    std::ofstream(folder / "statmach.txt", std::ios::binary) << "###1 template\r\n";
    const TestProjectFolder project(folder);
    const CaseRun run(sink);
    Seen seen;
    // Nothing of an earlier run may be there before this one reads its model.
    EXPECT_TRUE(defineList().empty());
    EXPECT_EQ(pagoraModelSettings().mainTitle, "");
    EXPECT_EQ(globalEmbDisplay(), nullptr);
    EXPECT_EQ(modeFlags(), 0);
    EXPECT_EQ(errHandler().getErrorCount(), 0);
    EXPECT_EQ(requestedQuitCode(), std::nullopt);
    EXPECT_EQ(modelImporter(), nullptr);

    EXPECT_EQ(importModelXml(), std::nullopt);
    seen.title = systemSettings().title;
    seen.displayTitle = pagoraModelSettings().mainTitle;
    seen.systemTitle = systemTitle();
    seen.defines = defineNames();
    seen.systemDisplay = globalEmbDisplay() != nullptr;
    seen.modes = modeFlags();
    seen.errors = errHandler().getErrorCount();
    seen.warningLevel = errHandler().getWarningLevel();
    seen.ns = getRuntimeMessageNS();
    getActDBTime(seen.recordTime);
    seen.quitCode = requestedQuitCode();
    return seen;
}

class PlugInRunLife : public ::testing::Test {
protected:
    ~PlugInRunLife() override {
        if (HasFailure()) {
            lineSink->show();
        }
    }

    TempFolder dir;
    std::shared_ptr<RecordingLineSink> lineSink = std::make_shared<RecordingLineSink>();
};

TEST_F(PlugInRunLife, TwoRunsOneAfterTheOtherSeeOnlyTheirOwnProject) {
    const std::string first = "<?xml version=\"1.0\"?><MODEL><SYSTEMDEF>"
                              "<SETTINGS DID=\"1\" TITLE=\"Kessel\" Ctr=\"WL=0\" Desk=\"MT=Kesselhaus,NS=1\"/>"
                              "<VERSION DID=\"2\" VERSION=\"0.5\"/>"
                              "<EMB_HMI DID=\"3\" SX=\"240\"/>"
                              "<DEFINE DID=\"4\" Name=\"BURNERS\" Data=\"3\"/>"
                              "</SYSTEMDEF></MODEL>";
    const std::string second = "<?xml version=\"1.0\"?><MODEL><SYSTEMDEF>"
                               "<SETTINGS DID=\"1\" TITLE=\"Pumpe\"/>"
                               "<DEFINE DID=\"2\" Name=\"PUMPS\" Data=\"2\"/>"
                               "</SYSTEMDEF></MODEL>";

    Seen one;
    {
        // The first run also takes a job, a record time and a quit request, none of which the
        // second may inherit.
        const TestProjectFolder project(dir / "a");
        std::filesystem::create_directories(dir / "a");
        const CaseRun run(lineSink);
        piCmdEXPORTCTR();
        setActDBTime("12:00:00", "01.01.2026");
        reportFatalError(-100, "first run ends", "ctx", false);
    }
    one = importIn(dir / "a", first, lineSink);
    EXPECT_EQ(one.title, "Kessel");
    EXPECT_EQ(one.displayTitle, "Kessel");
    EXPECT_EQ(one.systemTitle, u"Kesselhaus");
    EXPECT_EQ(one.defines, (std::vector<std::string>{"BURNERS", "VERS_SOFT"}));
    EXPECT_TRUE(one.systemDisplay);
    EXPECT_EQ(one.errors, 1) << "version below 1.0";
    EXPECT_EQ(one.warningLevel, 0);
    EXPECT_EQ(one.ns, 1);

    const Seen two = importIn(dir / "b", second, lineSink);
    EXPECT_EQ(two.title, "Pumpe");
    EXPECT_EQ(two.displayTitle, "Pumpe");
    EXPECT_EQ(two.systemTitle, u"");
    EXPECT_EQ(two.defines, std::vector<std::string>{"PUMPS"});
    EXPECT_FALSE(two.systemDisplay);
    EXPECT_EQ(two.modes, 0);
    EXPECT_EQ(two.errors, 0);
    EXPECT_EQ(two.warningLevel, 1);
    EXPECT_EQ(two.ns, 0);
    EXPECT_EQ(two.recordTime, "");
    EXPECT_EQ(two.quitCode, std::nullopt);
}

TEST_F(PlugInRunLife, RunsNestAndGiveTheEarlierOneBack) {
    const TestProjectFolder project(dir.path());
    EXPECT_FALSE(PlugInRun::exists());
    EXPECT_THROW(PlugInRun::current(), std::logic_error);
    {
        const CaseRun outer(lineSink);
        systemSettings().title = "outer";
        {
            const CaseRun inner(lineSink);
            EXPECT_EQ(&PlugInRun::current(), &inner);
            EXPECT_EQ(systemSettings().title, "");
        }
        EXPECT_EQ(&PlugInRun::current(), &outer);
        EXPECT_EQ(systemSettings().title, "outer");
    }
    EXPECT_FALSE(PlugInRun::exists());
}

// The diagrams read the model's elements, so a run frees them before its model; a run that ends
// while a later one is current frees its own and leaves the later run's alone.
TEST_F(PlugInRunLife, ItsEndFreesItsOwnDiagramsAndNoneOfALaterRun) {
    const TestProjectFolder project(dir.path());
    const DiagramXmlText machine = parseDiagramXml(R"(<STATEMACHINE><STATE Name="A"/></STATEMACHINE>)", "m.xml");
    ASSERT_TRUE(machine.root);
    const DomElement* state = &machine.root->child(0);
    auto outer = std::make_unique<CaseRun>(lineSink);
    int outerHandle = 0;
    ASSERT_EQ(generateVisSM(&outerHandle, machine.root.get(), 0), 0);
    auto inner = std::make_unique<CaseRun>(lineSink);
    int innerHandle = 0;
    ASSERT_EQ(generateVisSM(&innerHandle, machine.root.get(), 0), 0);
    outer->end();
    EXPECT_NE(findTracker(innerHandle, state), nullptr);
    inner.reset();
    EXPECT_EQ(findTracker(outerHandle, state), nullptr);
}

// A run points the text tables at its project's standard language; the main program's tables
// still look texts up after the library's run has ended, without a project language then.
TEST_F(PlugInRunLife, TextTablesFindTheirTextsAlsoWhenNoRunExists) {
    dir.write("Menue.txt", platform::encodeUtf16Le(u":Datei\r\nDatei\r\n\r\n", true));
    CLang menu("Menue.txt", dir.path());
    menu.setLanguage(2);
    {
        const TestProjectFolder project(dir.path());
        const CaseRun run(lineSink);
        languageSettings()->setStdLanguage(1);
        EXPECT_EQ(menu.getText("Datei"), u"Datei");
    }
    ASSERT_FALSE(PlugInRun::exists());
    EXPECT_EQ(menu.getText("Datei"), u"");
}

// Records what the Factory shows, and what had happened to the run at that moment.
struct Snapshot {
    std::string event;
    bool windowStatesThere = false;
    std::size_t defines = 0;
    bool endLogged = false;
    bool languagesThere = false;
};

class SnapshotProgress : public CompileProgress {
public:
    SnapshotProgress(std::vector<Snapshot>& events, std::function<Snapshot(std::string)> take)
        : events_(events), take_(std::move(take)) {}
    void open(const std::string&) override {}
    void close() override { events_.push_back(take_("progress stopped")); }
    void setProcessStep(const std::string&) override {}

private:
    std::vector<Snapshot>& events_;
    std::function<Snapshot(std::string)> take_;
};

struct UnloadWitness {
    std::vector<Snapshot>* events;
    std::function<Snapshot(std::string)> take;
};

void recordUnload(void* context) {
    auto* witness = static_cast<UnloadWitness*>(context);
    witness->events->push_back(witness->take("simulation library unloaded"));
}

TEST_F(PlugInRunLife, EndsInItsFixedOrder) {
    std::vector<Snapshot> events;
    const auto take = [this](std::string event) {
        Snapshot snapshot;
        snapshot.event = std::move(event);
        snapshot.windowStatesThere = std::filesystem::exists(dir / "Windowstates.txt");
        snapshot.defines = runDefineList().size();
        snapshot.endLogged = FDgetLogFileBuffer().find("(Programmende)") != std::string::npos;
        snapshot.languagesThere = languageObjects().settings != nullptr;
        return snapshot;
    };
    UnloadWitness witness{&events, take};
    {
        const TestProjectFolder project(dir.path());
        dir.write("Windowstates.txt", "kept until the run ends");
        auto run = std::make_unique<CaseRun>(lineSink);
        // A design compilation, which shows its progress, with the XML export, after which the
        // window states are dealt with.
        piCmdEXPORTCTR();
        piCmdEXPORTXML();
        addDefine(Define("MODEL", "1", "", true));
        ASSERT_TRUE(systemSettings().simDll.load(std::string(TEST_BIN_DIR) + "/libunloadprobe.so"))
            << systemSettings().simDll.error();
        auto* callOnUnload = reinterpret_cast<void (*)(void (*)(void*), void*)>(
            systemSettings().simDll.symbol("unloadProbeCallOnUnload"));
        ASSERT_NE(callOnUnload, nullptr);
        callOnUnload(&recordUnload, &witness);
        systemSettings().deleteWindowStates = 1;
        run->factory = std::make_unique<Factory>(std::make_unique<SnapshotProgress>(events, take));
        run.reset();
    }
    ASSERT_EQ(events.size(), 2u);
    // The Factory stops its progress before anything else of the run goes.
    EXPECT_EQ(events[0].event, "progress stopped");
    EXPECT_TRUE(events[0].windowStatesThere);
    EXPECT_EQ(events[0].defines, 1u);
    EXPECT_FALSE(events[0].endLogged);
    // Then the window states are dealt with, the model is released and the end is logged; only
    // then does the simulation library go, while the language objects are still there.
    EXPECT_EQ(events[1].event, "simulation library unloaded");
    EXPECT_FALSE(events[1].windowStatesThere);
    EXPECT_EQ(events[1].defines, 0u);
    EXPECT_TRUE(events[1].endLogged);
    EXPECT_TRUE(events[1].languagesThere);
    // What the run kept back for the log was written when it ended.
    EXPECT_NE(dir.read("Common.log").find("(Programmende)"), std::string::npos);
}

} // namespace
