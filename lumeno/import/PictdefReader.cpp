/*
 * Turns PICT elements into pictures in the run's list and fills them with drawing items. For each
 * PICT, readPict makes the picture and sets its attributes, then readPictItems looks up every
 * child's tag in pictItems and calls the matching readPict method, which appends one object to the
 * picture. The methods share the error handler's context stack, whose path becomes the origin of
 * the picture and of several item kinds, so every push here needs its pop before the method
 * returns.
 */
#include "lumeno/import/PictdefReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/shapes/VisArc.h"
#include "lumeno/shapes/VisBitmap.h"
#include "lumeno/shapes/VisCirc.h"
#include "lumeno/shapes/VisFill.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisSize.h"

#include <array>

namespace {

// The kinds of bitmap item: a controller bitmap is neither loaded for drawing nor converted.
constexpr int controllerBitmap = 17;
constexpr int windowsBitmap = 0;

// The flag pack is passed straight through to the setter: with no flag setAttr gets name and
// value, with one it gets the flag as a third argument. No DID is pushed and no origin is set.
template <typename Kind, typename... Flag> std::unique_ptr<Kind> readPlainItem(const XmlNode& node, Flag... flag) {
    auto object = std::make_unique<Kind>();
    applyItemAttributes(*object, node, flag...);
    return object;
}

// One row of the tag table. Adding an item kind takes a row here and a reader method.
struct PictItem {
    const char* tag;
    // Whether the item is read with its tag as a context element.
    bool pushesTag;
    // A plain function pointer, so the lambdas in the table can capture nothing and receive the
    // reader as an argument.
    void (*read)(PictdefReader& reader, VisPict& pict, const XmlNode& node);
};

const std::array<PictItem, 9> pictItems{{
    {"RECT", false, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictRect(p, n); }},
    {"CIRC", false, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictCirc(p, n); }},
    {"ARC", false, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictArc(p, n); }},
    {"LINE", false, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictLine(p, n); }},
    {"CBITMAP", true, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictBitmap(p, n, controllerBitmap); }},
    {"WBITMAP", true, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictBitmap(p, n, windowsBitmap); }},
    {"TEXT", true, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictText(p, n); }},
    {"IPIC", true, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictIpic(p, n); }},
    {"FILL", true, [](PictdefReader& r, VisPict& p, const XmlNode& n) { r.readPictFill(p, n); }},
}};

} // namespace

void PictdefReader::readPictDefs(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    // Pushed once for all pictures of the section; the pictures differ in the path by the DID that
    // readPict and readPictItems push below it.
    handler.pushContext("PICT");
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "PICT") {
            VisPict* pict = readPict(child);
            readPictItems(*pict, child);
        } else if (name == "DEBUG") {
            importer().readDebug(child);
        } else if (name != "COMMENT") {
            reportUnrecognisedChild(name);
        }
    }
    handler.popContext();
}

// The list owns the picture and the returned pointer only refers to it. The DID is popped again
// here, which is why readPictItems pushes it a second time for the items.
VisPict* PictdefReader::readPict(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    pushDid(node);
    VisPict* pict = visPictures().append(std::make_unique<VisPict>());
    // Taken while the DID is still pushed, so that the path includes it.
    pict->setOrigin(handler.getContextPath());
    for (const XmlAttribute& attribute : node.attributes()) {
        pict->setAttr(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
    return pict;
}

void PictdefReader::readPictItems(VisPict& pict, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    pushDid(node);
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        const PictItem* item = nullptr;
        // The tags in the table are distinct, so at most one row matches although the search runs
        // to the end.
        for (const PictItem& candidate : pictItems) {
            if (name == candidate.tag) {
                item = &candidate;
            }
        }
        if (!item) {
            reportUnrecognisedChild(name);
            continue;
        }
        // For a TEXT the path grows to PICT, the picture's DID, TEXT, and then the text's own DID
        // inside readText. For a RECT it stays at the picture's DID, so messages about it point to
        // the picture.
        if (item->pushesTag) {
            handler.pushContext(name);
        }
        item->read(*this, pict, child);
        if (item->pushesTag) {
            handler.popContext();
        }
    }
    handler.popContext();
}

// The flag is worked out from the importer's controllerSurface at the moment of reading, any
// nonzero value counting as true; circles, lines and bitmaps do the same.
void PictdefReader::readPictRect(VisPict& pict, const XmlNode& node) {
    pict.appendObject(readRect(node, importer().controllerSurface != 0));
}

void PictdefReader::readPictCirc(VisPict& pict, const XmlNode& node) {
    pict.appendObject(readCirc(node, importer().controllerSurface != 0));
}

// Arcs are read without a flag, so the importer's surface state has no influence on them.
void PictdefReader::readPictArc(VisPict& pict, const XmlNode& node) {
    pict.appendObject(readPlainItem<VisArc>(node));
}

void PictdefReader::readPictLine(VisPict& pict, const XmlNode& node) {
    pict.appendObject(readLine(node, importer().controllerSurface != 0));
}

// The kind goes to the constructor, narrowed to 16 bits, before any attribute is set. The origin
// is taken under the bitmap's DID, and the picture takes ownership once the attributes are in.
void PictdefReader::readPictBitmap(VisPict& pict, const XmlNode& node, int kind) {
    const bool controllerForm = importer().controllerSurface != 0;
    ErrHandler& handler = errHandler();
    pushDid(node);
    auto bitmap = std::make_unique<VisBitmap>(static_cast<int16_t>(kind));
    bitmap->setOrigin(handler.getContextPath());
    applyItemAttributes(*bitmap, node, controllerForm);
    pict.appendObject(std::move(bitmap));
    handler.popContext();
}

void PictdefReader::readPictText(VisPict& pict, const XmlNode& node) {
    // A picture may be placed on a controller surface, so its texts admit the controller's form.
    pict.appendObject(readText(node, true));
}

void PictdefReader::readPictIpic(VisPict& pict, const XmlNode& node) {
    pict.appendObject(readIpic(node, true));
}

void PictdefReader::readPictFill(VisPict& pict, const XmlNode& node) {
    pict.appendObject(readFill(node));
}

std::unique_ptr<VisRect> PictdefReader::readRect(const XmlNode& node, bool controllerForm) {
    return readPlainItem<VisRect>(node, controllerForm);
}

std::unique_ptr<VisCirc> PictdefReader::readCirc(const XmlNode& node, bool controllerForm) {
    return readPlainItem<VisCirc>(node, controllerForm);
}

std::unique_ptr<VisLine> PictdefReader::readLine(const XmlNode& node, bool controllerForm) {
    return readPlainItem<VisLine>(node, controllerForm);
}

std::unique_ptr<VisText> PictdefReader::readText(const XmlNode& node, bool controllerForm) {
    // Capturing by reference is sound here because makeItemUnderDid runs the lambda before it
    // returns.
    return makeItemUnderDid<VisText>(node, [&](VisText& text) {
        applyItemAttributes(text, node, controllerForm);
        text.takeFontCode();
    });
}

std::unique_ptr<VisSize> PictdefReader::readIpic(const XmlNode& node, bool controllerForm) {
    return makeItemUnderDid<VisSize>(node, [&](VisSize& size) { applyItemAttributes(size, node, controllerForm); });
}

std::unique_ptr<VisFill> PictdefReader::readFill(const XmlNode& node) {
    return makeItemUnderDid<VisFill>(node, [&](VisFill& fill) {
        // The DID is set ahead of the attribute loop, so it is in place whatever the order of the
        // attributes in the element.
        fill.setDid(getDomAttr(node, "DID"));
        applyItemAttributes(fill, node, false);
    });
}
