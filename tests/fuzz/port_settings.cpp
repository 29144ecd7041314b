// The connection library's settings file "cclSerial.ini" as the user may have edited it: its
// values read one by one, a port opened with them on the bridge, the port dialog filled from them
// and their write-back; and the same bytes as the version text that picks the light variant.

#include "FuzzBridge.h"
#include "FuzzTarget.h"

#include "serilo/ConfigDialog.h"
#include "serilo/PortSettings.h"

#include <cstring>

namespace {

const char* const keys[] = {"Port", "Baudrate", "Databits", "Parity", "Stopbits", "DelayPerByte", "Light"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FundelFolder folder;
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const std::filesystem::path user = fuzz::processFolder() / "user" / "cclSerial.ini";
    std::filesystem::create_directories(user.parent_path());
    fuzz::writeFile(user, bytes);

    const serilo::SettingsFile file(user, fuzz::processFolder() / "tool" / "cclSerial.ini");
    for (const char* key : keys) {
        file.readInt(key, -1);
    }
    for (int number = 0; number <= serilo::usbPortNumber + 1; ++number) {
        file.comPortDevice(number);
    }

    // Port 7 is the bridge whatever the file says, so no device that the file names is opened.
    {
        auto bridge = std::make_shared<fuzz::ByteStreamBridge>(std::string_view(), 0);
        serilo::LibraryOptions options = fuzz::fuzzLibraryOptions(fuzz::processFolder(), bridge);
        options.userSettingsFile = user;
        serilo::ConnectionLibrary library(options);
        library.openConnection("7");
        library.configureConnection();
        const ConnTextTable noTexts(fuzz::processFolder() / "none.txt");
        serilo::openConfigDialog(serilo::ConfigDialogKind::Full, library.settings(), noTexts);
        serilo::openConfigDialog(serilo::ConfigDialogKind::UsbOnly, library.settings(), noTexts);
    }

    // The version text is a C string: it ends at the first zero byte.
    const std::string version(bytes.substr(0, bytes.find('\0')));
    serilo::PortSettings settings;
    serilo::applyVersionText(version.c_str(), settings);
    fuzz::check(settings.light == 0 || settings.light == 1, "the light flag is neither 0 nor 1");
    return 0;
}
