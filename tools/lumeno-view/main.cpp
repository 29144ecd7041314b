// Opens a project's surfaces in windows as the main program does, works them with real mouse and
// key events and prints what their fields show: the driver of the window tests and a way to look
// at a surface by hand.

#include "common/app/frame/CChildFrame.h"
#include "fundel/Fundel.h"
#include "interfaces/PagoraDisplay.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInSimulation.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/api/WindowHost.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/dialogs/CSurfaceSelect.h"
#include "lumeno/dialogs/DialogWindows.h"
#include "lumeno/elements/CKaliDlg.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/WindowStateList.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/views/CustomViewWindow.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/Trim.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"
#include "tools/ToolRun.h"
#include "tools/lumeno-dump/SurfaceRef.h"
#include "tools/lumeno-view/EchoController.h"

#include <wx/dialog.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

void usage(std::ostream& out) {
    out << "usage: lumeno-view --project DIR [--open MODULE:SURFACE] [--tree] [--simulate] [--do \"STEP; ...\"]\n"
                 "                   [--print-values] [--print-views] [--print-tips] [--print-display-input]\n"
                 "  --open          opens that surface too (MODULE a full name as \"Root.Tank\")\n"
                 "  --tree          opens the structure panel at the start\n"
                 "  --simulate      runs as the simulation does, with the project's sim.so bound\n"
                 "  --do            steps, one after another: click X,Y | rclick X,Y | dclick X,Y (surface\n"
                 "                  units of the view opened last), hover X,Y (the pointer moves there and\n"
                 "                  rests), key NAME (an X key name), type TEXT,\n"
                 "                  wait MS, shot FILE (the screen as PNG), viewshot FILE (the client area\n"
                 "                  of the view opened last, as the screen shows it), level N (the access level),\n"
                 "                  command N (a menu command for the view opened last, as if chosen)\n"
                 "  --print-values  at the end, prints <reference>=<drawn text> for each field of the views\n"
                 "  --print-views   at the end, prints X,Y,W,H TITLE for each view, oldest first: its client\n"
                 "                  area on the screen and its frame's title\n"
                 "  --print-tips    at the end, prints TITLE<TAB>TEXT for each tool tip of each view, oldest\n"
                 "                  view first: the frame's title and the tip's text\n"
                 "  --print-display-input  at the end, takes the keys and touches queued for the emulated\n"
                 "                  display of the view opened last, as the simulation library takes them,\n"
                 "                  and prints key=CODE and touch=X,Y for each\n";
}

struct Options {
    std::filesystem::path project;
    std::vector<std::string> open;
    std::vector<std::string> steps;
    bool printValues = false;
    bool printViews = false;
    bool printTips = false;
    bool printDisplayInput = false;
    bool tree = false;
    bool simulate = false;
};

std::vector<std::string> splitSteps(const std::string& text) {
    std::vector<std::string> steps;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string step(platform::trimmed(std::string_view(text).substr(start, end - start)));
        if (!step.empty()) {
            steps.push_back(step);
        }
        start = end + 1;
    }
    return steps;
}

// Each view in a child window of the client area, as the main program's child frames hold them;
// the frames' questions are answered from the run.
class ViewCreator : public CCreateView, public ChildFrameHost {
public:
    explicit ViewCreator(platform::MdiClient* client) : client_(client) {}

    CCustomView* createView(const char* title) override {
        return &CChildFrame::create(*client_, platform::windows1252ToUtf16(title), *this)->view();
    }
    std::u16string rootInfo() override { return modulWindowState().rootInfo; }
    void childMouseActivated(bool) override {}
    void childActivated() override {}

private:
    platform::MdiClient* client_;
};

// Opens a surface of a module where the window states of the last run put it, as the start views
// open; a surface without a saved state gets its own size.
CCustomView* openSurface(Modul& modul, Surface& surface) {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    openModulSurface(&modul, surface.getName(), surface.getType(), &left, &top, &width, &height, modul.isDebugView);
    SurfaceView* view = surface.getType() == Surface::SIGNAL
                            ? modul.openSignalView(left, top, width, height, surface.getName())
                            : modul.openView(left, top, width, height, surface.getName());
    return dynamic_cast<CCustomView*>(view);
}

class ViewApp : public wxApp {
public:
    explicit ViewApp(Options options) : options_(std::move(options)) {}

    bool OnInit() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "lumeno-view", wxPoint(0, 0), wxSize(1024, 768));
        client_ = new platform::MdiClient(frame_);
        frame_->Show();
        PlugInRun& run = PlugInRun::current();
        run.views.creator = std::make_unique<ViewCreator>(client_);
        // The menu texts are the main program's, handed to the library as it starts.
        menuTexts_.emplace("menues.txt", FDgetenv("KSML_SYS"));
        setHostMenuTexts(&*menuTexts_);
        if (!start()) {
            exitCode_ = 1;
            closeWindows();
            setHostMenuTexts(nullptr);
            return false;
        }
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (inputSent_) {
                settle(0);
            } else {
                nextStep();
            }
        });
        shownTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { awaitShownWindows(); });
        shownSince_ = std::chrono::steady_clock::now();
        CallAfter([this] { awaitShownWindows(); });
        return true;
    }

    int exitCode() const { return exitCode_; }

    // Notes each window that has drawn itself: only a window on the screen does.
    int FilterEvent(wxEvent& event) override {
        if (awaitingShown_ && event.GetEventType() == wxEVT_PAINT) {
            painted_.insert(event.GetEventObject());
        }
        return Event_Skip;
    }

private:
    // The plug-in's start as the main program sees it: the model imported, the window states of the
    // last run read and the start views opened where they stood, then what was asked for.
    bool start() {
        PlugInRun& run = PlugInRun::current();
        setModeFlag(MODE_IMPORT_XML | (options_.simulate ? MODE_SIMULATE : MODE_VISUALIZE));
        run.factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        run.factory->import("modul.xml");
        if (requestedQuitCode() || !runModel().root) {
            std::cerr << "lumeno-view: no module tree in \"" << options_.project.string() << "\"\n";
            return false;
        }
        Modul& root = *runModel().root;
        if (options_.simulate) {
            piLoadSimDLL();
            if (requestedQuitCode()) {
                return false;
            }
        }
        echo_.numberElements(root);
        hostAccess().host = &echo_;
        if (auto* windows = dynamic_cast<WindowHost*>(&lumenoHost())) {
            windows->equip(*run.factory);
        }
        readWindowStatesAscii();
        root.openStartViews();
        // The root's main surface is open whenever the program runs, saved or not.
        if (root.findSurface(Surface::SURFACE_VIS, "0")) {
            last_ = dynamic_cast<CCustomView*>(root.openView(0, 0, 0, 0, "0"));
        }
        for (const std::string& reference : options_.open) {
            std::string path = reference;
            const std::size_t colon = path.find(':');
            if (colon != std::string::npos) {
                path[colon] = '/';
            }
            const std::optional<NamedSurface> named = findNamedSurface(root, path);
            if (!named) {
                return false;
            }
            last_ = openSurface(*named->modul, *named->surface);
        }
        if (options_.tree) {
            piOpenTreeView(true);
        }
        return true;
    }

    // The surface point as a point of the screen, through the view's module geometry.
    std::optional<wxPoint> screenPoint(const std::string& argument) {
        auto* window = last_ ? dynamic_cast<CustomViewWindow*>(last_->window()) : nullptr;
        const std::size_t comma = argument.find(',');
        if (!window || comma == std::string::npos || !last_->getModulPtr()) {
            return std::nullopt;
        }
        const ViewGeometry& g = last_->getModulPtr()->viewGeometry;
        const int x = platform::atoiC(argument.substr(0, comma)) - g.horOffset;
        const int y = -platform::atoiC(argument.substr(comma + 1)) - g.vertOffset;
        return window->ClientToScreen(wxPoint(x, y));
    }

    // The view's client area as the screen shows it; empty when the screen cannot be read.
    static platform::Bitmap viewShot(CustomViewWindow& window) {
        platform::BitmapResult screen = platform::grabScreen();
        const wxPoint origin = window.ClientToScreen(wxPoint(0, 0));
        const wxSize size = window.GetClientSize();
        const int left = std::max(0, origin.x);
        const int top = std::max(0, origin.y);
        const int right = screen.ok() ? std::min(screen.bitmap.width(), origin.x + size.x) : 0;
        const int bottom = screen.ok() ? std::min(screen.bitmap.height(), origin.y + size.y) : 0;
        platform::BitmapResult cut =
            right > left && bottom > top ? platform::Bitmap::create(right - left, bottom - top) : platform::BitmapResult{};
        for (int y = top; y < bottom && cut.ok(); ++y) {
            std::copy_n(screen.bitmap.row(y) + left, right - left, cut.bitmap.row(y - top));
        }
        return std::move(cut.bitmap);
    }

    // The first step waits until the windows take input, however long a busy machine takes to show
    // them: input sent earlier reaches a window that the X server has not mapped yet, and is lost.
    // The view that the steps address has drawn itself on the screen and holds the keyboard (keys
    // go nowhere before a first click gave it the focus); without a view, some window of the frame
    // has drawn itself. Then the X server has done all that the program asked of it.
    void awaitShownWindows() {
        auto* view = last_ ? dynamic_cast<CustomViewWindow*>(last_->window()) : nullptr;
        if (view && wxWindow::FindFocus() != view) {
            view->SetFocus();
        }
        const bool shown = view ? painted_.count(view) > 0 && wxWindow::FindFocus() == view : !painted_.empty();
        if (!shown) {
            if (std::chrono::steady_clock::now() - shownSince_ > shownLimit) {
                std::cerr << "lumeno-view: the windows were not shown within " << shownLimit.count() << " s\n";
                exitCode_ = 1;
                finish();
                return;
            }
            shownTimer_.StartOnce(20);
            return;
        }
        awaitingShown_ = false;
        platform::waitForDisplay();
        settle(0);
    }

    // After input the next step waits, beyond the step's pause, until the windows have handled what
    // the input caused, however long a busy machine takes: the X server has taken the input, the
    // toolkit holds the events it caused, and none of them is left to handle. Events that keep
    // coming (a running simulation's timers) end the wait after some rounds.
    void settle(int round) {
        constexpr int rounds = 100;
        if (input().ok()) {
            input().sync();
        }
        platform::waitForDisplay();
        if (round < rounds && wxTheApp->Pending()) {
            CallAfter([this, round] { settle(round + 1); });
            return;
        }
        nextStep();
    }

    // Runs the next step; a step that waits comes back through the timer.
    void nextStep() {
        updateAfterInput();
        while (next_ < options_.steps.size()) {
            const std::string step = options_.steps[next_++];
            const std::size_t blank = step.find(' ');
            const std::string verb = step.substr(0, blank);
            const std::string argument =
                blank == std::string::npos ? std::string() : std::string(platform::trimmed(step.substr(blank + 1)));
            int pause = 0;
            if (verb == "wait") {
                pause = platform::atoiC(argument);
            } else if (verb == "click" || verb == "rclick" || verb == "dclick" || verb == "hover") {
                const std::optional<wxPoint> point = screenPoint(argument);
                if (!point || !input().ok()) {
                    return fail(step, point ? input().error() : "no view or no point X,Y");
                }
                if (verb == "hover") {
                    input().moveTo(point->x, point->y);
                    pause = 100;
                } else {
                    input().click(point->x, point->y, verb == "rclick" ? 3 : 1, verb == "dclick");
                    inputSent_ = true;
                    pause = 200;
                }
            } else if (verb == "key") {
                focusOpenDialog();
                if (!input().ok() || !input().key(argument)) {
                    return fail(step, input().ok() ? "unknown key name" : input().error());
                }
                inputSent_ = true;
                pause = 100;
            } else if (verb == "type") {
                focusOpenDialog();
                if (!input().ok() || !input().type(platform::windows1252ToUtf16(argument))) {
                    return fail(step, input().ok() ? "a character without a key" : input().error());
                }
                inputSent_ = true;
                pause = 100;
            } else if (verb == "level") {
                setAccessLevel(static_cast<int16_t>(platform::atoiC(argument)));
            } else if (verb == "command") {
                if (!last_ || !last_->OnCommand(platform::atoiC(argument))) {
                    return fail(step, last_ ? "no command of the view" : "no view");
                }
                inputSent_ = true;
            } else if (verb == "viewshot") {
                auto* window = last_ ? dynamic_cast<CustomViewWindow*>(last_->window()) : nullptr;
                const platform::SaveResult saved =
                    window ? viewShot(*window).savePng(argument) : platform::SaveResult{"no view"};
                if (!saved.ok()) {
                    return fail(step, saved.error);
                }
            } else if (verb == "shot") {
                platform::BitmapResult screen = platform::grabScreen();
                const platform::SaveResult saved =
                    screen.ok() ? screen.bitmap.savePng(argument) : platform::SaveResult{screen.error};
                if (!saved.ok()) {
                    return fail(step, saved.error);
                }
            } else {
                return fail(step, "unknown step");
            }
            if (pause > 0) {
                timer_.StartOnce(pause);
                return;
            }
        }
        finish();
    }

    // The update cycle of the run once the events of a step have been handled or a value came back:
    // the elements take their values as shown ones, then the views draw what changed, so that the
    // fields show what the step did. A dialog's value comes back when its modal loop has ended,
    // which may be after the timer of the step that closed it.
    void updateAfterInput() {
        const bool written = echo_.takeValuesWritten();
        if ((inputSent_ || written) && runModel().root) {
            runModel().root->updateShownValues();
            runModel().root->updateViews();
        }
        inputSent_ = false;
    }

    platform::ScreenInput& input() {
        if (!input_) {
            input_.emplace();
        }
        return *input_;
    }

    void fail(const std::string& step, const std::string& why) {
        std::cerr << "lumeno-view: step \"" << step << "\": " << why << '\n';
        exitCode_ = 1;
        finish();
    }

    // The fields' texts, then the views closed as the main program closes them at its end: each
    // view ends (its window state recorded) before its frame, then the frame window.
    void finish() {
        if (cancelOpenDialog()) {
            CallAfter([this] { finish(); });
            return;
        }
        updateAfterInput();
        if (options_.printValues && exitCode_ == 0) {
            printValues();
        }
        if (options_.printViews && exitCode_ == 0) {
            printViews();
        }
        if (options_.printTips && exitCode_ == 0) {
            printTips();
        }
        if (options_.printDisplayInput && exitCode_ == 0) {
            printDisplayInput();
        }
        closeWindows();
        setHostMenuTexts(nullptr);
        ExitMainLoop();
    }

    // A dialog that the steps left open runs its modal loop inside this one, a child of the frame
    // that the end destroys: it is cancelled first, and the end comes once its loop has returned.
    static bool cancelOpenDialog() {
        wxDialog* dialog = openDialog();
        if (dialog) {
            dialog->EndModal(wxID_CANCEL);
        }
        return dialog != nullptr;
    }

    static wxDialog* openDialog() {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Keys go to an open dialog, as a window manager gives it the focus; the bare X server of the
    // tests has none, and its focus follows the pointer.
    static void focusOpenDialog() {
        if (wxDialog* dialog = openDialog()) {
            dialog->Raise();
        }
    }

    void closeWindows() {
        piOpenTreeView(false);
        modulWindowState().signalChoice = nullptr;
        if (hostAccess().host == &echo_) {
            hostAccess().host = nullptr;
        }
        closeAllViews(*client_);
        frame_->Destroy();
    }

    static void printValues() {
        std::vector<SurfaceView*> views(openViews().views.rbegin(), openViews().views.rend());
        for (SurfaceView* view : views) {
            view->redraw();
            for (const VisObjOfSurface& entry : view->objectList()) {
                auto* field = dynamic_cast<VisElem*>(entry.object);
                if (field && field->getElement()) {
                    // The text the field draws: in hexadecimal with HD, the limit its selector names.
                    std::cout << field->getNameText() << '='
                              << platform::utf16ToUtf8(field->shownValueText(field->modeBits & 0x8)) << '\n';
                }
            }
        }
    }

    static void printViews() {
        for (auto it = openViews().views.rbegin(); it != openViews().views.rend(); ++it) {
            auto* window = dynamic_cast<CustomViewWindow*>((*it)->window());
            if (!window) {
                continue;
            }
            const wxPoint at = window->ClientToScreen(wxPoint(0, 0));
            const wxSize size = window->GetClientSize();
            std::cout << at.x << ',' << at.y << ',' << size.x << ',' << size.y << ' '
                      << platform::utf16ToUtf8(window->frameTitle()) << '\n';
        }
    }

    static void printTips() {
        for (auto it = openViews().views.rbegin(); it != openViews().views.rend(); ++it) {
            auto* window = dynamic_cast<CustomViewWindow*>((*it)->window());
            const std::string title = window ? platform::utf16ToUtf8(window->frameTitle()) : std::string();
            for (const ViewToolTips::Tool& tool : (*it)->viewState().toolTips.tools()) {
                std::cout << title << '\t' << platform::utf16ToUtf8(tool.text) << '\n';
            }
        }
    }

    void printDisplayInput() const {
        const Modul* modul = last_ ? last_->getModulPtr() : nullptr;
        if (!modul || !modul->embDisplay) {
            return;
        }
        const auto number = static_cast<int16_t>(modul->embDisplay->number);
        for (int16_t key = get_key_from_queue(number); key != 0; key = get_key_from_queue(number)) {
            std::cout << "key=" << key << '\n';
        }
        int16_t x = 0;
        int16_t y = 0;
        while (get_touch_from_queue(number, &x, &y) != 0) {
            std::cout << "touch=" << x << ',' << y << '\n';
        }
    }

    Options options_;
    std::optional<CLang> menuTexts_;
    wxFrame* frame_ = nullptr;
    platform::MdiClient* client_ = nullptr;
    CCustomView* last_ = nullptr;
    std::size_t next_ = 0;
    wxTimer timer_;
    // The windows' first showing, which the first step waits for.
    static constexpr std::chrono::seconds shownLimit{60};
    wxTimer shownTimer_;
    std::chrono::steady_clock::time_point shownSince_;
    bool awaitingShown_ = true;
    std::set<const wxObject*> painted_;
    std::optional<platform::ScreenInput> input_;
    bool inputSent_ = false;
    int exitCode_ = 0;
    EchoController echo_;
};

// The main loop of the windows, from the first window to the last closed; the exit code.
int runWindows(const Options& options) {
    auto* app = new ViewApp(options);
    wxApp::SetInstance(app);
    int argc = 1;
    char name[] = "lumeno-view";
    char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv)) {
        std::cerr << "lumeno-view: no display\n";
        return 1;
    }
    int code = 1;
    if (app->CallOnInit()) {
        app->OnRun();
        code = app->exitCode();
    } else if (app->exitCode() != 0) {
        code = app->exitCode();
    }
    wxEntryCleanup();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // First thing: everything after it may log.
    const FundelRun fundel;
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        if ((arg == "--project" || arg == "--open" || arg == "--do") && i + 1 >= argc) {
            std::cerr << "lumeno-view: " << arg << " needs a value\n";
            usage(std::cerr);
            return 2;
        }
        if (arg == "--project") {
            options.project = argv[++i];
        } else if (arg == "--open") {
            options.open.emplace_back(argv[++i]);
        } else if (arg == "--do") {
            const std::vector<std::string> steps = splitSteps(argv[++i]);
            options.steps.insert(options.steps.end(), steps.begin(), steps.end());
        } else if (arg == "--print-values") {
            options.printValues = true;
        } else if (arg == "--print-views") {
            options.printViews = true;
        } else if (arg == "--print-tips") {
            options.printTips = true;
        } else if (arg == "--print-display-input") {
            options.printDisplayInput = true;
        } else if (arg == "--simulate") {
            options.simulate = true;
        } else if (arg == "--tree") {
            options.tree = true;
        } else {
            std::cerr << "lumeno-view: unknown option " << arg << " (lumeno-view --help lists the options)\n";
            return 2;
        }
    }
    if (options.project.empty()) {
        usage(std::cerr);
        return 2;
    }
    if (!enterProjectFolder("lumeno-view", options.project)) {
        return 2;
    }

    // Made before the run, so that it outlives it; the windows end inside the main loop, before
    // the run ends and writes what they left.
    WindowHost host;
    int code = 0;
    {
        const LibraryRun library;
        PlugInRun::current().setHost(&host);
        code = runWindows(options);
    }
    FDCloseQuellanFile();
    return code;
}
