#pragma once

// The ACTIVITYCHARTS elements of a module definition: one activity section each, an activity per
// ACTIVITY element, its nodes (actions, branches, start and end) and below them their flows and code
// nodes, in document order. Each activity keeps a copy of its element and everything below it,
// which its nodes point into, so that its diagram can be drawn after the document is given back.

#include "lumeno/import/SectionReader.h"

#include <cstdint>
#include <memory>
#include <string>

class ActivityList;
class Activity;
class ActvObj;
class DomElement;
class ModulDef;

class ActivityReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    // Only as a part of a MODUL element.
    void read(const XmlNode&) override {}

    // The whole element: its section appended to `def`, then its activities.
    void readElement(const XmlNode& node, ModulDef& def);
    ActivityList* readActivitySection(const XmlNode& node, ModulDef& def);
    void readActivityContent(ActivityList& section, const XmlNode& node);
    void readActivityAttrs(Activity& activity, const XmlNode& node);
    // `copy` is the activity's copy of `node`.
    void readActivityBody(Activity& activity, const XmlNode& node, const DomElement& copy);
    // A node element of `kind` under its tag: its attributes, then its children; `copy` is its copy.
    std::unique_ptr<ActvObj> readNode(uint8_t kind, const std::string& tag, const XmlNode& node, const DomElement& copy,
                                      Activity* activity);
    // A leading CDATA section as the node's code, then its attributes; leaves its DID pushed.
    void readNodeAttrs(ActvObj& object, const XmlNode& node);
    // The FLOW and CODE children of a node, at any depth; `copy` is the copy of `node`.
    void readNodeChildren(ActvObj& object, const XmlNode& node, const DomElement& copy);
};
