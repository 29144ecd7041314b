/*
 * Turns a chain of surface objects into XML elements. addVisObj walks the chain and gives single
 * objects to addObject, which writes one element for each. Menus and folders spread over several
 * records of the same flat chain: their writers read ahead from the opening record, and addVisObj
 * then moves its own position to the end record so that nothing is written twice. Each object's
 * type number chooses the class it is cast to. The flag inMenu in the shared export document is
 * true while a menu is being written.
 */
#include "lumeno/xmlexport/ModelXmlExport.h"

#include "fundel/Fundel.h"
#include "lumeno/actionobj/VisAMenu.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/actionobj/VisCond.h"
#include "lumeno/actionobj/VisFolder.h"
#include "lumeno/actionobj/VisMenu.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/fields/VisMElemArray.h"
#include "lumeno/shapes/BitmapFile.h"
#include "lumeno/shapes/VisArc.h"
#include "lumeno/shapes/VisBitmap.h"
#include "lumeno/shapes/VisCirc.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisSize.h"
#include "lumeno/shapes/VisText.h"
#include "lumeno/surface/VisSetPos.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>

namespace {

using Node = ModelXmlExport::Node;

// The overloads let the type of a field choose the conversion: narrow and wide strings go in as
// views, and 16-bit numbers widen to the 32-bit version and are written in decimal.
void set(Node node, std::string_view name, const std::string& value) {
    XmlExport::setAttribute(node, name, std::string_view(value));
}
void set(Node node, std::string_view name, const std::u16string& value) {
    XmlExport::setAttribute(node, name, std::u16string_view(value));
}
void set(Node node, std::string_view name, int32_t value) {
    XmlExport::setAttribute(node, name, std::to_string(value));
}

template <class Kind> Kind& as(VisObj* object) {
    // The cast is unchecked. Callers must have compared getType() with the type that belongs to
    // Kind, as the switches here do, or know it from their own caller.
    return static_cast<Kind&>(*object);
}

// The object after `from` of type `type`, or the chain's last object when none follows: the walk
// goes on after it.
VisObj* skipTo(VisObj* from, int16_t type) {
    // `from` must not be null, and its own type is not tested. In a chain of menu begin, entry,
    // menu end, line, the search from the menu begin answers the menu end, and the caller's loop
    // then steps to the line. The answer is never null, so the loop can call getNext() on it.
    VisObj* object = from;
    while (object->getNext()) {
        object = object->getNext();
        if (object->getType() == type) {
            break;
        }
    }
    return object;
}

void logNotExported(const VisObj& object) {
    // Three calls build one log line, which the last one ends. Logging is all that happens: the
    // export goes on with the next object.
    FDaddToLogFile("XML-Export: VisObj vom Typ ");
    FDaddToLogFile(std::to_string(object.getType()));
    FDaddToLogFile(" gefunden. Wird nicht exportiert.\r\n");
}

std::string displayDefinitionName(const VisElem& field) {
    // Used for fields on a surface and in a menu alike, so a field without a definition gets the
    // same substitute name in both.
    return field.getDefinition() ? field.getDefinitionName() : std::string("VNTEXT1");
}

} // namespace

void ModelXmlExport::addVisObj(VisObj* object, Node parent) {
    for (; object; object = object->getNext()) {
        switch (object->getType()) {
        case VisType::MenuBegin:
            // Set before addMenu, so that code consulting the flag while the menu's contents are
            // written finds it true, and cleared before the walk goes on to objects outside the
            // menu.
            xml_.inMenu = true;
            addMenu(object, parent);
            // addMenu reads the entries through its own pointer and does not move this one.
            // Without the skip, the fields, texts and conditions of the menu would be written a
            // second time, next to the MENU element. If the end record is missing, the skip stops
            // at the last object and the loop ends.
            object = skipTo(object, VisType::MenuEnd);
            xml_.inMenu = false;
            break;
        case VisType::Folder:
            addFolder(object, parent);
            // The cards are already inside the FOLDER element. Left in the walk, they would reach
            // addObject, which has no case for them, and be logged as not exported.
            object = skipTo(object, VisType::FolderEnd);
            break;
        case VisType::MenuEnd:
        case VisType::AMenu:
            // Belong to a menu; outside one they mean nothing.
            break;
        default:
            // Null is the sign for a type without a case, so addObject has to answer something
            // else for each type it knows, even when it writes nothing.
            if (!addObject(object, parent)) {
                // A picture definition standing in a chain would only lead back to itself.
                logNotExported(*object);
            }
            break;
        }
    }
}

ModelXmlExport::Node ModelXmlExport::addObject(VisObj* object, Node parent) {
    // Each case casts to the class of its type, appends one element under `parent` and answers it.
    // To support a further type, add a case that returns a node; otherwise addVisObj logs the
    // object as not exported.
    switch (object->getType()) {
    case VisType::Line: {
        const auto& line = as<VisLine>(object);
        Node node = xml_.appendElement(parent, "LINE");
        set(node, "Color", line.color);
        set(node, "EndX", line.endX);
        set(node, "EndY", line.endY);
        set(node, "PenSize", line.penSize);
        set(node, "StaX", line.staX);
        set(node, "StaY", line.staY);
        return node;
    }
    case VisType::Rect: {
        const auto& rect = as<VisRect>(object);
        Node node = xml_.appendElement(parent, "RECT");
        set(node, "PosX", rect.posX);
        set(node, "PosY", rect.posY);
        set(node, "Color", rect.color);
        set(node, "FillMode", rect.fillMode);
        set(node, "PenSize", rect.penSize);
        set(node, "SizeX", rect.sizeX);
        set(node, "SizeY", rect.sizeY);
        return node;
    }
    case VisType::Circ: {
        const auto& circ = as<VisCirc>(object);
        Node node = xml_.appendElement(parent, "CIRC");
        set(node, "CenX", circ.cenX);
        set(node, "CenY", circ.cenY);
        set(node, "Color", circ.color);
        set(node, "FillMode", circ.fillMode);
        set(node, "PenSize", circ.penSize);
        set(node, "RadX", circ.radX);
        set(node, "RadY", circ.radY);
        return node;
    }
    case VisType::Arc: {
        const auto& arc = as<VisArc>(object);
        Node node = xml_.appendElement(parent, "ARC");
        set(node, "CenX", arc.cenX);
        set(node, "CenY", arc.cenY);
        set(node, "Color", arc.color);
        set(node, "EndGrad", arc.endGrad);
        set(node, "PenSize", arc.penSize);
        set(node, "RadX", arc.radX);
        set(node, "RadY", arc.radY);
        set(node, "StaGrad", arc.staGrad);
        return node;
    }
    case VisType::Size: {
        const auto& reference = as<VisSize>(object);
        // Without its picture the reference shows nothing, and there is no ID to name.
        const VisPict* picture = reference.getPicture();
        if (!picture) {
            // The parent stands in for a node here: nothing was written, but the type is known,
            // and null would make addVisObj log it as not exported.
            return parent;
        }
        Node node = xml_.appendElement(parent, "IPIC");
        set(node, "ID", picture->getName());
        set(node, "XPos", reference.rawX);
        set(node, "YPos", reference.rawY);
        set(node, "Zoom", reference.zoom);
        set(node, "Rot", reference.getRotation());
        return node;
    }
    case VisType::Text: {
        const auto& text = as<VisText>(object);
        Node node = xml_.appendElement(parent, "TEXT");
        set(node, "PosX", text.rawX);
        set(node, "PosY", text.rawY);
        set(node, "Color", text.color);
        set(node, "ColorBk", text.colorBk);
        set(node, "FontSize", text.drawnFontSize);
        set(node, "Text", text.textKey);
        set(node, "HAlign", static_cast<int16_t>(text.hAlign));
        return node;
    }
    case VisType::Bitmap: {
        const auto& bitmap = as<VisBitmap>(object);
        // The kind only changes the tag; both sorts of bitmap carry the same attributes.
        Node node = xml_.appendElement(parent, bitmap.getKind() == VisBitmap::controllerKind ? "CBITMAP" : "WBITMAP");
        // A bitmap without its picture record names no file.
        set(node, "Filename", bitmap.getImage() ? bitmap.getImage()->getFileName() : std::string());
        set(node, "PosX", bitmap.pos.x);
        set(node, "PosY", bitmap.pos.y);
        set(node, "SizeX", bitmap.size.cx);
        set(node, "SizeY", bitmap.size.cy);
        return node;
    }
    case VisType::Elem: {
        const auto& field = as<VisElem>(object);
        // Positions on a surface are narrowed to 16 bits and halved here, with the fraction
        // dropped toward zero: 101 gives 50 and -3 gives -1. The EDIT element of a menu takes its
        // positions from formatPosition instead.
        Node node = xml_.appendElement(parent, "ELEM");
        set(node, "Darstellungsart", displayDefinitionName(field));
        set(node, "Name", field.getNameText());
        set(node, "Option", field.getOptionText());
        set(node, "xpos", static_cast<int16_t>(field.posX) / 2);
        set(node, "ypos", static_cast<int16_t>(field.posY) / 2);
        setElementIndex(node, field.getElement());
        // The attribute is written only for a number other than 0, so a reader has to take its
        // absence as 0.
        if (field.subTextD != 0) {
            set(node, "SubTxtNo", field.subTextD);
        }
        return node;
    }
    case VisType::Icon: {
        const auto& icon = as<VisIcon>(object);
        Node node = xml_.appendElement(parent, "ICON");
        set(node, "Name", icon.name);
        set(node, "PosNameX", icon.namePos.x);
        set(node, "PosNameY", icon.namePos.y);
        set(node, "OffX", icon.offset.x);
        set(node, "OffY", icon.offset.y);
        set(node, "SurfaceNr", icon.surfaceName);
        return node;
    }
    case VisType::Full: {
        const auto& full = as<VisFull>(object);
        Node node = xml_.appendElement(parent, "FULL");
        set(node, "Name", full.name);
        set(node, "SurfaceNr", full.surfaceName);
        set(node, "PosNameX", full.namePos.x);
        set(node, "PosNameY", full.namePos.y);
        set(node, "XPos", full.offset.x);
        set(node, "YPos", full.offset.y);
        return node;
    }
    case VisType::MNum: {
        const auto& chart = as<VisMNum>(object);
        Node node = xml_.appendElement(parent, "MNUM");
        set(node, "Num", static_cast<int16_t>(chart.getElementCount()));
        set(node, "xpos", chart.posX);
        set(node, "ypos", chart.posY);
        set(node, "Option", chart.getOptionText());
        // The names are joined by commas without blanks, as in "A,B,C"; a chart without elements
        // gives an empty list. Unlike ELEM, a chart without a definition gets an empty
        // Darstellungsart and no substitute name.
        std::string list;
        for (const std::string& name : chart.getElementNames()) {
            list += (list.empty() ? "" : ",") + name;
        }
        set(node, "ElemList", list);
        set(node, "Darstellungsart", chart.getDefinition() ? chart.getDefinitionName() : std::string());
        return node;
    }
    case VisType::Cond:
        // addMenuItems uses the same method, so conditions look the same on a surface and in a
        // menu.
        return addCondition(object, parent);
    case VisType::ActionIcon: {
        auto& icon = as<VisActionIcon>(object);
        Node node = xml_.appendElement(parent, "AICON");
        set(node, "key", static_cast<int16_t>(icon.key));
        set(node, "posx", icon.posX);
        set(node, "posy", icon.posY);
        set(node, "text", icon.text);
        set(node, "desc", icon.descText);
        set(node, "REM", icon.remark);
        // The actions become children of AICON. The icon goes on owning them; only a plain pointer
        // to the first one is passed.
        writeActions(icon.actions.get(), node);
        return node;
    }
    case VisType::Display: {
        const auto& display = as<VisDisplay>(object);
        Node node = xml_.appendElement(parent, "DISPLAY");
        set(node, "ID", display.name);
        set(node, "PosX", display.posX);
        set(node, "PosY", display.posY);
        set(node, "Zoom", display.zoom);
        return node;
    }
    case VisType::SetPos: {
        const auto& setPos = as<VisSetPos>(object);
        Node node = xml_.appendElement(parent, "SETPOS");
        set(node, "DID", setPos.debugId);
        set(node, "PosX", setPos.posX);
        set(node, "PosY", setPos.posY);
        return node;
    }
    case VisType::MElemArray: {
        const auto& array = as<VisMElemArray>(object);
        Node node = xml_.appendElement(parent, "MELEMARRAY");
        set(node, "ID", array.id);
        set(node, "DID", array.debugId);
        set(node, "xpos", array.xpos);
        set(node, "ypos", array.ypos);
        set(node, "Option", array.option);
        set(node, "ActLine", array.actLine);
        set(node, "ElemList", array.elemList);
        set(node, "FreigElem", array.freigElem);
        set(node, "ModulList", array.modulList);
        set(node, "Darstellungsart", array.darstellungsart);
        return node;
    }
    default:
        return nullptr;
    }
}

ModelXmlExport::Node ModelXmlExport::addMenu(VisObj* begin, Node parent) {
    const auto& menu = as<VisMenuBegin>(begin);
    Node node = xml_.appendElement(parent, "MENU");
    set(node, "xloben", menu.upperX);
    set(node, "xrunten", menu.lowerX);
    set(node, "yloben", menu.upperY);
    set(node, "yrunten", menu.lowerY);
    set(node, "cursor", menu.cursor);
    // Starts behind the opening record, whose own data are the attributes above. How far the menu
    // reaches is decided in addMenuItems.
    addMenuItems(begin->getNext(), node);
    return node;
}

void ModelXmlExport::addMenuItems(VisObj* item, Node menu) {
    // Every item the model's menu holds: a text between two fields (a caption of the display's
    // menu) must not end the menu and take the entries after it out of the export.
    for (; item && item->getType() != VisType::MenuEnd; item = item->getNext()) {
        switch (item->getType()) {
        case VisType::AMenu:
            addAMenu(item, menu);
            break;
        case VisType::Elem:
            addEdit(item, menu);
            break;
        case VisType::Cond:
            addCondition(item, menu);
            break;
        case VisType::Text:
            // The result can be ignored, because addObject answers a node for every text.
            addObject(item, menu);
            break;
        default:
            // An object of another type is left out and logged, but the entries after it are still
            // written.
            logNotExported(*item);
            break;
        }
    }
}

ModelXmlExport::Node ModelXmlExport::addAMenu(VisObj* object, Node parent) {
    auto& entry = as<VisAMenu>(object);
    Node node = xml_.appendElement(parent, "AMENU");
    set(node, "Titel", entry.title);
    set(node, "xpos", formatPosition(static_cast<int16_t>(entry.posX)));
    set(node, "ypos", formatPosition(static_cast<int16_t>(entry.posY)));
    // The actions are nested in the AMENU, so they stay with their entry and do not mix with the
    // entries that follow.
    writeActions(entry.actions.get(), node);
    return node;
}

// The same kind of object that addObject writes as ELEM on a surface becomes EDIT inside a menu.
// Here the positions go through formatPosition, the name is that of the element, and neither ElIdx
// nor SubTxtNo is written.
ModelXmlExport::Node ModelXmlExport::addEdit(VisObj* object, Node parent) {
    const auto& field = as<VisElem>(object);
    Node node = xml_.appendElement(parent, "EDIT");
    set(node, "Darstellungsart", displayDefinitionName(field));
    set(node, "Name", field.getElementName());
    set(node, "Option", field.getOptionText());
    set(node, "xpos", formatPosition(static_cast<int16_t>(field.posX)));
    set(node, "ypos", formatPosition(static_cast<int16_t>(field.posY)));
    return node;
}

ModelXmlExport::Node ModelXmlExport::addCondition(VisObj* object, Node parent) {
    const auto& condition = as<VisCond>(object);
    // The result is flat: IF, ELSE and ENDIF are siblings under one parent, and the objects
    // between them stand beside them, not inside. Their order in the document is what ties a
    // branch together, so it must stay that of the chain.
    switch (condition.getKind()) {
    case VisCond::opening: {
        Node node = xml_.appendElement(parent, "IF");
        set(node, "BEDING", condition.data.condition);
        set(node, "VAR", condition.data.variableText);
        return node;
    }
    case VisCond::elseBranch:
        return xml_.appendElement(parent, "ELSE");
    // Every kind other than the opening and the else branch is written as the end of the
    // condition.
    default:
        return xml_.appendElement(parent, "ENDIF");
    }
}

ModelXmlExport::Node ModelXmlExport::addFolder(VisObj* folder, Node parent) {
    const auto& tabs = as<VisFolder>(folder);
    Node node = xml_.appendElement(parent, "FOLDER");
    set(node, "PosX", tabs.posX);
    set(node, "PosY", tabs.posY);
    // The cards must stand directly behind the folder record. The first object of another type
    // ends the list, as does the end of the chain, and a folder followed by no card becomes an
    // empty FOLDER.
    for (VisObj* card = folder->getNext(); card && card->getType() == VisType::Card; card = card->getNext()) {
        addCard(card, node);
    }
    return node;
}

ModelXmlExport::Node ModelXmlExport::addCard(VisObj* object, Node parent) {
    auto& card = as<VisCard>(object);
    Node node = xml_.appendElement(parent, "CARD");
    set(node, "OffX", card.offsetX);
    set(node, "OffY", card.offsetY);
    set(node, "PosNameX", card.namePosX);
    set(node, "PosNameY", card.namePosY);
    set(node, "Name", card.modulPath);
    set(node, "SurfaceNr", card.surfaceName);
    set(node, "SizeX", card.sizeX);
    set(node, "SizeY", card.sizeY);
    // Written after the card's attributes as children of CARD, in the same way as the actions of a
    // menu entry or an action icon.
    writeActions(card.actions.get(), node);
    return node;
}
