#pragma once

// A display library run in a fresh folder that is both the project folder and the current folder
// (where environ.def is looked for), with the library's boxes recorded instead of shown.

#include "fundel/Fundel.h"
#include "interfaces/PagoraDisplay.h"
#include "pagora/ModelSettings.h"
#include "pagora/Pagora.h"
#include "pagora/display/EmuDisplay.h"
#include "pagora/display/PagoraLibrary.h"
#include "pagora/html/LibraryFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// A palette file: 54 bytes of headers, then `entries` colours (blue, green, red, spare), entry k
// being (k, 2k, 3k) modulo 256.
inline std::string paletteFile(int entries) {
    std::string bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    for (int k = 0; k < entries; ++k) {
        bytes.push_back(static_cast<char>(3 * k));
        bytes.push_back(static_cast<char>(2 * k));
        bytes.push_back(static_cast<char>(k));
        bytes.push_back('\0');
    }
    return bytes;
}

struct RecordingSink : PagoraMessageSink {
    std::vector<std::pair<std::string, std::string>> shown;
    void show(std::string_view caption, std::string_view text) override {
        shown.emplace_back(std::string(caption), std::string(text));
    }
};

class DisplayRun : public ::testing::Test {
protected:
    DisplayRun() {
        folder = std::filesystem::temp_directory_path() /
                 ("pagora-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "project");
        folder = folder / "project";
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        fundel = std::make_unique<FundelRun>();
        FDsetProjectFolder(folder);
        run = std::make_unique<PagoraRun>();
        run->setMessageSink(sink);
    }
    ~DisplayRun() override {
        run.reset();
        fundel.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder.parent_path());
    }

    PagoraLibrary& library() { return run->library(); }
    EmuDisplay& display(int16_t number) { return *library().find(number); }

    // A plain display without frame: 1 bit per pixel unless said, white on black.
    EmuDisplay& makePlain(int16_t number, int16_t width, int16_t height, int16_t depth = 1) {
        make_display(nullptr, number, width, height, 1, 0, 1, "", 0xFFFFFF, 0x000000, 0, depth, false);
        return display(number);
    }

    void write(const std::filesystem::path& name, const std::string& bytes) {
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    std::string logText() {
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    RecordingSink sink;
    std::unique_ptr<FundelRun> fundel;
    std::unique_ptr<PagoraRun> run;
};
