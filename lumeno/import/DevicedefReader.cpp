/*
 * Turns the type elements of the section into data-type templates by handing every XML attribute,
 * by name, to a newly made template. The error handler's context path is shared state: a template
 * stores it when made, so element name and DID must be pushed before that and popped afterwards.
 * Selection types take a second pass for their entries, while the other types are finished after
 * their attributes.
 */
#include "lumeno/import/DevicedefReader.h"

#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"

#include <limits>

namespace {

// Makes the template, gives it the place it is read at, and hands it the element's attributes.
// Its DID is on top of the context.
template <typename Kind, typename Apply> void readTemplate(const XmlNode& node, Kind* (*make)(), Apply apply) {
    Kind* device = make();
    // The path is stored before the first attribute is applied, so the template already has its
    // place while values are being set.
    device->setContext(errHandler().getContextPath());
    for (const XmlAttribute& attribute : node.attributes()) {
        apply(*device, attribute);
    }
}

} // namespace

void DevicedefReader::readDeviceDefs(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "EBIN") {
            handler.pushContext(name);
            // The DID is pushed here and not in readEBin because the entries are read under it
            // too; hence the two pops, which run even when no template came back.
            pushDid(child);
            if (DBin* dbin = readEBin(child)) {
                readEbEntries(child, *dbin);
            }
            handler.popContext();
            handler.popContext();
        } else if (name == "ENUM" || name == "ESTR" || name == "ETIM" || name == "EDAT") {
            handler.pushContext(name);
            if (name == "ENUM") {
                readENum(child);
            } else if (name == "ESTR") {
                readEStr(child);
            } else if (name == "ETIM") {
                readETim(child);
            } else {
                readEDat(child);
            }
            handler.popContext();
        } else if (name == "DEBUG") {
            importer().readDebug(child);
        } else if (name != "COMMENT") {
            reportUnrecognisedChild(name);
        }
    }
}

DBin* DevicedefReader::readEBin(const XmlNode& node) {
    DBin* dbin = newDBin();
    // The entries are counted first: "NumSel" is checked against them when it is applied.
    dbin->setExpectedEntryCount(countEbEntries(node));
    dbin->setContext(errHandler().getContextPath());
    for (const XmlAttribute& attribute : node.attributes()) {
        dbin->setAttr(attribute.nameNarrow(), platform::utf16ToWindows1252(attribute.value));
    }
    return dbin;
}

void DevicedefReader::readEbEntries(const XmlNode& node, DBin& dbin) {
    // Only EB_ENTRY elements advance the number: EB_ENTRY, COMMENT, EB_ENTRY gives 0 and 1, and
    // the COMMENT is reported here, though one level up it is skipped silently.
    int32_t n = 0;
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "EB_ENTRY") {
            // Entries beyond what an entry number holds are refused like any entry too many.
            readEbEntry(dbin, child, static_cast<int16_t>(std::min<int32_t>(n, std::numeric_limits<int16_t>::max())));
            // Counted in 32 bits so that it does not wrap to a negative number: the 40000th entry
            // (n = 39999) is passed as 32767.
            ++n;
        } else {
            reportUnrecognisedChild(name);
        }
    }
}

void DevicedefReader::readEbEntry(DBin& dbin, const XmlNode& node, int16_t n) {
    // An entry without attributes makes no call here, yet it still uses up its number in
    // readEbEntries.
    for (const XmlAttribute& attribute : node.attributes()) {
        dbin.setEntryAttr(attribute.nameNarrow(), attribute.value, n);
    }
}

void DevicedefReader::readENum(const XmlNode& node) {
    pushDid(node);
    // ENUM and ESTR values are passed on as UTF-16, while ETIM and EDAT below pass them narrowed.
    readTemplate<DNum>(node, &newDNum, [](DNum& d, const XmlAttribute& a) { d.setAttr(a.nameNarrow(), a.value); });
    errHandler().popContext();
}

void DevicedefReader::readEStr(const XmlNode& node) {
    pushDid(node);
    readTemplate<DStr>(node, &newDStr, [](DStr& d, const XmlAttribute& a) { d.setAttr(a.nameNarrow(), a.value); });
    errHandler().popContext();
}

void DevicedefReader::readETim(const XmlNode& node) {
    pushDid(node);
    readTemplate<DTim>(node, &newDTim,
                       [](DTim& d, const XmlAttribute& a) { d.setAttr(a.nameNarrow(), a.valueNarrow()); });
    errHandler().popContext();
}

void DevicedefReader::readEDat(const XmlNode& node) {
    pushDid(node);
    readTemplate<DDat>(node, &newDDat,
                       [](DDat& d, const XmlAttribute& a) { d.setAttr(a.nameNarrow(), a.valueNarrow()); });
    errHandler().popContext();
}

int32_t countEbEntries(const XmlNode& node) {
    // Uses the same name test on direct children as readEbEntries, so the expected count matches
    // the entries numbered there.
    int32_t count = 0;
    for (const XmlNode& child : node.children()) {
        if (child.nameNarrow() == "EB_ENTRY") {
            ++count;
        }
    }
    return count;
}
