#pragma once

// The PICTDEF section: the project's picture definitions, each PICT element one named picture with
// its own chain of drawing items (lines, rectangles, circles, arcs, texts, fills and placed
// pictures). Surfaces hold some of the same items directly; their readers make the objects here and
// append them to the surface instead.

#include "lumeno/import/SectionReader.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/shapes/VisText.h"

#include <memory>
#include <string>
#include <type_traits>

class VisAMenu;
class VisCirc;
class VisFill;
class VisLine;
class VisPict;
class VisRect;
class VisSize;

// Hands every attribute of the element to the object's setter, with the setter flag where the
// setter takes one; texts and menu entries get their values as UTF-16 text as the DOM holds them, the other kinds
// narrowed.
template <typename Kind, typename... Flag> void applyItemAttributes(Kind& object, const XmlNode& node, Flag... flag) {
    for (const XmlAttribute& attribute : node.attributes()) {
        if constexpr (std::is_same_v<Kind, VisText> || std::is_same_v<Kind, VisAMenu>) {
            object.setAttr(attribute.nameNarrow(), attribute.value, flag...);
        } else {
            object.setAttr(attribute.nameNarrow(), attribute.valueNarrow(), flag...);
        }
    }
}

// A new object made under the element's DID context, which it keeps as its message context;
// `complete` reads its attributes in that context. `made` goes to the object's constructor.
template <typename Kind, typename Complete, typename... Made>
std::unique_ptr<Kind> makeItemUnderDid(const XmlNode& node, Complete complete, Made... made) {
    ErrHandler& handler = errHandler();
    SectionReader::pushDid(node);
    auto object = std::make_unique<Kind>(made...);
    object->setOrigin(handler.getContextPath());
    complete(*object);
    handler.popContext();
    return object;
}

class PictdefReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    void read(const XmlNode& section) override { readPictDefs(section); }

    void readPictDefs(const XmlNode& node);
    // The picture joins the run's list of pictures.
    VisPict* readPict(const XmlNode& node);
    void readPictItems(VisPict& pict, const XmlNode& node);

    void readPictRect(VisPict& pict, const XmlNode& node);
    void readPictCirc(VisPict& pict, const XmlNode& node);
    void readPictArc(VisPict& pict, const XmlNode& node);
    void readPictLine(VisPict& pict, const XmlNode& node);
    void readPictBitmap(VisPict& pict, const XmlNode& node, int kind);
    void readPictText(VisPict& pict, const XmlNode& node);
    void readPictIpic(VisPict& pict, const XmlNode& node);
    void readPictFill(VisPict& pict, const XmlNode& node);

    // --- The items that surfaces hold too; the owner appends the new object -------------------------

    // Without a context or a message context of their own.
    static std::unique_ptr<VisRect> readRect(const XmlNode& node, bool controllerForm);
    static std::unique_ptr<VisCirc> readCirc(const XmlNode& node, bool controllerForm);
    static std::unique_ptr<VisLine> readLine(const XmlNode& node, bool controllerForm);
    // Under the element's DID; the font code is taken after the last attribute.
    static std::unique_ptr<VisText> readText(const XmlNode& node, bool controllerForm);
    static std::unique_ptr<VisSize> readIpic(const XmlNode& node, bool controllerForm);
    // Under the element's DID, which the fill keeps; its position is never the controller's form.
    static std::unique_ptr<VisFill> readFill(const XmlNode& node);
};
