#pragma once

// A run of the diagram library with model documents read from XML text, object viewers over them,
// drawings into a white picture, and the library's messages kept for the test to read.

#include "lumeno/import/DiagramXml.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "stavio/StavioRun.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/StavioMessageSink.h"
#include "stavio/objviewer/ObjViewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class KeptMessages : public StavioMessageSink {
public:
    explicit KeptMessages(std::vector<std::u16string>& kept) : kept_(kept) {}
    void show(std::u16string_view text) override { kept_.emplace_back(text); }

private:
    std::vector<std::u16string>& kept_;
};

class ObjViewerTest : public ::testing::Test {
protected:
    ObjViewerTest() { run_.library().messages = std::make_unique<KeptMessages>(messages); }

    // A model document: `moduls` inside MODEL/MODULDEF. It lives as long as the test.
    const DomElement* document(const std::string& moduls) {
        DiagramXmlText parsed = parseDiagramXml("<MODEL><MODULDEF>" + moduls + "</MODULDEF></MODEL>", "modul.xml");
        EXPECT_FALSE(parsed.error) << (parsed.error ? parsed.error->describe() : "");
        documents_.push_back(diagramDocumentOf(std::move(parsed.root)));
        return documents_.back().get();
    }

    // The first MODUL of `doc` whose ID is `id`.
    static const DomElement* modul(const DomElement* doc, std::u16string_view id) {
        std::vector<const DomElement*> pending{doc};
        while (!pending.empty()) {
            const DomElement* element = pending.back();
            pending.pop_back();
            if (element->name() == u"MODUL" && element->attribute(u"ID") == id) {
                return element;
            }
            for (std::size_t i = element->childCount(); i > 0; --i) {
                pending.push_back(&element->child(i - 1));
            }
        }
        ADD_FAILURE() << "no MODUL";
        return nullptr;
    }

    // A viewer of the definition `id` of the first document over all of `docs`.
    ObjViewer* viewerOf(std::u16string_view id, std::vector<const DomElement*> docs) {
        const DomElement* element = modul(docs.front(), id);
        return createObjViewer(element, std::move(docs));
    }

    platform::Dc& dc() {
        if (!dc_) {
            picture_ = platform::Bitmap::create(1200, 900).bitmap;
            dc_ = std::make_unique<platform::Dc>(picture_);
        }
        return *dc_;
    }

    void clear() { dc().fillRect({0, 0, 1200, 900}, platform::Brush::solid(platform::rgb(255, 255, 255))); }

    // The object diagram on a white picture; the tree is read with the use scan.
    platform::Size drawn(ObjViewer* viewer, int maxDepth = 3, int x = 0, int y = 0) {
        clear();
        platform::Size size{-1, -1};
        EXPECT_EQ(drawObjects(viewer, &dc(), x, y, maxDepth, size, 1), 0);
        return size;
    }

    platform::Size drawnClass(ObjViewer* viewer, int maxDepth = 3, int x = 0, int y = 0) {
        clear();
        platform::Size size{-1, -1};
        EXPECT_EQ(drawClass(viewer, &dc(), x, y, maxDepth, size, 1), 0);
        return size;
    }

    bool black(int x, int y) { return dc().getPixel(x, y) == platform::rgb(0, 0, 0); }

    StavioRun run_;
    std::vector<std::u16string> messages;

private:
    std::vector<std::unique_ptr<DiagramXmlElement>> documents_;
    platform::Bitmap picture_;
    std::unique_ptr<platform::Dc> dc_;
};
