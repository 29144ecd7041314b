#include "lumeno/import/ImportXml.h"

#include "fundel/Fundel.h"
#include "lumeno/elements/Device.h"
#include "lumeno/import/DevicedefReader.h"
#include "lumeno/import/EprofiledefReader.h"
#include "lumeno/import/ItableReader.h"
#include "lumeno/import/ModelCipher.h"
#include "lumeno/import/ModuldefReader.h"
#include "lumeno/import/PictdefReader.h"
#include "lumeno/import/RequirementdefReader.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/import/SettingLists.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/import/SystemdefReader.h"
#include "lumeno/import/TextdefReader.h"
#include "lumeno/import/VisualdefReader.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Codec.h"
#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <memory>
#include <unordered_map>

namespace {

// The text of the model file for the parser, or what the file holds instead.
struct ModelText {
    std::string text;
    std::string problem; // after the file's name; empty when `text` is the model
};

// Plain model files are parsed up to their first zero byte.
std::string cutAtZeroByte(std::string text) {
    text.resize(std::min(text.find('\0'), text.size()));
    return text;
}

// Takes the file's bytes over and hands back the one buffer that the parser reads: the same one
// for a plain file, the deciphered one for an enciphered file.
ModelText modelTextOf(std::string bytes) {
    if (bytes.empty()) {
        return {{}, "is empty"};
    }
    // A file saved without its content is no enciphered model either: said as what it is.
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
        return {{}, "holds no model, only white space"};
    }
    if (isPlainModelText(bytes)) {
        return {cutAtZeroByte(std::move(bytes)), {}};
    }
    const std::optional<XmlTextForm> form = xmlTextForm(bytes);
    if (form && form->marked && form->encoding == "UTF-8") {
        return {cutAtZeroByte(std::move(bytes)), {}};
    }
    if (form && form->marked && form->encoding.starts_with("UTF-16")) {
        return {std::move(bytes), {}};
    }
    std::optional<std::string> deciphered = decipherModelText(bytes);
    bytes = std::string();
    // Deciphering under the wrong key gives noise, not a model.
    if (deciphered && isPlainModelText(*deciphered)) {
        return {std::move(*deciphered), {}};
    }
    if (form && form->encoding.starts_with("UTF-32")) {
        return {{}, "holds " + form->encoding + " text; save it as UTF-8, or as UTF-16 with a byte-order mark"};
    }
    if (form) {
        return {{}, "holds " + form->encoding + " text without a byte-order mark; save it with one, or as UTF-8"};
    }
    return {{}, "cannot be deciphered"};
}

struct SectionTag {
    const char* tag;
    // Null for the sections whose readers are not there yet: they are recognised and passed over.
    SectionReaderMaker makeReader;
};

struct Pass {
    const char* label;
    std::vector<SectionTag> sections;
};

const std::vector<Pass>& passes() {
    static const std::vector<Pass> table{
        {"systemdef section importieren", {{"SYSTEMDEF", &makeSectionReader<SystemdefReader>}}},
        {"eprofile sections importieren",
         {{"EPROFILEDEF", &makeSectionReader<EprofiledefReader>},
          {"EGROUPS", &makeSectionReader<EprofiledefReader>},
          {"EPROFILES", &makeSectionReader<EprofiledefReader>}}},
        {"textdef sections importieren", {{"TEXTDEF", &makeSectionReader<TextdefReader>}}},
        {"typedef sections importieren", {{"DEVICEDEF", &makeSectionReader<DevicedefReader>}}},
        {"pictdef sections importieren", {{"PICTDEF", &makeSectionReader<PictdefReader>}}},
        {"visualdef sections importieren", {{"VISUALDEF", &makeSectionReader<VisualdefReader>}}},
        {"itable sections importieren", {{"ITABLE", &makeSectionReader<ItableReader>}}},
        {"moduldef sections importieren", {{"MODULDEF", &makeSectionReader<ModuldefReader>}}},
        {"Requirementdef sections importieren", {{"REQUIREMENTDEF", &makeSectionReader<RequirementdefReader>}}},
    };
    return table;
}

constexpr int textDefPass = 3;
constexpr int missingModule = 1;
constexpr int deviceDefPass = 4;

} // namespace

// --- Importer ------------------------------------------------------------------------------------

ImportXml::ImportXml() : stateMachineTemplate_(std::make_unique<MakeConstTxt>("statmach.txt")) {}

ImportXml::~ImportXml() = default;

int ImportXml::setAttribute(std::string, std::string) {
    return 0;
}

std::string ImportXml::getAttribute(std::string) {
    return {};
}

int ImportXml::readFile(const char* fileName) {
    failure_.reset();
    XmlParser& parser = modelParser();

    errHandler().send(ErrHandler::Severity::Log, "aktuelles Verzeichnis: ");
    errHandler().send(ErrHandler::Severity::Log, FDgetenvW());
    errHandler().send(ErrHandler::Severity::Log, "\r\n");

    const std::filesystem::path path = FDresolveFile(fileName, false);
    if (path.empty()) {
        errHandler().send(ErrHandler::Severity::Log, "Datei \"" + std::string(fileName) + "\" nicht gefunden!\r\n");
        return -1;
    }
    // A model without a DEBUG entry names no source of its own: its places name the model file.
    errHandler().setModelFileName(platform::utf8ToWindows1252(path.filename().string()));
    platform::FileContent file = platform::readWholeFile(path);
    errHandler().send(ErrHandler::Severity::Log, "xml-File: " + FDgetenv() + "\\" + fileName + "\r\n");

    // A file that does not parse leaves nothing behind: no section of it is walked, and the
    // caller ends the import with the message.
    const auto fail = [this](const std::string& message) {
        failure_ = "An error occured during xml parsing: " + message;
        errHandler().send(ErrHandler::Severity::Log, *failure_ + "\r\n");
        return -2;
    };
    try {
        if (!file.error.empty()) {
            return fail("cannot read file \"" + std::string(fileName) + "\": " + file.error);
        }
        XmlParser::Result parsed;
        {
            // The text goes as soon as the document is built: the walk reads only the document.
            const ModelText model = modelTextOf(std::move(file.bytes));
            if (!model.problem.empty()) {
                return fail("file \"" + std::string(fileName) + "\" " + model.problem);
            }
            parsed = parser.parse(model.text, fileName);
        }
        if (parsed.fatalError) {
            return fail(parsed.fatalError->describe());
        }
        if (!parsed.root) {
            return fail("file \"" + std::string(fileName) + "\" holds no root element");
        }
        importSections(parsed.root);
        // Nothing keeps a handle on the document past the walk: its memory is free for the steps
        // after it and for the module tree.
        parser.releaseDocuments();
        // The steps that complete state machines, activities and module definitions come in here
        // with the readers of those sections.
        if (ModulDef* definitions = modulDefList()) {
            definitions->checkStateMachines();
            definitions->translateStateMachines();
            definitions->checkActivities();
            definitions->generateActivityFunctions();
        }
        resolveEnergyProfiles();
        checkSystemBases();
        pruneDefinitions();
        mergeDefinitions();
        checkModel();
        if (ModulDef* definitions = modulDefList()) {
            definitions->generateSequenceDiagrams();
        }
        countInstances();
        printLaufzeit("statemachines importieren");
    } catch (...) {
        // The XML library's own out-of-memory exception is no std::exception; it must end the
        // import with a message like any other, not the program.
        errHandler().send(ErrHandler::Severity::Log, errHandler().getContextPath());
        failure_ = "A general error occured during xml parsing";
        errHandler().send(ErrHandler::Severity::Log, *failure_ + "\r\n");
        return -2;
    }
    return 0;
}

// --- Walk ----------------------------------------------------------------------------------------

void ImportXml::importSections(const XmlNode& root) {
    for (const XmlAttributeView& attribute : root.attributeViews()) {
        applySystemDef(systemSettings(), attribute.nameNarrow(), attribute.valueNarrow());
    }
    const std::vector<XmlNode> children = root.children();
    int passNumber = 0;
    for (const Pass& pass : passes()) {
        ++passNumber;
        printLaufzeit(pass.label);
        for (const XmlNode& child : children) {
            const std::string name = child.nameNarrow();
            if (passNumber == textDefPass && name == "DEBUG") {
                sourceFileName = getDomAttr(child, "File");
                continue;
            }
            for (const SectionTag& section : pass.sections) {
                if (name != section.tag) {
                    continue;
                }
                sectionVisits_.push_back({passNumber, name, section.makeReader != nullptr});
                errHandler().pushContext(name);
                if (name == "MODULDEF") {
                    modulDefPlace_ = errHandler().getContextPath();
                }
                if (section.makeReader) {
                    section.makeReader(*this)->read(child);
                }
                errHandler().popContext();
            }
        }
        // The templates are checked before any definition refers to them.
        if (passNumber == deviceDefPass && deviceList()) {
            deviceList()->check();
            deviceList()->checkForcedType();
        }
    }
}

void ImportXml::resolveEnergyProfiles() {
    for (auto& [name, profile] : modelRoots().energyProfiles) {
        profile.resolveEGroup();
    }
    if (ModulDef* definitions = modulDefList()) {
        definitions->createEnergyElements();
    }
}

ModulDef* ImportXml::systemDefinition() const {
    return findModulDef("System");
}

void ImportXml::checkSystemBases() {
    if (ModulDef* system = systemDefinition()) {
        system->checkBaseCycle();
    }
}

void ImportXml::pruneDefinitions() {
    std::unique_ptr<ModulDef>& head = modelRoots().definitionList;
    if (!head) {
        return;
    }
    ModulDef* system = systemDefinition();
    if (!system) {
        // Every step that starts from the root definition is left out; the tree cannot be built.
        errHandler().sendMessage("System", modulDefPlace_, missingModule);
        missingSystemReported_ = true;
        return;
    }
    system->markUsed();
    // Each definition is unlinked before it goes, so that it takes no other with it.
    while (head && !head->isUsed()) {
        const std::unique_ptr<ModulDef> unused = std::move(head);
        head = unused->takeNext();
    }
    for (ModulDef* kept = head.get(); kept;) {
        ModulDef* next = kept->getNext();
        if (next && !next->isUsed()) {
            const std::unique_ptr<ModulDef> unused = kept->takeNext();
            kept->setNext(unused->takeNext());
        } else {
            kept = next;
        }
    }
}

void ImportXml::mergeDefinitions() {
    ModulDef* head = modulDefList();
    if (!head) {
        return;
    }
    head->resolveBaseModules();
    // A derivation that cannot be merged has ended the run.
    if (!head->mergeAllBases()) {
        return;
    }
    head->bindSubModulDefinitions();
    std::unordered_map<std::string, int> sameName;
    for (const ModulDef* d = head; d; d = d->getNext()) {
        ++sameName[d->getName()];
    }
    for (const ModulDef* d = head; d; d = d->getNext()) {
        if (sameName[d->getName()] > 1) {
            errHandler().sendMessage("multiple name of modulDef(" + d->getName() + ")", d->getContext(),
                                     ErrHandler::freeText);
        }
    }
}

void ImportXml::checkModel() {
    if (ModulDef* definitions = modulDefList()) {
        definitions->checkAll();
    }
    if (ModulDef* system = systemDefinition()) {
        system->propagateSingleInstance(1, 0);
    }
    if (VisPict* pictures = visPictures().head()) {
        pictures->check();
    }
    if (VisDef* definitions = visDefList().head()) {
        definitions->checkAll();
    }
    systemSettings().checkGraphRates();
}

void ImportXml::countInstances() {
    if (ModulDef* system = systemDefinition()) {
        system->addInstanceCount(1);
    }
}

// --- Reader conventions ----------------------------------------------------------------------------

int ImportXml::readDebug(const XmlNode& node) {
    if (node.isText()) {
        setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    for (const XmlAttribute& attribute : node.attributes()) {
        if (attribute.name == u"File") {
            setSourceFile(attribute.valueNarrow());
        }
    }
    return 0;
}

void ImportXml::setSourceFile(std::string name) {
    // The error handler keeps a copy: its messages may outlive the list.
    errHandler().setSourceName(findOrAddSourceName(modelImport().sourceNames, std::move(name)).getName());
}

void ImportXml::reportUnrecognisedTag(std::string tag) {
    if (tag.empty() || tag == "#text" || tag == "COMMENT") {
        return;
    }
    errHandler().send(ErrHandler::Severity::Log, "Unbekanntes Xml-Tag: " + tag + "\r\n");
    if (systemSettings().warningLevel >= 4) {
        errHandler().send(ErrHandler::Severity::Warning, "unknown Xml-Tag: " + tag);
    }
}

// --- Entry ---------------------------------------------------------------------------------------

std::optional<std::string> importModelXml() {
    ModelImport& import = modelImport();
    import.importer = std::make_unique<ImportXml>();
    import.importer->readFile("modul.xml");
    return import.importer->failure();
}

void closeModelXml() {
    ModelImport& import = modelImport();
    import.importer.reset();
    import.parser.reset();
}

ImportXml* modelImporter() {
    return modelImport().importer.get();
}

XmlParser& modelParser() {
    ModelImport& import = modelImport();
    if (!import.parser) {
        import.parser = std::make_unique<XmlParser>();
    }
    return *import.parser;
}

// --- DOM access ----------------------------------------------------------------------------------

std::u16string domStringToWide(const XmlNode& textNode) {
    return textNode.text();
}

std::string getDomAttr(const XmlNode& node, const std::string& name) {
    if (node.isText()) {
        return {};
    }
    return node.attributeNarrow(name);
}

XmlNode getChildByName(const XmlNode& parent, const std::string& name, short index) {
    return parent.childByName(name, index);
}

void strToUpper(std::string& text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
}

ModelImport& modelImport() {
    return RunBinding<ModelImport>::current();
}
