// The serial connection as the project's settings describe them.

#include "common/link/CSerialConnection.h"
#include "common/setup/CSystemSetup.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"
#include "platform/UserFolders.h"

// The result keeps a pointer to `messages`, so the sink must outlive every connection made from
// these options.
SerialConnectionOptions programSerialOptions(const struct_header& head, RuntimeMessageSink& messages) {
    SerialConnectionOptions serial;
    serial.comStyle = piGetComStyle();
    serial.memoryFormat = piGetMemoryFormat();
    serial.baudRate = piGetBaudrate();
    serial.displayGraphic = piIsDisplayGrafic() != 0;
    // Each timing key is looked up in the project's "General" section, with the default text that
    // readSerialTiming supplies for it.
    serial.timing = readSerialTiming(
        [](const char* key, const char* defaultText) { return piGetProjectIniString("General", key, defaultText); });
    const std::filesystem::path userFile = platform::userConfigFolder() / platform::comPortMapFileName;
    const std::filesystem::path toolFile = platform::toOsPath(FDgetenv("KSML_SYS")) / platform::comPortMapFileName;
    // Both paths are captured by value because the function runs after this one has returned. They
    // stay as worked out here, while the port number is mapped anew at each call.
    serial.devicePath = [userFile, toolFile](int number) {
        return platform::mappedComPortDevice(number, userFile, toolFile);
    };
    serial.messages = &messages;
    serial.messageText = [](int32_t number) {
        std::u16string text;
        piGetMessageText(number, text, nullptr, nullptr);
        return text;
    };
    serial.dialogText = [](const char* key) { return piGetDlgText(key); };
    // The lengths come from entry 0 of `head` alone.
    serial.ioLength = head.ioLen(0);
    serial.flagLength = head.flagLen(0);
    serial.paramLength = head.paramLen(0);
    // The line ending is added here, so lines are to arrive without one.
    serial.logLine = [](const std::string& line) { FDaddToLogFile(line + "\r\n"); };
    return serial;
}

// The settings are read afresh for each connection made.
std::unique_ptr<CConnection> makeSerialConnection(int comPort, const struct_header& head,
                                                  RuntimeMessageSink& messages) {
    return std::make_unique<CSerialConnection>(comPort, programSerialOptions(head, messages));
}
