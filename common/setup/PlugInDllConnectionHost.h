#pragma once

// The library connection's questions answered by the plug-in library's exports: run-time messages
// and their texts, the emulated display, the display orientation, the project's parameter check;
// and the library connection made as the program makes it, with the plug-in's language,
// acquisition rate and memory format.

#include "common/link/CDllConnection.h"

#include <memory>
#include <string>

// What the program answers the library connection's host in place of the plug-in's exports.
class LibraryHostAnswers {
public:
    virtual ~LibraryHostAnswers() = default;
    // A numbered run-time message with its added text (may be empty).
    virtual void raiseMessage(int32_t number, const std::string& text) = 0;
    // Queues a message to the main window.
    virtual void postMainWindowMessage(int32_t message) = 0;
    // The value interface's key lock.
    virtual bool keyLocked() = 0;
    // A key looked up in the menu text table.
    virtual std::u16string menuText(std::string_view key) = 0;
    // The program's 1-based language now.
    virtual int language() = 0;
};

// The answers of the plug-in library alone: it shows the messages, nothing reaches a main window,
// the keys are never locked, a menu text is its key and the language is the plug-in's. Stand-ins
// derive from it and answer only what they know better.
class PlugInOwnAnswers : public LibraryHostAnswers {
public:
    void raiseMessage(int32_t number, const std::string& text) override;
    void postMainWindowMessage(int32_t) override {}
    bool keyLocked() override { return false; }
    std::u16string menuText(std::string_view key) override;
    int language() override;
};

class PlugInDllConnectionHost : public DllConnectionHost {
public:
    // Null answers: the plug-in library's own.
    explicit PlugInDllConnectionHost(std::unique_ptr<LibraryHostAnswers> answers = nullptr);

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
    std::unique_ptr<LibraryHostAnswers> answers_;
};

// The options of a library connection for the controllers of `head` from the plug-in's exports,
// taken on the caller's thread: its language, acquisition rate and memory format.
DllConnectionOptions plugInLibraryOptions(const struct_header& head);

// The library connection over `libraryName` with `options`, asking a PlugInDllConnectionHost of its
// own with `answers`.
std::unique_ptr<CDllConnection> makePlugInLibraryConnection(const std::string& libraryName,
                                                            DllConnectionOptions options,
                                                            std::unique_ptr<LibraryHostAnswers> answers);
