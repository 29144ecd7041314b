#include "common/values/CCommInterface.h"

#include "common/values/ElementAddress.h"
#include "common/values/ElementCodes.h"
#include "common/values/TextWriting.h"
#include "fundel/Fundel.h"
#include "interfaces/gid_vec.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace {

constexpr int32_t imageSize = 65536;

enum Kind : int32_t {
    kindSim = 2,
    kindPar = 4,
    kindDi = 6,
    kindDo = 7,
    kindAi = 8,
    kindAo = 9,
    kindCnt = 10,
    kindMsg = 14,
    kindFlag = 17,
    kindTi = 18,
    kindProcess = 19,
    kindSystem = 21,
};

// The image that holds an element of the kind, as every connection kind reads the class; none for
// a kind that is not exchanged through the value table.
std::optional<int16_t> areaClassOf(int32_t kind) {
    switch (kind) {
    case kindDi:
    case kindDo:
    case kindAi:
    case kindAo:
    case kindCnt:
    case kindTi:
        return 0;
    case kindFlag:
        return 1;
    case kindPar:
        return 2;
    case kindProcess:
        return 3;
    case kindSystem:
        return 4;
    case kindSim:
        return 5;
    default:
        return std::nullopt;
    }
}

// Version block and project versions: DEVICE_ID, VERS_SOFT, VERS_KALI, VERS_SYSTEM, VERS_PARAM and
// VERS_PROC at 1 to 6, each with the message that tells a difference in it.
constexpr std::size_t deviceIdIndex = 1;
constexpr std::size_t softwareVersionIndex = 2;
constexpr std::size_t lastVersionIndex = 6;
// The message for each version entry, from the device id to the last, that differs from the project's.
constexpr std::array<int32_t, lastVersionIndex - deviceIdIndex + 1> versionMessages{10045, 10046, 10047,
                                                                                   10048, 10049, 10050};

// "struct_%d_%d.lst" and "modul_%d_%d.xml" filled with the software version first.
std::string versionFileName(std::string_view stem, int16_t softwareVersion, int16_t deviceId,
                            std::string_view extension) {
    return std::string(stem) + "_" + std::to_string(softwareVersion) + "_" + std::to_string(deviceId) +
           std::string(extension);
}

} // namespace

int32_t truncateToInt32(double value) {
    if (!std::isfinite(value) || value <= static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 ||
        value >= static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

int32_t elementAddressOffset(std::string_view address) {
    const std::optional<ImagePlace> place = parseImagePlace(address);
    return place ? place->offset : -1;
}

bool CCommInterface::CCommMC::onMessage(int32_t* id, int32_t value) {
    CConnection* connection = owner_.connection();
    if (!connection || !id) {
        return false;
    }
    const comm_element* element = owner_.findMessage(*id);
    return element && connection->sendMessageValue(*element, value);
}

CCommInterface::CCommInterface(CConnection* connection, ExchangeEngine* engine, CommInterfaceOptions options)
    : options_(std::move(options)), engine_(engine), connection_(connection),
      messageChannel_(std::make_unique<CCommMC>(*this)) {
    buildTables();
    if (engine_) {
        engine_->addMessageChannel(messageChannel_.get());
    }
    chooseBurstChannel();
    takePlugInValues();
}

CCommInterface::~CCommInterface() {
    // The worker uses the interface and its connection: it ends before they go.
    abortDownload_.store(true);
    waitForProtocolDownload();
    if (engine_) {
        engine_->removeMessageChannel(messageChannel_.get());
    }
}

void CCommInterface::buildTables() {
    const struct_list list("struct.lst", nullptr, options_.sink);
    for (const struct_entry& entry : list.entries()) {
        comm_element element;
        element.size = entry.size;
        element.address = entry.address;
        element.typeIndex = entry.type;
        element.kindIndex = entry.kind;
        const int32_t offset = elementAddressOffset(entry.address);
        // An offset beyond the images would have the connections read and write outside them.
        if (offset >= 0 && offset + entry.size > imageSize) {
            reportStructListProblem(options_.sink, "struct.lst: Element " + std::to_string(entry.id) + " (" +
                                                       entry.path + ") liegt mit Adresse " + entry.address +
                                                       " und Gr\xF6\xDF"
                                                       "e " +
                                                       std::to_string(entry.size) +
                                                       " au\xDF"
                                                       "erhalb des Speicherabbilds, es wird \xFC"
                                                       "bergangen");
            continue;
        }
        structEntries_.push_back(entry);
        if (entry.kind == kindMsg) {
            messages_[entry.id] = element;
            continue;
        }
        const std::optional<int16_t> areaClass = areaClassOf(entry.kind);
        if (!areaClass) {
            continue;
        }
        element.areaClass = *areaClass;
        element.forcedType =
            options_.plugIn ? elementcode::forcedTypeOf(options_.plugIn->getElemForcedTyp(entry.path)) : int16_t{-1};
        if (*areaClass == 0 || *areaClass == 1 || *areaClass == 3) {
            burstIds_.push_back(entry.id);
            recordedList_.push_back(element);
            recordedIds_.push_back(entry.id);
            recordedPaths_.push_back(entry.path);
        }
        if (*areaClass == 0) {
            ioList_.push_back(element);
            ioIds_.push_back(entry.id);
        }
        if (entry.kind == kindAi) {
            analogList_.push_back(element);
            analogIds_.push_back(entry.id);
            analogPaths_.push_back(entry.path);
        }
        values_[entry.id] = element;
    }
}

void CCommInterface::chooseBurstChannel() {
    if (!engine_) {
        return;
    }
    burst_write_channel* channel = engine_->getBurstWriteChannel();
    if (!channel) {
        gid_vec ids;
        for (const int32_t id : burstIds_) {
            ids.add(id);
        }
        channel = engine_->createBurstWriteChannel(ids);
    }
    const bool burstConfigured = options_.plugIn && options_.plugIn->hasBurstConfig();
    const bool visualisesController = options_.application && options_.application->startMode() == 1;
    if (!burstConfigured || visualisesController) {
        burstChannel_ = channel;
    } else {
        preparedBurstChannel_ = channel;
    }
}

namespace {

// An element whose address names no place in an image cannot be reached.
const comm_element* reachable(const std::map<int32_t, comm_element>& table, int32_t id) {
    const auto it = table.find(id);
    return it == table.end() || elementAddressOffset(it->second.address) < 0 ? nullptr : &it->second;
}

} // namespace

const comm_element* CCommInterface::findValue(int32_t id) const {
    return reachable(values_, id);
}

const comm_element* CCommInterface::findMessage(int32_t id) const {
    return reachable(messages_, id);
}

void CCommInterface::setName(std::string name) {
    name_ = std::move(name);
}

template <typename Access> int32_t CCommInterface::onElement(int32_t id, Access access) {
    if (!connection_) {
        return 0;
    }
    const comm_element* element = findValue(id);
    return element ? access(*element) : -1;
}

int32_t CCommInterface::writeString(int32_t id, const char* text) {
    return onElement(id,
                     [&](const comm_element& element) { return connection_->writeString(element, text ? text : ""); });
}

int32_t CCommInterface::writeText(int32_t id, std::string_view bytes) {
    return onElement(id, [&](const comm_element& element) {
        if (auto* writing = dynamic_cast<TextWriting*>(connection_)) {
            return writing->writeText(element, bytes);
        }
        return connection_->writeString(element, std::string(bytes.substr(0, bytes.find('\0'))).c_str());
    });
}

int32_t CCommInterface::writeShort(int32_t id, int16_t value) {
    return onElement(id, [&](const comm_element& element) { return connection_->writeValue(element, value, name_); });
}

int32_t CCommInterface::writeLong(int32_t id, int32_t value) {
    return onElement(id, [&](const comm_element& element) { return connection_->writeValue(element, value, name_); });
}

int32_t CCommInterface::writeDouble(int32_t id, double value) {
    return onElement(id, [&](const comm_element& element) {
        // Held to what the element's bytes hold, on every connection: a value beyond it would
        // reach the controller wrapped into another one.
        const ElementAddress address = parseElementAddress(element);
        const ValueLayout layout = elementValueLayout(element, address);
        if (!address.bit && storedBounds(layout) && !encodeElementValue(layout, value)) {
            return valueOutsideType;
        }
        if (element.kindIndex == kindPar || element.kindIndex == kindSystem) {
            parameterWritePending_ = true;
            pendingSince_ = platform::clock().tickCount();
        }
        // During playback the controller keeps its value; the operator must learn that the write
        // did not happen.
        if (!options_.application || options_.application->recordPanelMode() != 1) {
            return notWrittenInPlayback;
        }
        return connection_->writeValue(element, value, name_);
    });
}

int32_t CCommInterface::readString(int32_t id, std::vector<char>& text) {
    const comm_element* element = findValue(id);
    if (!element) {
        text.clear();
        return -1;
    }
    // One byte more than the element holds: a text that fills the element still ends.
    const int32_t size = std::max<int32_t>(element->size, 0);
    text.assign(static_cast<std::size_t>(size) + 1, '\0');
    if (connection_) {
        connection_->readString(*element, text.data(), size);
    }
    return 0;
}

int32_t CCommInterface::readDouble(int32_t id, double& value) {
    if (!connection_) {
        value = 0.0;
    }
    return onElement(id, [&](const comm_element& element) {
        connection_->readValue(element, value);
        return 0;
    });
}

double CCommInterface::readPlain(const comm_element& element) {
    double value = 0.0;
    connection_->readValue(element, value);
    return value;
}

int32_t CCommInterface::readShort(int32_t id, int16_t& value) {
    if (!connection_) {
        value = 0;
    }
    return onElement(id, [&](const comm_element& element) {
        const double read = readPlain(element);
        if (read == connectionNoValue) {
            // Cut to 16 bits, the long marker would be 0: a value the controller never sent.
            const NoValueMarkers markers = plugInMarkers();
            value = element.typeIndex == typeUShort ? static_cast<int16_t>(markers.ushortMarker) : markers.shortMarker;
        } else {
            value = static_cast<int16_t>(truncateToInt32(read));
        }
        return 0;
    });
}

int32_t CCommInterface::readLong(int32_t id, int32_t& value) {
    if (!connection_) {
        value = 0;
    }
    return onElement(id, [&](const comm_element& element) {
        const double read = readPlain(element);
        const bool isUnsigned = element.typeIndex == typeULong;
        if (read == connectionNoValue) {
            const NoValueMarkers markers = plugInMarkers();
            value = isUnsigned ? static_cast<int32_t>(markers.ulongMarker) : markers.longMarker;
        } else if (isUnsigned && read >= 0.0 && read < 4294967296.0) {
            // From 2^31 on a signed cut would make the value the long marker.
            value = static_cast<int32_t>(static_cast<uint32_t>(read));
        } else {
            value = truncateToInt32(read);
        }
        return 0;
    });
}

double CCommInterface::getValue(int32_t id) {
    if (!connection_) {
        return 0.0;
    }
    const comm_element* element = findValue(id);
    return element ? readPlain(*element) : -1.0;
}

int16_t* CCommInterface::getParameterBuffer() {
    return connection_ ? reinterpret_cast<int16_t*>(connection_->memoryImage(CConnection::parameterArea)) : nullptr;
}

uint8_t* CCommInterface::getSystemBuffer() {
    return connection_ ? connection_->memoryImage(CConnection::systemArea) : nullptr;
}

uint8_t* CCommInterface::getStatusBuffer() {
    return connection_ ? connection_->memoryImage(CConnection::statusArea) : nullptr;
}

bool CCommInterface::updateOnlineStatus() {
    if (!connection_) {
        return false;
    }
    const bool online = connection_->getOnlineState() != 0;
    if (options_.plugIn) {
        options_.plugIn->setOnlineStatus(online ? 1 : 0);
    }
    return online;
}

void CCommInterface::onTimer() {
    if (!connection_) {
        return;
    }
    const int32_t state = connection_->getOnlineState();
    // The simulation answers 2 from its start on: its parameters are taken at the first call, as
    // a controller's are when it first answers.
    if (state != 0 && lastOnlineState_ <= 0) {
        connection_->readParameters();
        checkVersionDynamics();
    }
    lastOnlineState_ = static_cast<int16_t>(state);
}

void CCommInterface::flushPendingParameterWrite() {
    if (!parameterWritePending_ || !connection_) {
        return;
    }
    const int32_t seconds = options_.plugIn ? options_.plugIn->getParameterUpdateTime() : 0;
    const uint32_t elapsed = platform::clock().tickCount() - pendingSince_;
    if (static_cast<int64_t>(elapsed) > static_cast<int64_t>(seconds) * 1000) {
        parameterWritePending_ = false;
        connection_->readParameters();
    }
}

int32_t CCommInterface::readParametersFromCtr() {
    return connection_ ? connection_->readParameters() : 0;
}

int32_t CCommInterface::writeParametersToCtr() {
    if (!connection_) {
        return 0;
    }
    // A set begins with its length, device id and version. An image without one was never fetched
    // or loaded: sent, it would go out as no piece at all and pass for a set the controller took.
    constexpr int16_t headLength = 6;
    const auto raw = platform::loadLittleEndian<int16_t>(connection_->memoryImage(CConnection::parameterArea));
    const int16_t length = connection_->memoryFormat == 1 ? swapShort(raw) : raw;
    if (length < headLength) {
        return nothingToSend;
    }
    return connection_->sendParameters();
}

void CCommInterface::setRecordingModified(bool modified) {
    if (engine_) {
        engine_->setRecordingModified(modified);
    }
}

bool CCommInterface::isRecordingModified() const {
    return engine_ && engine_->isRecordingModified();
}

void CCommInterface::takePlugInValues() {
    if (!options_.protocolPlugIn) {
        return;
    }
    recordPeriodMs_.store(options_.protocolPlugIn->graficTime());
    const NoValueMarkers markers = options_.protocolPlugIn->noValueMarkers();
    std::lock_guard hold(plugInValuesMutex_);
    plugInMarkers_ = markers;
}

NoValueMarkers CCommInterface::plugInMarkers() const {
    std::lock_guard hold(plugInValuesMutex_);
    return plugInMarkers_;
}

void CCommInterface::activateBurstChannel() {
    if (!burstChannel_) {
        burstChannel_ = preparedBurstChannel_;
    }
}

void CCommInterface::checkVersionDynamics() {
    int16_t* block = connection_ ? connection_->getVersionBlock() : nullptr;
    if (!block || block[0] != 1) {
        return;
    }
    std::array<int16_t, 20> project{};
    if (options_.plugIn) {
        options_.plugIn->getProjectVersions(project);
    }
    std::array<int16_t, 20> controller{};
    std::copy(block, block + 10, controller.begin());
    // The same block is not checked again.
    block[0] = 0;

    const auto difference = std::mismatch(project.begin(), project.end(), controller.begin());
    if (difference.first == project.end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(difference.first - project.begin());
    if (index == deviceIdIndex || index == softwareVersionIndex) {
        const int16_t softwareVersion = controller[softwareVersionIndex];
        const int16_t deviceId = controller[deviceIdIndex];
        if (switchToVersionFiles(options_, versionFileName("struct", softwareVersion, deviceId, ".lst"),
                                 versionFileName("modul", softwareVersion, deviceId, ".xml"))) {
            return;
        }
    }
    if (connection_->getOnlineState() == 0 || !options_.application) {
        return;
    }
    for (std::size_t i = deviceIdIndex; i <= lastVersionIndex; ++i) {
        if (project[i] != controller[i]) {
            options_.application->raiseMessage(versionMessages[i - deviceIdIndex]);
        }
    }
}

namespace {

std::string shownPath(const std::filesystem::path& path) {
    return platform::utf8ToWindows1252(path.string());
}

// The file of that name in the folder, also when its letter case differs; none when there is no
// such file.
std::optional<std::filesystem::path> fileIn(const std::filesystem::path& folder, const std::string& name) {
    const platform::ResolvedPath resolved = platform::resolveIn(folder, name, false);
    std::error_code error;
    if (resolved.path.empty() || !std::filesystem::is_regular_file(resolved.path, error)) {
        return std::nullopt;
    }
    return resolved.path;
}

// Copies `source` to each target through a temporary file, so that a target is either the old file
// or the new one. False when anything failed; each failure is reported.
bool copyToTargets(const CommInterfaceOptions& options, const std::filesystem::path& source,
                   const std::vector<std::filesystem::path>& targets) {
    const platform::FileContent content = platform::readWholeFile(source);
    if (!content.error.empty()) {
        reportStructListProblem(options.sink,
                                "Versionsdatei " + shownPath(source) + " kann nicht gelesen werden: " + content.error);
        return false;
    }
    bool copied = true;
    for (const std::filesystem::path& target : targets) {
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        if (error || !platform::writeFileAtomic(target, content.bytes)) {
            reportStructListProblem(options.sink, "Versionsdatei " + shownPath(source) + " kann nicht nach " +
                                                      shownPath(target) + " kopiert werden");
            copied = false;
        }
    }
    return copied;
}

} // namespace

// The project gets the files it reads at the next start, and its simulation folder, when it has
// one, the structure list. The copies kept beside the program go to the per-user folder: the
// program's own folder is not the user's to write.
bool CCommInterface::switchToVersionFiles(const CommInterfaceOptions& options, const std::string& structName,
                                          const std::string& moduleName) {
    std::optional<std::filesystem::path> versionFolder;
    for (const std::filesystem::path& folder : {options.userFolder, options.toolFolder}) {
        if (folder.empty()) {
            continue;
        }
        const platform::ResolvedPath candidate = platform::resolveIn(folder, "Config", false);
        std::error_code error;
        if (!candidate.path.empty() && std::filesystem::exists(candidate.path, error)) {
            versionFolder = candidate.path;
            break;
        }
    }
    if (!versionFolder) {
        return false;
    }
    CommApplication* application = options.application.get();
    if (!application) {
        return true;
    }
    const std::u16string question = application->menuText("VERSDYN_NEU_START_ANF");
    if (!application->askYesNo(question, question)) {
        return true;
    }

    std::error_code error;
    const bool isFolder = std::filesystem::is_directory(*versionFolder, error);
    const std::optional<std::filesystem::path> structFile =
        isFolder ? fileIn(*versionFolder, structName) : std::nullopt;
    const std::optional<std::filesystem::path> moduleFile =
        isFolder ? fileIn(*versionFolder, moduleName) : std::nullopt;
    const std::filesystem::path projectFolder = platform::toOsPath(FDgetenv());
    bool copied = true;
    // Without a per-user folder the copies kept beside the program are left out rather than written
    // into the working folder.
    const bool userCopies = !options.userFolder.empty();
    if (structFile) {
        std::vector<std::filesystem::path> targets{platform::resolveIn(projectFolder, "struct.lst", true).path};
        const platform::ResolvedPath simFolder =
            platform::resolveIn(platform::toOsPath(struct_list::runFolder()), "Sim", false);
        if (!simFolder.path.empty() && std::filesystem::is_directory(simFolder.path, error)) {
            targets.push_back(platform::resolveIn(simFolder.path, "struct.lst", true).path);
        }
        if (userCopies) {
            targets.push_back(options.userFolder / "struct.lst");
        }
        copied = copyToTargets(options, *structFile, targets) && copied;
    }
    if (moduleFile) {
        std::vector<std::filesystem::path> targets{platform::resolveIn(projectFolder, "modul.xml", true).path};
        if (userCopies) {
            targets.push_back(options.userFolder / "win" / "modul.xml");
        }
        copied = copyToTargets(options, *moduleFile, targets) && copied;
    }

    if (structFile && moduleFile) {
        // A half-made switch must not restart into a structure list that does not fit the model.
        if (copied) {
            application->showText(application->menuText("VERSIONSDYNAMIK_NEU_START"));
            if (options.plugIn) {
                options.plugIn->setDelWindowStates();
            }
            application->requestQuit();
        }
    } else if (!options.plugIn || options.plugIn->userVersDynMbox() == 0) {
        application->showText(application->menuText("VERSIONSDYNAMIK_DATEI_FEHLT"));
    }
    return true;
}
