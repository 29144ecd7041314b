#pragma once

// Objects and windows for the tests of the surface windows' input: objects that record what they
// are given, and windows that record the menus, views and redrawing asked of them.

#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/Modul.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace viewinputtest {

struct Input {
    int32_t x;
    int32_t y;
    int32_t event;
    bool operator==(const Input&) const = default;
};

// An object of the given type at a rectangle of the test's choice that records its input.
class Recorder : public VisObj {
public:
    Recorder(platform::Rect rect, int16_t type = VisType::Rect, int operable = 1, int answer = 1)
        : rect_(rect), type_(type), operable_(operable), answer_(answer) {}
    platform::Rect getRect(const ViewState&) override { return rect_; }
    int16_t getType() const override { return type_; }
    int isOperable() override { return operable_; }
    int isClickable() override { return 1; }
    int onInput(const DrawContext&, int32_t x, int32_t y, int32_t event) override {
        inputs.push_back({x, y, event});
        return answer_;
    }
    std::vector<Input> inputs;

private:
    platform::Rect rect_;
    int16_t type_;
    int operable_;
    int answer_;
};

// An element field at a rectangle of the test's choice that records its input.
class RecordingField : public VisElem {
public:
    explicit RecordingField(platform::Rect rect, int operable = 1) : rect_(rect), operable_(operable) {}
    platform::Rect getRect(const ViewState&) override { return rect_; }
    int isOperable() override { return operable_; }
    int onInput(const DrawContext&, int32_t x, int32_t y, int32_t event) override {
        inputs.push_back({x, y, event});
        return 1;
    }
    std::vector<Input> inputs;

private:
    platform::Rect rect_;
    int operable_;
};

// A module icon, full view or signal icon at a rectangle of the test's choice.
template <typename Kind> class PlacedIcon : public Kind {
public:
    PlacedIcon(platform::Rect rect, Modul* shown, platform::Point offset) : rect_(rect) {
        this->modul = shown;
        this->offset = offset;
    }
    platform::Rect getRect(const ViewState&) override { return rect_; }

private:
    platform::Rect rect_;
};

// One window of the run: what it was asked to show, and the other windows it knows.
class FakeWindow : public IconViewHost {
public:
    explicit FakeWindow(std::string name) : name(std::move(name)) {}

    void openModulSurface(Modul* modul, std::string_view surface) override {
        log().push_back(name + ": open " + modul->getName() + ":" + std::string(surface));
    }
    void showElementMenu(VisObj*, platform::Point at) override {
        log().push_back(name + ": element menu at " + text(at));
    }
    void showModulMenu(Modul* modul, platform::Point at) override {
        log().push_back(name + ": menu of " + modul->getName() + " at " + text(at));
    }
    void showModulInfo(Modul* modul) override { log().push_back(name + ": info " + modul->getName()); }
    IconViewHost* ownWindow(Modul* modul, std::string_view surface, int16_t type) override {
        const auto found = shared().own.find({modul, std::string(surface), type});
        return found != shared().own.end() ? found->second : nullptr;
    }
    IconViewHost* numberedWindow(Modul* modul, int16_t number) override {
        const auto found = shared().numbered.find({modul, number});
        return found != shared().numbered.end() ? found->second : nullptr;
    }
    void openSignalView(Modul* modul, std::string_view surface) override {
        log().push_back(name + ": signal view " + modul->getName() + ":" + std::string(surface));
    }
    void updateViews() override { ++shared().updates; }

    // What every window of a test shares.
    struct Shared {
        std::map<std::tuple<Modul*, std::string, int16_t>, FakeWindow*> own;
        std::map<std::pair<Modul*, int16_t>, FakeWindow*> numbered;
        std::vector<std::string> log;
        int updates = 0;
    };
    Shared* all = nullptr;
    std::string name;

private:
    Shared& shared() { return *all; }
    std::vector<std::string>& log() { return all->log; }
    static std::string text(platform::Point at) { return std::to_string(at.x) + "," + std::to_string(at.y); }
};

// Gives the module a surface of the type and name and answers it.
inline Surface* addSurface(Modul& modul, int16_t type, const char16_t* name) {
    auto surface = std::make_unique<Surface>(type);
    surface->setAttr("Nr", name);
    return modul.appendSurface(std::move(surface));
}

template <typename Object> Object* place(Surface& surface, std::unique_ptr<Object> object) {
    Object* placed = object.get();
    surface.appendVisObj(std::move(object));
    return placed;
}

} // namespace viewinputtest
