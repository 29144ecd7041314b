/*
 * Fills the model's tables of energy groups and energy profiles from their XML sections. Control
 * runs from the section's tag through a walk over its children to one shared routine that enters a
 * single element in its table under its name. The tables belong to the model roots and outlast a
 * section, so a name read in one section also counts as taken in the next. The error handler's
 * context path is shared state: each step that extends it must shorten it again before it returns.
 */
#include "lumeno/import/EprofiledefReader.h"

#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/elements/EProfile.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/plugin/ErrHandler.h"

#include <map>

namespace {

constexpr int duplicateProfile = 223;
constexpr int duplicateGroup = 228;

// One group or profile under its "Name". A name that is taken already is reported and the first
// entry stays as it was: none of the second's attributes reach it.
template <typename Entry, typename Setter>
void readNamedEntry(ImportXml& importer, const XmlNode& node, std::map<std::string, Entry>& table, int duplicateMessage,
                    Setter set) {
    // Text leaves before pushDid, so this path has nothing to pop.
    if (node.isText()) {
        importer.setAttribute("PCDATA", node.textNarrow());
        return;
    }
    ErrHandler& handler = errHandler();
    SectionReader::pushDid(node);
    const std::string name = getDomAttr(node, "Name");
    // Taken after pushDid, so that a new entry and the message about a duplicate carry the path of
    // this very element.
    const std::string context = handler.getContextPath();
    if (table.contains(name)) {
        handler.sendMessage(name, context, duplicateMessage);
    } else {
        // The entry exists from here on, even if no attribute follows; "Name" itself is passed to
        // the setter along with the others.
        Entry& entry = table.try_emplace(name, context).first->second;
        for (const XmlAttribute& attribute : node.attributes()) {
            set(entry, attribute.nameNarrow(), attribute.value);
        }
    }
    handler.popContext();
}

} // namespace

void EprofiledefReader::read(const XmlNode& section) {
    const std::string tag = section.nameNarrow();
    if (tag == "EGROUPS") {
        readEGroups(section);
    } else if (tag == "EPROFILES") {
        readEProfiles(section);
    } else {
        // Any other tag is read as EPROFILEDEF without a check.
        readEProfileDef(section);
    }
}

void EprofiledefReader::readEProfileDef(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "EGROUPS" || name == "EPROFILES") {
            handler.pushContext(name);
            if (name == "EGROUPS") {
                readEGroups(child);
            } else {
                readEProfiles(child);
            }
            handler.popContext();
        } else if (name != "COMMENT") {
            // A DEBUG element has no place here: it names no source file.
            passUnrecognised(child);
        }
    }
}

void EprofiledefReader::readEGroups(const XmlNode& node) {
    readEntries(node, "EGROUP", &EprofiledefReader::readEGroup);
}

void EprofiledefReader::readEProfiles(const XmlNode& node) {
    readEntries(node, "EPROFILE", &EprofiledefReader::readEProfile);
}

// Only the list's own tag counts as an entry: an EPROFILE inside EGROUPS is reported as
// unrecognised.
void EprofiledefReader::readEntries(const XmlNode& node, const std::string& entryTag, EntryReader readEntry) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == entryTag) {
            handler.pushContext(name);
            (this->*readEntry)(child);
            handler.popContext();
        } else if (name == "DEBUG") {
            importer().readDebug(child);
        } else if (name != "COMMENT") {
            passUnrecognised(child);
        }
    }
}

void EprofiledefReader::readEGroup(const XmlNode& node) {
    // Groups and profiles have separate tables, so a group and a profile may share a name.
    readNamedEntry(importer(), node, modelRoots().energyGroups, duplicateGroup,
                   [](ElementInfo& group, const std::string& name, const std::u16string& value) {
                       group.setAttribute(name, value);
                   });
}

void EprofiledefReader::readEProfile(const XmlNode& node) {
    readNamedEntry(
        importer(), node, modelRoots().energyProfiles, duplicateProfile,
        [](EProfile& profile, const std::string& name, const std::u16string& value) { profile.setAttr(name, value); });
}

void EprofiledefReader::passUnrecognised(const XmlNode& child) {
    reportUnrecognisedChild(child.nameNarrow());
}
