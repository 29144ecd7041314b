/*
 * Reads the children of a surface element and appends the objects made from them to one Surface,
 * in document order. readItems looks each tag up in a table of member functions, and the chosen
 * reader builds the object, fills in its attributes and hands it over. Menus, folders and
 * conditions are not nested in the result: opening and closing objects bracket the items between
 * them in the same flat list, so the order of the append calls carries the structure. atStart_ and
 * enterCount_ run along the children to check where enter actions stand.
 */
#include "lumeno/import/SurfaceItemReader.h"

#include "lumeno/import/ActionReader.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/PictdefReader.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisAMenu.h"
#include "lumeno/actionobj/VisActionCondition.h"
#include "lumeno/actionobj/VisActionEnterExit.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/shapes/VisCirc.h"
#include "lumeno/actionobj/VisCond.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/shapes/VisFill.h"
#include "lumeno/actionobj/VisFolder.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/fields/VisMElemArray.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/actionobj/VisMenu.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/surface/VisSetPos.h"
#include "lumeno/fields/VisSigCon.h"
#include "lumeno/shapes/VisSize.h"
#include "lumeno/actionobj/VisTouchKey.h"

#include <array>
#include <string_view>

namespace {

// Pairs a tag with the member function that reads it. The table lies outside the class, so the
// readers it names must be accessible from there.
struct SurfaceItem {
    const char* tag;
    void (SurfaceItemReader::*read)(const XmlNode& node);
};

// A new item needs a row here and a larger size. A size beyond the rows would leave a null tag,
// which readKnownItem would compare with a std::string, and that is undefined. Several tags may
// share a reader, which then tells them apart by the node's name.
constexpr std::array<SurfaceItem, 30> surfaceItems{{
    {"MNUM", &SurfaceItemReader::readMNum},
    {"SIGCONNECTION", &SurfaceItemReader::readSigCon},
    {"DISPLAY", &SurfaceItemReader::readDisplay},
    {"ICON", &SurfaceItemReader::readIcon},
    {"FULL", &SurfaceItemReader::readFull},
    {"SIGICON", &SurfaceItemReader::readSigIcon},
    {"MENU", &SurfaceItemReader::readMenu},
    {"FOLDER", &SurfaceItemReader::readFolder},
    {"IF", &SurfaceItemReader::readCond},
    {"PAGE", &SurfaceItemReader::readCond},
    {"ELSE", &SurfaceItemReader::readCond},
    {"ENDIF", &SurfaceItemReader::readCond},
    {"PAGEEND", &SurfaceItemReader::readCond},
    {"ACOND", &SurfaceItemReader::readActionCondition},
    {"TEXT", &SurfaceItemReader::readText},
    {"IPIC", &SurfaceItemReader::readSize},
    {"FILL", &SurfaceItemReader::readFill},
    {"SETPOS", &SurfaceItemReader::readSetPos},
    {"MELEMARRAY", &SurfaceItemReader::readMElemArray},
    {"RECT", &SurfaceItemReader::readSurfaceRect},
    {"CIRC", &SurfaceItemReader::readSurfaceCirc},
    {"LINE", &SurfaceItemReader::readSurfaceLine},
    {"ELEM", &SurfaceItemReader::readElem},
    {"AICON", &SurfaceItemReader::readActionIcon},
    {"AKEY", &SurfaceItemReader::readActionIcon},
    {"AKEYGLOBAL", &SurfaceItemReader::readActionIcon},
    {"TOUCHKEY", &SurfaceItemReader::readTouchKey},
    {"AENTER", &SurfaceItemReader::readActionEnter},
    {"AEXIT", &SurfaceItemReader::readActionExit},
    {"APERM", &SurfaceItemReader::readActionPerm},
}};

constexpr int messageSecondEnter = 20;
constexpr int messageEnterNotFirst = 21;

// An object that keeps the element's DID, with its attributes (`flag` goes to setters that take
// the controller form).
template <typename Kind, typename... Flag> std::unique_ptr<Kind> makeKeepingDid(const XmlNode& node, Flag... flag) {
    // The flag is a parameter pack so that it can be left out: without one, the call below becomes
    // applyItemAttributes(made, node), the form for kinds that take no controller flag.
    return makeItemUnderDid<Kind>(node, [&](Kind& made) {
        made.setDid(getDomAttr(node, "DID"));
        applyItemAttributes(made, node, flag...);
    });
}

// The same with the action chain of the element's children.
template <typename Kind, typename... Flag>
std::unique_ptr<Kind> makeWithActions(ImportXml& importer, const XmlNode& node, Flag... flag) {
    auto object = makeKeepingDid<Kind>(node, flag...);
    // The actions come from the same node as the attributes but are read after the object is
    // complete, outside the callback that fills it.
    object->actions = readActions(importer, node);
    return object;
}

} // namespace

SurfaceItemReader::SurfaceItemReader(ImportXml& importer, Surface& surface) : importer_(importer), surface_(surface) {}

// Ends by popping a context level that it did not push itself, so the caller must have pushed
// exactly one for it.
void SurfaceItemReader::readItems(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        // Documentation tables are read in the documentation modes alone; comments and pending
        // items leave nothing.
        if (name != "DOCTAB" && name != "COMMENT" && !readKnownItem(name, child)) {
            reportUnknownChild(name);
        }
        // Only an enter action may come first; blank text and documentation tables do not count.
        if (name != "DOCTAB" && name != "#text") {
            // Cleared only after the child has been read, so a leading AENTER still finds it true.
            // Any other child clears it, a COMMENT included: with COMMENT, AENTER the enter action
            // no longer counts as first.
            atStart_ = false;
        }
    }
    handler.popContext();
}

// False means that no row has this tag and that neither the context nor the surface was touched,
// which leaves the caller free to report it.
bool SurfaceItemReader::readKnownItem(const std::string& name, const XmlNode& node) {
    for (const SurfaceItem& item : surfaceItems) {
        if (name == item.tag) {
            ErrHandler& handler = errHandler();
            // The tag stays on the path for the whole read, so a reader that takes the context
            // path finds its own element there.
            handler.pushContext(name);
            (this->*item.read)(node);
            handler.popContext();
            return true;
        }
    }
    return false;
}

void SurfaceItemReader::reportUnknownChild(const std::string& name) {
    ErrHandler& handler = errHandler();
    // Pushes the tag itself, so callers must report before pushing the name, or it would stand in
    // the path twice.
    handler.pushContext(name);
    importer_.reportUnrecognisedTag(name);
    handler.popContext();
}

// Asked anew for each item instead of being stored, so an item follows the importer's setting at
// the time it is read.
bool SurfaceItemReader::controllerForm() const {
    return importer_.controllerSurface != 0;
}

void SurfaceItemReader::readText(const XmlNode& node) {
    // PictdefReader builds text, sizes, fills and basic shapes; only the appending happens here.
    surface_.appendVisObj(PictdefReader::readText(node, controllerForm()));
}

void SurfaceItemReader::readSize(const XmlNode& node) {
    surface_.appendVisObj(PictdefReader::readIpic(node, controllerForm()));
}

void SurfaceItemReader::readFill(const XmlNode& node) {
    surface_.appendVisObj(PictdefReader::readFill(node));
}

void SurfaceItemReader::readSetPos(const XmlNode& node) {
    surface_.appendVisObj(makeItemUnderDid<VisSetPos>(
        node, [&](VisSetPos& setPos) { applyItemAttributes(setPos, node, controllerForm()); }));
}

void SurfaceItemReader::readMElemArray(const XmlNode& node) {
    surface_.appendVisObj(
        makeItemUnderDid<VisMElemArray>(node, [&](VisMElemArray& array) { applyItemAttributes(array, node); }));
}

void SurfaceItemReader::readSurfaceRect(const XmlNode& node) {
    surface_.appendVisObj(PictdefReader::readRect(node, controllerForm()));
}

void SurfaceItemReader::readSurfaceCirc(const XmlNode& node) {
    surface_.appendVisObj(PictdefReader::readCirc(node, controllerForm()));
}

void SurfaceItemReader::readSurfaceLine(const XmlNode& node) {
    surface_.appendVisObj(PictdefReader::readLine(node, controllerForm()));
}

void SurfaceItemReader::readElem(const XmlNode& node) {
    auto field = makeItemUnderDid<VisElem>(node, [&](VisElem& elem) {
        applyItemAttributes(elem, node, controllerForm());
        // The field gets a plain pointer back to the surface, so the surface has to stay at its
        // address while the field uses it.
        elem.setSurface(&surface_);
    });
    surface_.appendVisObj(std::move(field));
}

void SurfaceItemReader::readActionIcon(const XmlNode& node) {
    // Three tags arrive here (AICON, AKEY and AKEYGLOBAL), and the keyword is what tells the
    // resulting objects apart.
    const std::string keyword = node.nameNarrow();
    auto icon = makeItemUnderDid<VisActionIcon>(node, [&](VisActionIcon& object) {
        applyItemAttributes(object, node, controllerForm());
        object.setKeyword(keyword);
    });
    icon->setActions(readActions(importer_, node));
    if (keyword == "AKEYGLOBAL") {
        auto entry = std::make_unique<AKeyGlobal>();
        // Taken before the icon is moved to the surface. Moving a unique_ptr leaves the object at
        // its address, so the entry still points to the right icon afterwards; after the move,
        // icon.get() would give null.
        entry->actionObject = icon.get();
        actionKeyList().pushFront(std::move(entry));
    }
    surface_.appendVisObj(std::move(icon));
}

void SurfaceItemReader::readTouchKey(const XmlNode& node) {
    surface_.appendVisObj(makeItemUnderDid<VisTouchKey>(
        node, [&](VisTouchKey& key) { applyItemAttributes(key, node, controllerForm()); }));
}

void SurfaceItemReader::readActionEnter(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    // The two checks are independent, and the object is appended even when they report. For
    // AENTER, AENTER the first passes both; the second finds atStart_ false and enterCount_ 1 and
    // gets both messages. For TEXT, AENTER only the position is reported.
    if (!atStart_) {
        handler.report("AENTER", messageEnterNotFirst);
    }
    if (enterCount_ > 0) {
        handler.report("AENTER", messageSecondEnter);
    }
    surface_.appendVisObj(makeWithActions<VisActionEnter>(importer_, node, true));
    // Counted after the check, so that an enter action does not count itself as a second one.
    ++enterCount_;
}

void SurfaceItemReader::readActionExit(const XmlNode& node) {
    // The flag is fixed to true for enter and exit actions, whatever controllerForm says.
    surface_.appendVisObj(makeWithActions<VisActionExit>(importer_, node, true));
}

void SurfaceItemReader::readActionPerm(const XmlNode& node) {
    surface_.appendVisObj(makeWithActions<VisActionPerm>(importer_, node));
}

namespace {

// Every tag not named here counts as opening, which covers IF and PAGE. A new closing tag must be
// added here as well as in the table, or it would open a branch.
int16_t conditionKind(std::string_view tag) {
    if (tag == "ELSE") {
        return VisCond::elseBranch;
    }
    return tag == "ENDIF" || tag == "PAGEEND" ? VisCond::closing : VisCond::opening;
}

} // namespace

// Appends a marker, not a container: IF, TEXT, ELSE, TEXT, ENDIF gives five neighbours on the
// surface, with the conditions marked opening, elseBranch and closing.
void SurfaceItemReader::readCond(const XmlNode& node) {
    auto condition = makeItemUnderDid<VisCond>(
        node,
        [&](VisCond& made) {
            made.setDid(getDomAttr(node, "DID"));
            applyItemAttributes(made, node);
        },
        conditionKind(node.nameNarrow()));
    surface_.appendVisObj(std::move(condition));
}

void SurfaceItemReader::readActionCondition(const XmlNode& node) {
    surface_.appendVisObj(makeWithActions<VisActionCondition>(importer_, node));
}

void SurfaceItemReader::readMenu(const XmlNode& node) {
    // The begin object must go in before the items and the end object after them, as their
    // position alone tells which items belong to the menu. The end object is added even for a menu
    // without items.
    surface_.appendVisObj(makeKeepingDid<VisMenuBegin>(node));
    readMenuItems(node);
    surface_.appendVisObj(std::make_unique<VisMenuEnd>());
}

void SurfaceItemReader::readFolder(const XmlNode& node) {
    surface_.appendVisObj(makeKeepingDid<VisFolder>(node));
    // Cards follow the folder object directly and are closed by VisFolderEnd, in the same manner
    // as a menu.
    readFolderCards(node);
    surface_.appendVisObj(std::make_unique<VisFolderEnd>());
}

void SurfaceItemReader::readMenuItems(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    // Matched by the pop after the loop, so the DID stands in the path above each item's tag.
    SectionReader::pushDid(node);
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        // Stays null for a tag that a menu does not take. The set is narrower than the surface
        // table: an ICON, known on a surface, is reported here. EDIT is accepted only in this
        // place and shares the reader of ELEM.
        void (SurfaceItemReader::*read)(const XmlNode&) = nullptr;
        if (name == "EDIT") {
            read = &SurfaceItemReader::readElem;
        } else if (name == "AMENU") {
            read = &SurfaceItemReader::readAMenu;
        } else if (name == "TEXT") {
            read = &SurfaceItemReader::readText;
        } else if (name == "IF" || name == "ELSE" || name == "ENDIF") {
            read = &SurfaceItemReader::readCond;
        }
        if (!read) {
            reportUnknownChild(name);
            continue;
        }
        handler.pushContext(name);
        (this->*read)(child);
        handler.popContext();
    }
    handler.popContext();
}

void SurfaceItemReader::readFolderCards(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        // Nothing but cards may stand in a folder; other children are reported and skipped, and
        // the cards after them are still read.
        if (name != "CARD") {
            reportUnknownChild(name);
            continue;
        }
        handler.pushContext(name);
        readCard(child);
        handler.popContext();
    }
}

void SurfaceItemReader::readAMenu(const XmlNode& node) {
    surface_.appendVisObj(makeWithActions<VisAMenu>(importer_, node, controllerForm()));
}

void SurfaceItemReader::readCard(const XmlNode& node) {
    // A card takes its attributes without the controller flag, unlike the menu entry above.
    surface_.appendVisObj(makeWithActions<VisCard>(importer_, node));
}

void SurfaceItemReader::readIcon(const XmlNode& node) {
    surface_.appendVisObj(makeKeepingDid<VisIcon>(node, controllerForm()));
}

void SurfaceItemReader::readFull(const XmlNode& node) {
    auto full = makeKeepingDid<VisFull>(node, controllerForm());
    const int16_t type = surface_.getType();
    // Only these two surface types are passed on; on any other the object keeps the value it was
    // constructed with.
    if (type == Surface::SURFACE_CTR || type == Surface::SURFACE_PRINT) {
        full->hostSurfaceType = type;
    }
    surface_.appendVisObj(std::move(full));
}

void SurfaceItemReader::readSigIcon(const XmlNode& node) {
    // Takes the controller form unconditionally, where ICON and FULL ask controllerForm.
    surface_.appendVisObj(makeKeepingDid<VisSigIcon>(node, true));
}

void SurfaceItemReader::readDisplay(const XmlNode& node) {
    auto display = std::make_unique<VisDisplay>();
    // Built without makeItemUnderDid, so the origin is the path as it stands, ending with the tag
    // that readKnownItem pushed. It is set before the attributes are applied.
    display->setOrigin(errHandler().getContextPath());
    applyItemAttributes(*display, node);
    surface_.appendVisObj(std::move(display));
}

void SurfaceItemReader::readSigCon(const XmlNode& node) {
    surface_.appendVisObj(makeKeepingDid<VisSigCon>(node));
}

void SurfaceItemReader::readMNum(const XmlNode& node) {
    surface_.appendVisObj(makeItemUnderDid<VisMNum>(node, [&](VisMNum& made) { applyItemAttributes(made, node); }));
}
