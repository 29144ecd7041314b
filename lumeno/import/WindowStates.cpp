/*
 * Converts the main window's placement between the settings and a fixed binary record.
 * encodeWindowStates and readWindowStates each spell out the field order, so a change to one must
 * be matched in the other and in windowStateFileSize. Reading compares the saved desktop size with
 * the one in the settings, which must therefore be filled in beforehand.
 */
#include "lumeno/import/WindowStates.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/ByteOrder.h"
#include "platform/Files.h"

namespace {
constexpr const char* fileName = "Windowstates.txt";
}

std::string encodeWindowStates(int16_t desktopWidth, int16_t desktopHeight, const WindowPlacement& p) {
    std::string bytes;
    bytes.reserve(windowStateFileSize);
    platform::appendLittleEndian(bytes, desktopWidth);
    platform::appendLittleEndian(bytes, desktopHeight);
    for (uint32_t field : {p.length, p.flags, p.showCmd}) {
        platform::appendLittleEndian(bytes, field);
    }
    // With these the size adds up: 2 * 2 + 3 * 4 + 8 * 4 = 48 bytes.
    for (int32_t field : {p.minPositionX, p.minPositionY, p.maxPositionX, p.maxPositionY, p.normalLeft, p.normalTop,
                          p.normalRight, p.normalBottom}) {
        platform::appendLittleEndian(bytes, field);
    }
    return bytes;
}

void readWindowStates(SystemSettings& settings) {
    const std::filesystem::path path = FDresolveFile(fileName, false);
    if (path.empty()) {
        return;
    }
    const auto bytes = platform::readFileBytes(path);
    if (!bytes) {
        return;
    }
    // The loads below do not check bounds and rely on this. It also comes before the first
    // assignment, so a refused file changes no setting.
    if (bytes->size() != windowStateFileSize) {
        errHandler().send(ErrHandler::Severity::Log, std::string(fileName) + " hat " + std::to_string(bytes->size()) +
                                                         " statt 48 Bytes und wird nicht gelesen\r\n");
        return;
    }
    const char* data = bytes->data();
    const auto width = platform::loadLittleEndian<int16_t>(data);
    const auto height = platform::loadLittleEndian<int16_t>(data + 2);
    WindowPlacement& p = settings.windowPlacement;
    uint32_t* unsignedFields[] = {&p.length, &p.flags, &p.showCmd};
    int32_t* signedFields[] = {&p.minPositionX, &p.minPositionY, &p.maxPositionX, &p.maxPositionY,
                               &p.normalLeft,   &p.normalTop,    &p.normalRight,  &p.normalBottom};
    // Skips the two int16 sizes. The unsigned fields then take bytes 4 to 15 and the signed ones
    // 16 to 47.
    std::size_t offset = 4;
    for (uint32_t* field : unsignedFields) {
        *field = platform::loadLittleEndian<uint32_t>(data + offset);
        offset += 4;
    }
    for (int32_t* field : signedFields) {
        *field = platform::loadLittleEndian<int32_t>(data + offset);
        offset += 4;
    }
    // The placement is taken over either way. Saved on 1920 x 1080 and read on 1280 x 1024 gives
    // 1, the same size gives 0.
    settings.windowStateLoad = (width == settings.desktopWidth && height == settings.desktopHeight) ? 0 : 1;
}

WindowStateWrite writeWindowStates(const SystemSettings& settings, bool systemExists) {
    if (!systemExists) {
        return WindowStateWrite::NothingToWrite;
    }
    const std::filesystem::path path = FDresolveFile(fileName, true);
    // An empty path ends the test before any write is tried; both cases are returned as Failed
    // without a log line here.
    if (path.empty() ||
        !platform::writeFileAtomic(
            path, encodeWindowStates(settings.desktopWidth, settings.desktopHeight, settings.windowPlacement))) {
        return WindowStateWrite::Failed;
    }
    return WindowStateWrite::Written;
}
