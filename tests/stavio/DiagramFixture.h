#pragma once

// A run of the diagram library with diagrams read from XML (fixture files or text), drawn into
// white pictures, and their nodes found by name.

#include "lumeno/import/DiagramXml.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "stavio/Stavio.h"
#include "stavio/StavioRun.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DiagramRoots.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class DiagramTest : public ::testing::Test {
protected:
    // The elements stay alive as long as the test, as the model keeps them while diagrams exist.
    const DiagramXmlElement& parse(const std::string& xml) {
        DiagramXmlText parsed = parseDiagramXml(xml, "diagram");
        EXPECT_FALSE(parsed.error) << (parsed.error ? parsed.error->describe() : "");
        elements_.push_back(std::move(parsed.root));
        return *elements_.back();
    }

    const DiagramXmlElement& fixture(const std::string& name) {
        std::ifstream in(std::string(FIXTURES_DIR) + "/diagrams/" + name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        std::stringstream text;
        text << in.rdbuf();
        return parse(text.str());
    }

    // A new diagram of `element`; its handle.
    int build(const DomElement& element) {
        int handle = 0;
        EXPECT_EQ(generateVisSM(&handle, &element, 0), 0);
        return handle;
    }

    DiagramRoot& root(int handle) {
        DiagramRoot* found = diagramOf(handle);
        EXPECT_NE(found, nullptr) << handle;
        return *found;
    }

    // Draws the diagram on a white picture and answers its extent.
    std::array<int, 2> draw(int handle) {
        std::array<int, 2> size{-7, -7};
        drawVisSM(handle, &dc(), size.data(), 1);
        return size;
    }

    platform::Dc& dc() {
        if (!dc_) {
            picture_ = platform::Bitmap::create(1000, 1000).bitmap;
            dc_ = std::make_unique<platform::Dc>(picture_);
            clear();
        }
        return *dc_;
    }

    void clear() { dc().fillRect({0, 0, 1000, 1000}, platform::Brush::solid(platform::rgb(255, 255, 255))); }

    platform::Color pixel(int x, int y) { return dc().getPixel(x, y); }

    // The node registered under `name` in the diagram; null when none is.
    C_Tracker* named(int handle, const std::u16string& name) {
        const auto& names = root(handle).nameMap;
        const auto found = names.find(name);
        return found == names.end() ? nullptr : found->second;
    }

    // The element child of `parent` at the path of indices.
    static const DomElement& childAt(const DomElement& parent, std::initializer_list<std::size_t> path) {
        const DomElement* at = &parent;
        for (const std::size_t index : path) {
            at = &at->child(index);
        }
        return *at;
    }

    StavioRun run_;

private:
    std::vector<std::unique_ptr<DiagramXmlElement>> elements_;
    platform::Bitmap picture_;
    std::unique_ptr<platform::Dc> dc_;
};

constexpr platform::Color white = platform::rgb(255, 255, 255);
constexpr platform::Color black = platform::rgb(0, 0, 0);
constexpr platform::Color red = platform::rgb(255, 0, 0);
