#include "lumeno/import/Factory.h"

#include "fundel/Fundel.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/struct_list.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/Device.h"
#include "lumeno/import/FatalError.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/RecordTime.h"
#include "lumeno/import/RunModel.h"
#include "lumeno/import/RunTimeLog.h"
#include "lumeno/import/SystemSettings.h"
#include "lumeno/import/WindowStates.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/Version.h"
#include "platform/Files.h"

namespace {

constexpr int32_t fatalRuntimeMessage = 10028;
constexpr int16_t freeTextCode = -100;
constexpr int noSystemDefinition = 1;
constexpr int messageEmbHmiRequired = 108;

// Assign types that the offset numbering passes over: local values, keys and constants never
// reach the controller's exchanged memory; process data always does.
constexpr int16_t assignLocal = 0;
constexpr int16_t assignKey = 23;
constexpr int16_t assignProc = 24;
constexpr int16_t assignConst = 25;

// The jobs after which the main window's placement is kept for the next run.
constexpr uint16_t windowStateJobs =
    MODE_VISUALIZE | MODE_EXPORT_JAVA | MODE_EXPORT_XML | MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_SIMULATE;

std::unique_ptr<CompileProgress> defaultProgress() {
    const bool headless = hasMode(MODES_HEADLESS) && !isRunningMode();
    return std::make_unique<ConsoleProgress>(!headless || hasMode(MODE_NOSTATUS));
}

bool isExchanged(const Element& element) {
    const Assign* assign = element.getAssign();
    if (!assign) {
        return false;
    }
    const int16_t type = assign->getType();
    if (type == assignProc) {
        return true;
    }
    return type != assignLocal && type != assignKey && type != assignConst && assign->isCommunicated();
}

// What the struct.lst reader complains about ends up where this run reports its own errors.
void sendStructListMessage(const std::string& text, const std::string& context, int16_t number, int16_t category) {
    piErrorHSendMessage(text, context, number, category);
}

std::string missingElementText(const std::string& path) {
    return "'struct.lst' and 'modul.xml' do not match. Cannot find element '" + path + "' in modul.xml";
}

} // namespace

Factory::Factory(std::unique_ptr<CompileProgress> progress)
    : progress_(progress ? std::move(progress) : defaultProgress()) {
    setActDBTime("", "");
    systemTitle().clear();

    readWindowStates(systemSettings());

    if (hasMode(MODE_EXPORT_CTR)) {
        progress_->open(std::string("Design Compilation (Version ") + compilerVersion + ")");
        progressOpen_ = true;
    }
}

Factory::~Factory() {
    if (progressOpen_) {
        progress_->close();
        progressOpen_ = false;
    }

    if (LanguageTexts* texts = languageTexts(); texts && hasMode(MODE_EXPORT_CTR)) {
        // The picture definitions add their unused controller bitmaps once they are read.
        texts->writeUnusedList([](std::u16string&) {}); // a failure is logged where it happens
    }

    if (hasMode(windowStateJobs)) {
        // The placement is worth keeping only once the run-time system object has existed, which
        // the module tree build creates.
        constexpr bool systemExists = false;
        if (writeWindowStates(systemSettings(), systemExists) == WindowStateWrite::Failed) {
            reportFatalError(-31, "Windowstates.txt", " ", false);
        }
        if (systemSettings().deleteWindowStates != 0) {
            deleteWindowStateFiles();
        }
    }

    releaseRunModel();

    printLaufzeit("Programmende");
}

int Factory::import(const char* /*modelFileName*/) {
    printLaufzeit("starte import");
    if (hasMode(MODE_IMPORT_XML)) {
        progress_->setProcessStep("xml-Import ...");
        if (const std::optional<std::string> failure = importModelXml()) {
            // Nothing of a model file that did not parse is used: the run ends with the reason.
            reportFatalError(freeTextCode, *failure, " ", false);
            return noSystemDefinition;
        }
        // Selection texts follow the visualisation language.
        if (languageSettings() && deviceList()) {
            deviceList()->setLanguage(languageSettings()->getVisLanguage());
        }
    }
    systemSettings().readRates();
    printLaufzeit("import durchgelaufen");

    if (!modelHasEmbeddedDisplay() && systemSettings().embHmiRequired != 0) {
        errHandler().sendMessage("EMB_HMI", systemSettings().settingsContext, messageEmbHmiRequired);
    }

    printLaufzeit("test multiple Elementnames");
    // The duplicate-element-name check over the module definitions, and the clearing of the
    // sub-module names it registers, run here once the definitions exist.

    progress_->setProcessStep("Create System ...");
    return CreateSystem(systemTitle());
}

int Factory::CreateSystem(const std::u16string& /*title*/) {
    // The module tree is built from the module definition "System". No module definitions are
    // read yet, so there is none, and the run says so rather than pretend a tree.
    return noSystemDefinition;
}

int Factory::assignStructOffsets(Modul* modul) {
    if (!modul) {
        return 0;
    }
    if (isRunningMode()) {
        readStructOffsets(modul);
    } else {
        numberStructOffsets(modul);
    }
    return 0;
}

void Factory::numberStructOffsets(Modul* modul) {
    for (Element* element = modul->getFirstElement(); element; element = element->getNext()) {
        if (!isExchanged(*element)) {
            continue;
        }
        element->setImageOffset(totalSize);
        element->setElementId(nextElementIndex);
        totalSize += element->getByteSize();
        elementIndices.push_back(nextElementIndex);
        ++nextElementIndex;
    }
    for (Modul* child = modul->getFirstChild(); child; child = child->getNext()) {
        numberStructOffsets(child);
    }
}

void Factory::readStructOffsets(Modul* modul) {
    if (struct_list::locate("struct.lst").empty()) {
        // Without the list no element can be exchanged; one message says why, rather than one
        // per element or none the operator sees.
        showRuntimeMessageText(fatalRuntimeMessage,
                               "Konnte struct.lst nicht finden: " + struct_list::runFolder() + "/struct.lst");
        return;
    }
    const struct_list list("struct.lst", nullptr, sendStructListMessage);
    for (const struct_entry& entry : list.entries()) {
        Element* element = modul->findElementRef(entry.path);
        if (!element) {
            element = modul->findElementInTree(entry.path);
        }
        if (element) {
            element->setImageOffset(totalSize);
            element->setElementId(entry.id);
        } else if (entry.path.find(".Activity_") == std::string::npos) {
            showRuntimeMessageText(fatalRuntimeMessage, missingElementText(entry.path));
        }
        // Every entry keeps its bytes, so that the elements after a missing one stay in place.
        totalSize += entry.size;
    }
}

bool Factory::modelHasEmbeddedDisplay() const {
    return !embDisplayList().empty();
}

void Factory::deleteWindowStateFiles() const {
    for (const char* name : {"Windowstates.txt", "Windowstates.ascii"}) {
        const std::filesystem::path path = FDresolveFile(name, false);
        if (path.empty()) {
            continue;
        }
        if (!platform::removeFileEvenIfReadOnly(path)) {
            FDaddToLogFile(std::string(name) + " kann nicht gel\xF6scht werden\r\n");
        }
    }
}
