#include "common/values/CCommInterface.h"

#include "common/values/ElementCodes.h"
#include "fundel/Fundel.h"
#include "interfaces/ElementValueCodec.h"
#include "interfaces/StructValueForm.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <span>

using namespace elementcode;

namespace {

// The working blocks are as large as the images, so that every offset the structure list allows
// fits into them.
constexpr std::size_t blockSize = CConnection::memoryImageSize;
constexpr int32_t messageParamLength = 10030;
constexpr int32_t messageFileMissing = 10001;
// "An error has occurred."; the log holds what it was.
constexpr int32_t messageError = 10017;
constexpr int32_t questionVersion = 30066;
constexpr int32_t questionDeviceId = 30067;
constexpr int32_t questionOpenProtocol = 30068;
// Texts of the file that their elements cannot hold; the names follow.
constexpr int32_t messageTextsCut = 30071;
constexpr const char* protocolFileName = "ParamProtokoll.txt";
// How the model names a value without value; a parameter sent so is listed with it.
constexpr const char16_t* noValueText = u"NOVALUE";
constexpr const char* dashes = "\r\n----------------------------------------------";
constexpr std::size_t maxDescription = 50;

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

int16_t shortAt(const uint8_t* block, std::size_t index, bool reversed) {
    const auto value = platform::loadLittleEndian<int16_t>(block + 2 * index);
    return reversed ? swapShort(value) : value;
}

void setShortAt(uint8_t* block, std::size_t index, int16_t value, bool reversed) {
    platform::storeLittleEndian(block + 2 * index, reversed ? swapShort(value) : value);
}

bool takesPart(const struct_entry& entry, bool systemParameters, bool processValues) {
    return (entry.kind == kindSystem && systemParameters) || entry.kind == kindPar ||
           (entry.kind == kindProcess && processValues);
}

int16_t listKindOf(int kind) {
    return kind == kindSystem    ? parValue::systemKind
           : kind == kindProcess ? parValue::processKind
                                 : parValue::parameterKind;
}

// The plug-in's UTF-8: the size of the sequence follows the character before its replacement.
std::string encodeUtf8(std::u16string_view text, ProtocolPlugInAnswers& plugIn) {
    std::string out;
    for (const char16_t original : text) {
        const auto c = static_cast<uint16_t>(plugIn.katakanaReplace(static_cast<int16_t>(original)));
        if (original < 128) {
            out += static_cast<char>(c);
        } else if (original < 2048) {
            out += static_cast<char>(0xC0 | ((c >> 6) & 0x1F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string decodeUtf8(const uint8_t* bytes, std::size_t count) {
    std::u16string out;
    std::size_t i = 0;
    while (i < count && bytes[i] != 0) {
        const uint8_t lead = bytes[i];
        if (lead < 128) {
            out += static_cast<char16_t>(lead);
            ++i;
        } else if (lead >= 224) {
            if (i + 2 >= count) {
                break;
            }
            out += static_cast<char16_t>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            if (i + 1 >= count) {
                break;
            }
            out += static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        }
    }
    return out;
}

// Four decimals, as the files have them, where those give the value back; otherwise as many
// digits as the value needs, so that loading the file restores its bits.
std::string exactFloatText(float value) {
    std::string text = platform::formatC("%.4f", static_cast<double>(value));
    if (static_cast<float>(platform::atofC(std::string_view(text))) != value) {
        text = platform::formatC("%.9g", static_cast<double>(value));
    }
    return text;
}

std::string exactDoubleText(double value) {
    std::string text = platform::formatC("%.4f", value);
    if (platform::atofC(std::string_view(text)) != value) {
        text = platform::formatC("%.17g", value);
    }
    return text;
}

std::string narrow(std::u16string_view text) {
    return platform::utf16ToWindows1252(text);
}

// An element path with the root's name, as the compilation writes struct.lst and the file reader
// makes a name absolute ("Root.Pump.Level"), names the same element as the path below the root
// ("Pump.Level") that a list written by hand may give.
std::string_view withoutRoot(std::string_view path) {
    constexpr std::string_view rootPrefix = "Root.";
    return path.starts_with(rootPrefix) ? path.substr(rootPrefix.size()) : path;
}

bool sameElementPath(std::string_view a, std::string_view b) {
    return withoutRoot(a) == withoutRoot(b);
}

// The layout of a parameter's number in the block, by its line and its model's forced type.
ValueLayout parameterLayout(const struct_entry& entry, int16_t forcedType) {
    return {entry.type, std::max<int>(entry.size, 0), forcedType, 0, entry.kind};
}

// What a parameter without value holds in the block that goes to the controller: the marker the
// controller reads as no value (of its integer 0x80000001, not the type's marker, which it would
// take as the number -2147483648 steps). A text keeps its bytes.
void storeNoValue(uint8_t* at, const struct_entry& entry, int16_t forcedType, bool reversed) {
    const EncodedValue marker = controllerNoValueMarker(parameterLayout(entry, forcedType));
    if (marker.width > 0) {
        std::memcpy(at, bytesInOrder(marker.span(), reversed).data(), static_cast<std::size_t>(marker.width));
    }
}

// Whether a file's number is what the save writes for a parameter without value: a no-value
// marker of the element, which is no number to check against the range nor to send.
bool isSavedNoValue(const struct_entry& entry, int16_t forcedType, std::u16string_view text) {
    return entry.type != typeString && isNoValueNumber(parameterLayout(entry, forcedType), platform::atofC(text));
}

// The longest start of `text` whose encoding leaves room for the terminating zero in `size` bytes.
std::string fittingText(std::u16string_view text, std::size_t size,
                        const std::function<std::string(std::u16string_view)>& encode, std::size_t zeroWidth) {
    std::string bytes = encode(text);
    while (!text.empty() && bytes.size() + zeroWidth > size) {
        text.remove_suffix(1);
        bytes = encode(text);
    }
    return bytes;
}

// The messages about a parameter file go with its name to the program, and to the log, which keeps
// the name where the message's own text has no place for it.
class FileMessages : public RuntimeMessageSink {
public:
    FileMessages(const CommInterfaceOptions& options, std::string path) : options_(options), path_(std::move(path)) {}
    void raiseMessage(int32_t number) override {
        FDaddToLogFile("Parameterdatei \"" + path_ + "\": Meldung " + std::to_string(number) + "\r\n");
        if (options_.application) {
            options_.application->raiseFileMessage(number, path_);
        }
    }

private:
    const CommInterfaceOptions& options_;
    std::string path_;
};

} // namespace

int CCommInterface::loadParameterFile(const char* path, int length) {
    if (!connection_ || !path) {
        return 0;
    }
    const std::string_view name = path;
    const bool par = endsWith(name, ".par");
    const bool xml = endsWith(name, ".xml");
    std::vector<uint8_t> buffer(blockSize, 0);
    FileMessages messages(options_, path);
    connection_->beginTransfer();
    if (par) {
        const platform::FileContent content = platform::readWholeFile(platform::toOsPath(path));
        if (!content.error.empty()) {
            messages.raiseMessage(messageFileMissing);
        } else {
            const bool reversed = connection_->memoryFormat == 1;
            // The file must hold the whole image its head announces: a short file would send zeros
            // for the values it lacks.
            const bool whole = length >= 6 && static_cast<std::size_t>(length) <= blockSize &&
                               content.bytes.size() == static_cast<std::size_t>(length);
            if (!whole) {
                messages.raiseMessage(messageParamLength);
            } else {
                std::memcpy(buffer.data(), content.bytes.data(), static_cast<std::size_t>(length));
                // The head of a .par file is in the PC's order; the image's is in the controller's.
                for (std::size_t i = 0; i < 3; ++i) {
                    setShortAt(buffer.data(), i, platform::loadLittleEndian<int16_t>(buffer.data() + 2 * i), reversed);
                }
                int32_t version = 0;
                int32_t deviceId = 0;
                if (options_.plugIn) {
                    options_.plugIn->getParamCheck(version, deviceId);
                }
                if (connection_->checkParamHeader(buffer.data(), version, deviceId, messages)) {
                    if (options_.application && options_.application->startMode() == 1) {
                        std::memcpy(connection_->memoryImage(CConnection::parameterArea), buffer.data(),
                                    static_cast<std::size_t>(length));
                        if (engine_) {
                            engine_->writeParameterRecord();
                        }
                    } else {
                        connection_->sendParameterBlock(reinterpret_cast<int16_t*>(buffer.data()));
                    }
                }
            }
        }
    }
    connection_->endTransfer();
    return xml ? importParametersXml(path, length) : 0;
}

int CCommInterface::importParametersXml(const char* path, int length) {
    ProtocolPlugInAnswers* plugIn = options_.protocolPlugIn.get();
    if (!connection_ || !plugIn || !path) {
        return 0;
    }
    const bool reversed = connection_->memoryFormat == 1;
    std::vector<uint8_t> parameters(blockSize, 0);
    std::vector<uint8_t> system(blockSize, 0);
    std::vector<uint8_t> process(blockSize, 0);
    const uint8_t* systemImage = connection_->memoryImage(CConnection::systemArea);
    const bool systemParameters = plugIn->sysParsExport() == 1;
    if (shortAt(systemImage, 0, reversed) > 6 && systemParameters) {
        std::memcpy(system.data(), systemImage, 6);
    }

    parHeader header;
    std::vector<parValue> values;
    const int imported = plugIn->importParXml(path, header, values);
    if (imported != 1) {
        // A file that does not parse was reported by the reader with its place.
        if (imported == -1) {
            FileMessages(options_, path).raiseMessage(messageFileMissing);
        }
        return 0;
    }
    const bool processValues = plugIn->procsExport() != 0;

    int32_t paramLength = platform::atoiC(std::string_view(header.paramLength));
    int16_t deviceId = static_cast<int16_t>(platform::atoiC(std::string_view(header.deviceId)));
    int16_t version = static_cast<int16_t>(platform::atoiC(std::string_view(header.paramVersion)));
    int32_t projectVersion = 0;
    int32_t projectDeviceId = 0;
    if (options_.plugIn) {
        options_.plugIn->getParamCheck(projectVersion, projectDeviceId);
    }
    ProtocolWindow* window = options_.window.get();
    if (version != projectVersion) {
        if (!window || !window->askQuestion(questionVersion)) {
            return 0;
        }
        version = static_cast<int16_t>(projectVersion);
    }
    if (deviceId != projectDeviceId) {
        if (!window || !window->askQuestion(questionDeviceId)) {
            return 0;
        }
        deviceId = static_cast<int16_t>(projectDeviceId);
    }

    // Most recently found first, as the protocol lists them.
    std::list<parValue> missing;
    bool processImported = false;
    std::vector<std::string> cutTexts;
    int refused = 0;
    for (const struct_entry& entry : structEntries_) {
        if (!takesPart(entry, systemParameters, processValues)) {
            continue;
        }
        const int32_t offset = elementAddressOffset(entry.address);
        const auto size = static_cast<std::size_t>(std::max<int16_t>(entry.size, 0));
        if (offset < 0 || static_cast<std::size_t>(offset) + size > blockSize) {
            continue;
        }
        // A number without standard value has no text; the parameter then goes without value. A
        // text has a standard text of its own, which goes as it stands.
        const auto standardValue = [&]() -> std::u16string {
            if (entry.type == typeString) {
                return plugIn->standardText(entry.path);
            }
            std::string text = plugIn->standardValueText(entry.path);
            if (text.empty()) {
                return noValueText;
            }
            if (entry.type == typeFloat || entry.type == typeDouble || entry.type == typeULong) {
                if (const std::size_t point = text.find('.'); point != std::string::npos) {
                    text.erase(point, 1);
                }
            }
            return platform::windows1252ToUtf16(text);
        };
        int16_t forcedType = 0;
        if (const auto value = values_.find(entry.id); value != values_.end()) {
            forcedType = value->second.forcedType;
        }
        auto found =
            std::find_if(values.begin(), values.end(), [&](const parValue& value) { return value.path == entry.path; });
        if (found == values.end()) {
            found = std::find_if(values.begin(), values.end(),
                                 [&](const parValue& value) { return sameElementPath(value.path, entry.path); });
        }
        std::u16string text;
        if (found == values.end()) {
            parValue made;
            made.path = entry.path;
            made.kind = listKindOf(entry.kind);
            made.value = standardValue();
            text = made.value;
            missing.push_front(std::move(made));
            paramLength += static_cast<int32_t>(size);
        } else if (isSavedNoValue(entry, forcedType, found->value)) {
            // The controller held no value here. The file's number is that pattern, so its bytes
            // go back as they were saved: no value again, never the standard value, and no refusal
            // of a number beyond the range.
            text = found->value;
        } else {
            if (plugIn->refusesValue(entry.path, found->value)) {
                found->value = standardValue();
                ++refused;
            }
            text = found->value;
        }

        uint8_t* at = (entry.kind == kindSystem    ? system
                       : entry.kind == kindProcess ? process
                                                   : parameters)
                          .data() +
                      offset;
        const bool withoutValue = entry.type != typeString && text == noValueText;
        switch (withoutValue ? -1 : entry.type) {
        case -1:
            storeNoValue(at, entry, forcedType, reversed);
            break;
        case typeString: {
            // The save writes an empty text as one blank, which must come back empty.
            if (text == u" ") {
                text.clear();
            }
            const int16_t code = plugIn->uniCode();
            const auto encode = [&](std::u16string_view part) {
                return code == 1   ? platform::encodeUtf16Le(part, false)
                       : code == 2 ? encodeUtf8(part, *plugIn)
                                   : narrow(part);
            };
            // The element holds the text with its zero; a longer text is cut at a whole character,
            // and the operator is told which.
            const std::string bytes = fittingText(text, size, encode, code == 1 ? 2 : 1);
            if (bytes.size() < encode(text).size()) {
                cutTexts.push_back(entry.path);
            }
            std::memset(at, 0, size);
            std::memcpy(at, bytes.data(), std::min(size, bytes.size()));
            break;
        }
        default: {
            // The file holds an integer's steps, or the float's or the double's number: the
            // element's own type keeps it. One its bytes cannot hold goes as no value, never
            // wrapped into another one; no value goes as the controller reads it.
            // A saved no-value pattern goes back as the very marker it was saved as.
            const ValueLayout layout = parameterLayout(entry, forcedType);
            const double number = platform::atofC(std::u16string_view(text));
            const EncodedValue saved = noValueMarkerOfNumber(layout, number);
            const EncodedValue encoded = saved ? saved : encodeForController(layout, number);
            if (encoded) {
                std::memcpy(at, bytesInOrder(encoded.span(), reversed).data(), encoded.span().size());
            } else {
                storeNoValue(at, entry, forcedType, reversed);
            }
            break;
        }
        }
        if (entry.kind == kindProcess) {
            processImported = true;
        }
    }
    // The block is laid out whole by the project's list, so its length is the project's parameter
    // length. A file's own length plus what it lacked is that only for a file of a shorter, older
    // set; any other sum would send bytes beyond the controller's parameters, and the controller's
    // next answer would no longer fit the project.
    if (length > 0) {
        paramLength = length;
    }
    setShortAt(parameters.data(), 0, static_cast<int16_t>(paramLength), reversed);
    setShortAt(parameters.data(), 1, deviceId, reversed);
    setShortAt(parameters.data(), 2, version, reversed);

    connection_->readProcessData();
    std::memcpy(process.data(), connection_->memoryImage(CConnection::processArea), 8);
    connection_->beginTransfer();
    const std::size_t systemLength = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<int16_t>(shortAt(system.data(), 0, reversed), 0)), blockSize);
    const std::size_t imageLength = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), blockSize);
    if (options_.application && options_.application->startMode() == 1) {
        std::memcpy(connection_->memoryImage(CConnection::parameterArea), parameters.data(), imageLength);
        if (systemLength > 0) {
            std::memcpy(connection_->memoryImage(CConnection::systemArea), system.data(), systemLength);
            connection_->sendSystemParameters(reinterpret_cast<char*>(system.data()));
        }
        if (engine_) {
            engine_->writeParameterRecord();
        }
        if (processImported) {
            connection_->sendProcessData(reinterpret_cast<char*>(process.data()));
        }
    } else {
        connection_->sendParameterBlock(reinterpret_cast<int16_t*>(parameters.data()));
        if (systemLength > 0) {
            connection_->sendSystemParameters(reinterpret_cast<char*>(system.data()));
        }
        if (processImported) {
            connection_->sendProcessData(reinterpret_cast<char*>(process.data()));
        }
    }
    connection_->endTransfer();

    std::set<std::string, std::less<>> projectPaths;
    for (const struct_entry& entry : structEntries_) {
        projectPaths.emplace(withoutRoot(entry.path));
    }
    std::list<std::string> unknown;
    for (const parValue& value : values) {
        if (!projectPaths.contains(withoutRoot(value.path))) {
            unknown.push_front(value.path);
        }
    }

    std::string text;
    if (!missing.empty()) {
        text += "\r\n" + narrow(plugIn->dlgText("ParamsNichtInXmlDateiVorhanden")) + " :" + dashes;
        for (const parValue& value : missing) {
            std::u16string description = plugIn->elementDescription(value.path);
            if (description.size() > maxDescription) {
                description.resize(maxDescription);
            }
            text += "\r\n\t" + value.path + " (" + narrow(description) + ")\t" + narrow(value.value);
        }
    }
    if (!unknown.empty()) {
        text += "\r\n\r\n" + narrow(plugIn->dlgText("ParamsNichtImDesignVorhanden")) + " :" + dashes;
        for (const std::string& name : unknown) {
            text += "\r\n\t" + name;
        }
    }
    if (FILE* file = FDgetFile(protocolFileName, "w+")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    if (!cutTexts.empty() && window) {
        std::string names;
        for (const std::string& path : cutTexts) {
            names += (names.empty() ? "" : ", ") + path;
        }
        window->raiseMessage(messageTextsCut, names);
    }
    if ((!missing.empty() || !unknown.empty()) && window && window->askQuestion(questionOpenProtocol)) {
        const std::filesystem::path document = FDresolveFile(protocolFileName, false);
        const std::string failure = document.empty() ? std::string() : window->openDocument(document);
        if (document.empty()) {
            window->raiseMessage(messageFileMissing, protocolFileName);
        } else if (!failure.empty()) {
            // The protocol is there; only the program that shows it is not. Saying the file is
            // missing would send the operator looking for the wrong fault.
            FDaddToLogFile(failure + "\r\n");
            window->raiseMessage(messageError, "");
        }
    }
    return refused;
}

void CCommInterface::saveParameters(int /*length*/) {
    ProtocolPlugInAnswers* plugIn = options_.protocolPlugIn.get();
    if (!connection_ || !plugIn) {
        return;
    }
    const bool reversed = connection_->memoryFormat == 1;
    const bool visualisesController = options_.application && options_.application->startMode() == 1;
    const uint8_t* system = connection_->memoryImage(CConnection::systemArea);
    const uint8_t* parameters = connection_->memoryImage(CConnection::parameterArea);
    const uint8_t* status = connection_->memoryImage(CConnection::statusArea);
    // Outside a visualisation with a controller the process values lie in the status image behind
    // the simulation's head and its two image lengths.
    const uint8_t* process = connection_->memoryImage(CConnection::processArea);
    std::size_t processStart = 0;
    if (!visualisesController) {
        process = status;
        processStart = 10 + static_cast<std::size_t>(static_cast<uint16_t>(shortAt(status, 1, reversed))) +
                       static_cast<std::size_t>(static_cast<uint16_t>(shortAt(status, 2, reversed)));
    }
    const bool systemParameters = plugIn->sysParsExport() == 1;
    const bool processValues = plugIn->procsExport() != 0;
    const int16_t code = plugIn->uniCode();

    parHeader header;
    header.paramLength = std::to_string(shortAt(parameters, 0, reversed));
    header.deviceId = std::to_string(shortAt(parameters, 1, reversed));
    header.paramVersion = std::to_string(shortAt(parameters, 2, reversed));
    std::vector<parValue> list;
    for (const struct_entry& entry : structEntries_) {
        if (!takesPart(entry, systemParameters, processValues)) {
            continue;
        }
        int64_t offset = elementAddressOffset(entry.address);
        if (offset < 0) {
            continue;
        }
        const uint8_t* image = entry.kind == kindSystem ? system : parameters;
        if (entry.kind == kindProcess) {
            image = process;
            offset += static_cast<int64_t>(processStart) - (visualisesController ? 0 : 8);
        }
        const auto size = static_cast<std::size_t>(std::max<int16_t>(entry.size, 0));
        if (offset < 0 || static_cast<std::size_t>(offset) + std::max<std::size_t>(size, 1) > blockSize) {
            continue;
        }
        const uint8_t* at = image + offset;
        int16_t forcedType = 0;
        if (const auto value = values_.find(entry.id); value != values_.end()) {
            forcedType = value->second.forcedType;
        }
        std::string number;
        std::u16string text;
        switch (entry.type) {
        case typeString:
            if (code == 1) {
                std::u16string units;
                const std::size_t room = (blockSize - static_cast<std::size_t>(offset)) / 2;
                for (std::size_t i = 0; i < std::min(size, room); ++i) {
                    const auto unit = platform::loadLittleEndian<uint16_t>(at + 2 * i);
                    if (unit == 0) {
                        break;
                    }
                    units += static_cast<char16_t>(unit);
                }
                text = units;
            } else if (code == 2) {
                text = decodeUtf8(at, size);
            } else {
                const auto* begin = reinterpret_cast<const char*>(at);
                text = platform::windows1252ToUtf16(std::string(begin, strnlen(begin, size)));
            }
            if (text.empty()) {
                text.assign(1, u' ');
            }
            break;
        default: {
            // The number as the element's own type holds it.
            const ValueLayout layout = parameterLayout(entry, forcedType);
            const std::optional<double> stored =
                size <= 8 ? storedNumber(layout, bytesInOrder({at, size}, reversed)) : std::nullopt;
            if (!stored) {
                number = "0";
            } else if (layout.form() == valueFormFloat) {
                number = exactFloatText(static_cast<float>(*stored));
            } else if (layout.form() == valueFormDouble) {
                number = exactDoubleText(*stored);
            } else {
                number = platform::formatC("%.0f", *stored);
            }
            break;
        }
        }
        parValue value;
        value.path = entry.path;
        value.kind = listKindOf(entry.kind);
        value.value = entry.type == typeString ? text : platform::windows1252ToUtf16(number);
        list.push_back(std::move(value));
    }
    // The list stands in reverse element order.
    std::reverse(list.begin(), list.end());
    plugIn->exportParXml(header, list);
}
