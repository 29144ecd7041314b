#pragma once

// The library connection's questions answered by the plug-in library's exports: run-time messages
// and their texts, the emulated display, the display orientation, the project's parameter check;
// and the library connection made as the program makes it, with the plug-in's language,
// acquisition rate and memory format.

#include "common/CDllConnection.h"

#include <functional>
#include <memory>
#include <string>

class PlugInDllConnectionHost : public DllConnectionHost {
public:
    // A numbered run-time message with its added text.
    using MessageSink = std::function<void(int32_t number, const std::string& text)>;

    // `messages` takes the numbered messages in place of the plug-in when given; `post` queues a
    // message to the main window (nothing without it); `keyLocked` tells the value interface's key
    // lock (never locked without it); `menuText` looks a key up in the menu text table (the key
    // itself without it).
    PlugInDllConnectionHost(MessageSink messages = {}, std::function<void(int32_t)> post = {},
                            std::function<bool()> keyLocked = {},
                            std::function<std::u16string(std::string_view)> menuText = {});

    void raiseMessage(int32_t number, const std::string& text) override;
    std::u16string messageText(int32_t number) override;
    void postMainWindowMessage(int32_t message) override;
    bool keyLocked() override;
    bool getParamCheck(int32_t& version, int32_t& deviceId) override;
    std::u16string menuText(std::string_view key) override;
    int displayOrientation() override;
    void clearDisplay() override;
    void setDisplayText(int column, int row, const std::string& text, int width, int lines) override;
    void setDisplayPixel(int x, int y) override;

private:
    MessageSink messages_;
    std::function<void(int32_t)> post_;
    std::function<bool()> keyLocked_;
    std::function<std::u16string(std::string_view)> menuText_;
};

// The options of a library connection for the controllers of `head` from the plug-in's exports,
// taken on the caller's thread: its language, acquisition rate and memory format.
DllConnectionOptions plugInLibraryOptions(const struct_header& head);

// The library connection over `libraryName` with `options`, asking a PlugInDllConnectionHost of its
// own that hands its messages to `messages`, its main-window messages to `post` and asks
// `keyLocked` for the key lock.
std::unique_ptr<CDllConnection> makePlugInLibraryConnection(const std::string& libraryName,
                                                            DllConnectionOptions options,
                                                            PlugInDllConnectionHost::MessageSink messages,
                                                            std::function<void(int32_t)> post = {},
                                                            std::function<bool()> keyLocked = {});
