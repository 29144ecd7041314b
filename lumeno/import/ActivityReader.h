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
    // Nodes nested deeper than this below an ACTIVITY are refused, as a state machine's are:
    // nothing that walks an activity later has to go deeper.
    static constexpr int maxNesting = 64;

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
    // A node element of `kind` under its tag: its attributes, then its children; `copy` is its copy,
    // `nesting` its level below the ACTIVITY (1 for the activity's own nodes).
    std::unique_ptr<ActvObj> readNode(uint8_t kind, const std::string& tag, const XmlNode& node, const DomElement& copy,
                                      Activity* activity, int nesting);
    // A leading CDATA section as the node's code, then its attributes; leaves its DID pushed.
    void readNodeAttrs(ActvObj& object, const XmlNode& node);
    // The FLOW and CODE children of a node, down to maxNesting; `copy` is the copy of `node`, which
    // lies at `nesting`.
    void readNodeChildren(ActvObj& object, const XmlNode& node, const DomElement& copy, int nesting);

private:
    // Reports, once for the activity being read, the node element `node` under its tag that lies
    // below maxNesting.
    void reportTooDeep(const std::string& tag, const XmlNode& node);

    bool nestingReported_ = false;
};
