#pragma once

// The library connection's questions answered by the plug-in library's exports: run-time messages
// and their texts, the emulated display, the display orientation, the project's parameter check;
// and the library connection made as the program makes it, with the plug-in's language,
// acquisition rate and memory format.

#include "common/link/CDllConnection.h"

#include <functional>
#include <memory>
#include <string>

class PlugInDllConnectionHost : public DllConnectionHost {
public:
    // A numbered run-time message with its added text.
    using MessageSink = std::function<void(int32_t number, const std::string& text)>;

    // Where the host's answers come from in place of the plug-in's exports; each may be empty.
    struct Answers {
        // The numbered messages; the plug-in shows them without it.
        MessageSink messages;
        // Queues a message to the main window; nothing without it.
        std::function<void(int32_t)> post;
        // The value interface's key lock; never locked without it.
        std::function<bool()> keyLocked;
        // Looks a key up in the menu text table; the key itself without it.
        std::function<std::u16string(std::string_view)> menuText;
        // The program's 1-based language now; the plug-in's without it.
        std::function<int()> language;
    };

    explicit PlugInDllConnectionHost(Answers answers = {});

    void raiseMessage(int32_t number, const std::string& text) override;
    std::u16string messageText(int32_t number) override;
    void postMainWindowMessage(int32_t message) override;
    bool keyLocked() override;
    bool getParamCheck(int32_t& version, int32_t& deviceId) override;
    std::u16string menuText(std::string_view key) override;
    int currentLanguage() override;
    int displayOrientation() override;
    void clearDisplay() override;
    void setDisplayText(int column, int row, const std::string& text, int width, int lines) override;
    void setDisplayPixel(int x, int y) override;

private:
    Answers answers_;
};

// The options of a library connection for the controllers of `head` from the plug-in's exports,
// taken on the caller's thread: its language, acquisition rate and memory format.
DllConnectionOptions plugInLibraryOptions(const struct_header& head);

// The library connection over `libraryName` with `options`, asking a PlugInDllConnectionHost of its
// own with `answers`.
std::unique_ptr<CDllConnection> makePlugInLibraryConnection(const std::string& libraryName,
                                                            DllConnectionOptions options,
                                                            PlugInDllConnectionHost::Answers answers);
