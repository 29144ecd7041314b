// The documentation's surface pictures: once per module definition, sorted by surface number text,
// named after the instance and the clock, and listed on the menu page under the module.

#include "lumeno/views/SysInfoPictures.h"

#include "lumeno/export/DocOutput.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/CCustomView.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct RecordingMenu : HtmlVisMenu {
    void writeVisMenuAll(std::u16string_view text) override { written.emplace_back(text); }
    std::vector<std::u16string> written;
};

class SysInfoPictures : public RunTest {
protected:
    SysInfoPictures() {
        // The pictures go beside the project folder.
        std::filesystem::create_directories(dir.path() / "project");
        FDsetProjectFolder(dir.path() / "project");
        platform::setClock(&clock);
        clock.ticks = 4711;
        setModeFlag(MODE_EXPORT_HTML);
        docOutput().visMenu = &menu;
        openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t type) {
            openViews().handOver = {modul, number, type};
            views.push_back(std::make_unique<CCustomView>());
            views.back()->SetModul(modul, number, type);
            return static_cast<SurfaceView*>(views.back().get());
        };
        pumpDef.docMark = -1;
        tankDef.docMark = -1;
    }
    ~SysInfoPictures() override {
        views.clear();
        docOutput().visMenu = nullptr;
        platform::setClock(nullptr);
    }
    static void addSurface(Modul& modul, const char16_t* number, bool withObject) {
        auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
        surface->setAttr("Nr", number);
        if (withObject) {
            surface->appendVisObj(std::make_unique<VisRect>(0, -20, 20, 20, 1, 1, "RED"));
        }
        modul.appendSurface(std::move(surface));
    }
    std::filesystem::path pictures() const { return dir.path() / "doc" / "jpg"; }

    platform::FakeClock clock;
    RecordingMenu menu;
    std::vector<std::unique_ptr<CCustomView>> views;
    ModulDef pumpDef{"PumpDef", u""};
    ModulDef tankDef{"TankDef", u""};
    Modul root{"Root", nullptr};
};

TEST_F(SysInfoPictures, EachDefinitionOnceInSurfaceNumberOrder) {
    Modul& first = *root.appendChild(std::make_unique<Modul>("Pump1", u"", u"", &root, &pumpDef));
    addSurface(first, u"2", true);
    addSurface(first, u"10", true);
    auto icon = std::make_unique<Surface>(Surface::SURFACE_ICON);
    icon->setAttr("Nr", u"0");
    first.appendSurface(std::move(icon));
    Modul& second = *root.appendChild(std::make_unique<Modul>("Pump2", u"", u"", &root, &pumpDef));
    addSurface(second, u"2", true);

    writeSysInfoDoc(root);
    ASSERT_EQ(menu.written.size(), 1U);
    const std::u16string& text = menu.written.front();
    EXPECT_TRUE(text.starts_with(u"<br><H3>Modul: Pump1</H3><br><H4>")) << platform::utf16ToUtf8(text);
    const std::size_t ten = text.find(u"(10)");
    const std::size_t two = text.find(u"(2)");
    ASSERT_NE(ten, std::u16string::npos);
    ASSERT_NE(two, std::u16string::npos);
    EXPECT_LT(ten, two);
    // Both taken within one tick: the second picture takes the next number.
    EXPECT_LT(text.find(u"jpg\\Pump14712.png"), text.find(u"jpg\\Pump14711.png"));
    EXPECT_TRUE(std::filesystem::exists(pictures() / "Pump14711.png"));
    EXPECT_TRUE(std::filesystem::exists(pictures() / "Pump14712.png"));
    EXPECT_FALSE(std::filesystem::exists(pictures() / "Pump24711.png"));
    EXPECT_EQ(pumpDef.docMark, 1);
}

// The pictures' names say nothing about who wrote a file: every file already in the folder stays,
// however like a picture's name its own is (a user's "Pump1.png" beside the module Pump1). The
// documentation set removes an earlier set's pictures by its list of them (WrittenFiles.h).
TEST_F(SysInfoPictures, NoFileOfTheFolderIsRemovedForItsName) {
    Modul& pump = *root.appendChild(std::make_unique<Modul>("Pump1", u"", u"", &root, &pumpDef));
    addSurface(pump, u"2", true);
    const char* const files[] = {"Pump14000.png", "Pump1.png", "Pump1Logo.png", "Pump14000.jpg", "Other4000.png"};
    for (const char* file : files) {
        dir.write("doc/jpg/" + std::string(file), "earlier");
    }
    writeSysInfoDoc(root);
    EXPECT_TRUE(std::filesystem::exists(pictures() / "Pump14711.png"));
    for (const char* file : files) {
        EXPECT_EQ(dir.read("doc/jpg/" + std::string(file)), "earlier") << file;
    }
}

TEST_F(SysInfoPictures, NothingIsListedWithoutPicturesAndEveryDefinitionIsMarked) {
    Modul& tank = *root.appendChild(std::make_unique<Modul>("Tank", u"", u"", &root, &tankDef));
    addSurface(tank, u"0", false);
    Modul& inner = *tank.appendChild(std::make_unique<Modul>("Pump", u"", u"", &tank, &pumpDef));
    addSurface(inner, u"0", true);
    // No view can be made: the surface is left out without a word of the documentation's (the run
    // tells once that it has no main program to make windows).
    openViews().create = nullptr;
    writeSysInfoDoc(root);
    EXPECT_TRUE(menu.written.empty());
    EXPECT_EQ(tankDef.docMark, 1);
    EXPECT_EQ(pumpDef.docMark, 1);
    for (const std::string& line : lineSink->toolLines) {
        EXPECT_NE(line.find("No main program"), std::string::npos) << line;
    }
}

TEST_F(SysInfoPictures, TheExportsMakeViewsWithoutWindowsWhereTheMainProgramMakesNone) {
    struct Case {
        uint16_t mode;
        bool made;
    };
    for (const Case c : {Case{MODE_EXPORT_HTML, true}, Case{MODE_EXPORT_QHTML, true}, Case{MODE_EXPORT_XML, true},
                         Case{MODE_EXPORT_JAVA, true}, Case{MODE_VISUALIZE, false}}) {
        Modul pump("Pump1", u"", u"", &root, &pumpDef);
        addSurface(pump, u"0", true);
        {
            // A run as the main program starts it without a window maker.
            CaseRun caseRun(lineSink);
            setModeFlag(c.mode);
            SurfaceView* first = pump.openView(0, 0, 0, 0, "0");
            ASSERT_EQ(first != nullptr, c.made) << c.mode;
            if (!first) {
                continue;
            }
            EXPECT_EQ(first->window(), nullptr);
            EXPECT_EQ(openViews().views, std::list<SurfaceView*>{first});
            std::u16string html;
            first->customView()->saveWindow("Windowless.", html);
            EXPECT_NE(html.find(u"Windowless.png"), std::u16string::npos) << c.mode;
            if (c.mode == MODE_EXPORT_HTML) {
                // Opened again, the surface gets a new view; the old one is open no more.
                SurfaceView* second = pump.openView(0, 0, 0, 0, "0");
                EXPECT_NE(second, first);
                EXPECT_EQ(std::count(openViews().views.begin(), openViews().views.end(), first), 0);
                EXPECT_EQ(pump.views.at("0"), second);
            }
        }
        // The run's end freed its views, which the module forgot.
        EXPECT_TRUE(pump.views.empty()) << c.mode;
        EXPECT_EQ(pump.mainView, nullptr);
    }
    EXPECT_TRUE(std::filesystem::exists(pictures() / "Windowless.png"));
}

TEST_F(SysInfoPictures, PictureNamesKeepLettersDigitsAndUnderscores) {
    struct Case {
        const char* instance;
        const char* name;
        bool reported;
    };
    const Case cases[] = {
        {"Pump_1", "Pump_14711.", false},
        {"../x", "___x4711.", true},
        {"Tank[2]", "Tank_2_4711.", true},
        {"Zul\xE4ufe", "Zul_ufe4711.", true},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        EXPECT_EQ(surfacePictureName(c.instance, 4711), c.name) << c.instance;
        EXPECT_EQ(!lineSink->toolLines.empty(), c.reported) << c.instance;
    }
    Modul& odd = *root.appendChild(std::make_unique<Modul>("a/b", u"", u"", &root, &tankDef));
    addSurface(odd, u"0", true);
    writeSysInfoDoc(root);
    EXPECT_TRUE(std::filesystem::exists(pictures() / "a_b4711.png"));
}

} // namespace
