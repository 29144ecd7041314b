#pragma once

// The items of one surface element of a module definition: drawing primitives, texts, placed
// pictures, fills, element arrays and cursor-position setters become the surface's chain of
// objects, in document order. The surface element's DID context, which the module reader leaves
// pushed, is taken off at the end of the walk.

#include "lumeno/import/XmlDocument.h"

#include <cstdint>
#include <string>

class ImportXml;
class Surface;

class SurfaceItemReader {
public:
    SurfaceItemReader(ImportXml& importer, Surface& surface);

    void readItems(const XmlNode& node);

    // True until an item other than text and documentation tables has been met.
    bool atStart() const { return atStart_; }
    // The enter-action items read so far.
    int16_t enterCount() const { return enterCount_; }

    void readText(const XmlNode& node);
    void readSize(const XmlNode& node);
    void readFill(const XmlNode& node);
    void readSetPos(const XmlNode& node);
    void readMElemArray(const XmlNode& node);
    void readElem(const XmlNode& node);
    // AICON, AKEY and AKEYGLOBAL (which also joins the run's global action keys), with their actions.
    void readActionIcon(const XmlNode& node);
    void readTouchKey(const XmlNode& node);
    // Without a context or a message context of their own.
    void readSurfaceRect(const XmlNode& node);
    void readSurfaceCirc(const XmlNode& node);
    void readSurfaceLine(const XmlNode& node);
    // With the action chain; the enter object must come first and alone on its surface.
    void readActionEnter(const XmlNode& node);
    void readActionExit(const XmlNode& node);
    void readActionPerm(const XmlNode& node);
    // IF and PAGE open a condition, ELSE turns it, ENDIF and PAGEEND close it.
    void readCond(const XmlNode& node);
    void readActionCondition(const XmlNode& node);
    // The menu's begin, its body of entries and its end.
    void readMenu(const XmlNode& node);
    // The folder, its cards and its end.
    void readFolder(const XmlNode& node);
    // EDIT, AMENU, TEXT and the conditions, the menu's DID pushed once more.
    void readMenuItems(const XmlNode& node);
    void readFolderCards(const XmlNode& node);
    void readAMenu(const XmlNode& node);
    void readCard(const XmlNode& node);
    void readIcon(const XmlNode& node);
    // Keeps the type of a controller or print surface that holds the view.
    void readFull(const XmlNode& node);
    void readSigIcon(const XmlNode& node);
    void readSigCon(const XmlNode& node);
    void readMNum(const XmlNode& node);
    // Without a DID of its own: its message context ends with the DISPLAY element.
    void readDisplay(const XmlNode& node);

private:
    bool controllerForm() const;
    // Read with the tag pushed as context.
    bool readKnownItem(const std::string& name, const XmlNode& node);
    // A child that the body does not know, logged under its own name.
    void reportUnknownChild(const std::string& name);

    ImportXml& importer_;
    Surface& surface_;
    bool atStart_ = true;
    int16_t enterCount_ = 0;
};
