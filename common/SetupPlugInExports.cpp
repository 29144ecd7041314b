// The system set-up's questions to the plug-in library, answered by the library's exports, and the
// serial connection as the project's settings describe it.

#include "common/CSerialConnection.h"
#include "common/CSystemSetup.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"
#include "platform/UserFolders.h"

namespace {

// Passes the system set-up's questions straight to the library's exports. It has no fields, so
// instances are interchangeable, and buffers such as the images and calibration data stay the
// caller's and are handed on without any check of pointer or length.
class PlugInSetupAnswers : public SetupPlugIn {
public:
    int16_t getKaliData(int16_t kind, const char* element, uint8_t* data) override {
        return piGetKaliData(kind, element, data);
    }
    void setKaliData(int16_t kind, const char* element, uint8_t* data) override { piSetKaliData(kind, element, data); }
    void getKaliStd(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third,
                    int16_t* fourth) override {
        piGetKaliStd(kind, element, first, second, third, fourth);
    }
    void getPhysAct(int16_t kind, const char* element, int32_t* value) override { piGetPhysAct(kind, element, value); }
    int32_t sendParamData(char* image) override { return piSendParamData(image); }
    int32_t sendSysParamData(char* image) override { return piSendSysParamData(image); }
    int32_t sendProcData(char* image) override { return piSendProcData(image); }
    int32_t getProcData(char* image) override { return piGetProcData(image); }
    int32_t getParamData(char* image) override { return piGetParamData(image); }
    void execCFunc(uint8_t function) override { piExecCFunc(function); }
    // The export receives the addresses of the caller's own variables, so whatever it leaves alone
    // keeps the value it had before the call.
    void getParamCheck(int32_t& version, int32_t& deviceId) override { piGetParamCheck(&version, &deviceId); }
    void* getSimDllInst() override { return piGetSimDllInst(); }

    std::string getProjectIniString(const char* section, const char* key, const char* defaultValue) override {
        return piGetProjectIniString(section, key, defaultValue);
    }
    int32_t getEventTol() override { return piGetEventTol(); }
    int16_t getAcqRate() override { return piGetAcqRate(); }
    int32_t getStoreRate() override { return piGetStoreRate(); }
    int16_t isCommunikationsDllUsed() override { return piIsCommunikationsDllUsed(); }
    int getMemoryFormat() override { return piGetMemoryFormat(); }
    // Same exports and casts as PlugInProtocolAnswers::noValueMarkers. A change to one must be
    // made in the other too, or set-up and protocol code would disagree about which values count
    // as missing.
    NoValueMarkers getNovalMarkers() override {
        NoValueMarkers markers;
        markers.byteMarker = static_cast<uint8_t>(piGetNovalByte());
        markers.longMarker = piGetNovalLong();
        markers.floatMarker = piGetNovalFloat();
        markers.shortMarker = static_cast<int16_t>(piGetNovalShort());
        markers.ulongMarker = static_cast<uint32_t>(piGetNovalULong());
        markers.ushortMarker = static_cast<uint16_t>(piGetNovalUShort());
        markers.charMarker = static_cast<int8_t>(piGetNovalChar());
        return markers;
    }
    // Seven entries here, against twenty in the value interface's question of the same name; the
    // pointer to the whole array keeps the size in the type.
    void getProjectVersions(std::array<int16_t, 7>& versions) override { piGetProjectVersions(&versions); }
    int16_t getElemForcedTyp(const std::string& path) override { return piGetElemForcedTyp(path.c_str()); }
    void runtimeMessage(int32_t number, const std::string& text) override {
        // An empty text selects the export's form without an added text instead of passing an
        // empty string.
        if (text.empty()) {
            piRuntimeMessage(number);
        } else {
            piRuntimeMessage(number, text.c_str());
        }
    }
    void openFile() override { piOpenFile(); }
    void clearModul() override { piClearModul(); }
    void setVMNumUpdateall(bool on) override { piSetVMNumUpdateall(on); }
    double programVersion() override { return piGetCommonVersion(); }
};

} // namespace

std::shared_ptr<SetupPlugIn> defaultSetupPlugIn() {
    return std::make_shared<PlugInSetupAnswers>();
}

// Gathers all settings of the serial line first and then hands them to the new connection in one
// move. Project settings are read once at this point, so a connection made earlier does not follow
// later changes to them.
std::unique_ptr<CConnection> makeSerialConnection(int comPort, const struct_header& head,
                                                  RuntimeMessageSink& messages) {
    SerialConnectionOptions serial;
    serial.comStyle = piGetComStyle();
    serial.memoryFormat = piGetMemoryFormat();
    serial.baudRate = piGetBaudrate();
    serial.displayGraphic = piIsDisplayGrafic() != 0;
    // Each timing key that readSerialTiming asks for is looked up in the project's "General"
    // section, together with the default text it supplies.
    serial.timing = readSerialTiming(
        [](const char* key, const char* defaultText) { return piGetProjectIniString("General", key, defaultText); });
    // The port map has the same file name in both places: the user's configuration folder and the
    // folder named by KSML_SYS.
    const std::filesystem::path userFile = platform::userConfigFolder() / platform::comPortMapFileName;
    const std::filesystem::path toolFile = platform::toOsPath(FDgetenv("KSML_SYS")) / platform::comPortMapFileName;
    // Both paths are captured by value because the function is stored in the options and called
    // after these locals are gone. The paths are thus fixed now, while the device for a port
    // number is worked out at each call.
    serial.devicePath = [userFile, toolFile](int number) {
        return platform::mappedComPortDevice(number, userFile, toolFile);
    };
    // Only the address is stored, so the message sink must outlive the connection.
    serial.messages = &messages;
    serial.messageText = [](int32_t number) {
        std::u16string text;
        piGetMessageText(number, text, nullptr, nullptr);
        return text;
    };
    // The three lengths come from index 0 of the head, whatever the port number is.
    serial.ioLength = head.ioLen(0);
    serial.flagLength = head.flagLen(0);
    serial.paramLength = head.paramLen(0);
    return std::make_unique<CSerialConnection>(comPort, std::move(serial));
}
