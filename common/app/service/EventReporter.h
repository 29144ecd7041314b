#pragma once

// The event notifier's work without its dialog: it keeps the settings (read from mailsettings.txt
// once, written on every accepted change), checks them, and reports an event by writing its text
// into event.txt of the project folder and then mailing it or starting the user's program. The
// dialog CEventNotifier edits it; the plug-in reaches it through eventNotifierCallback while it
// lives.

#include "common/app/service/NotifierSettings.h"
#include "platform/Binding.h"
#include "platform/SmtpMail.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class CLang;
class SettingsAccess;

// What a report and the settings file reach outside the notifier.
class NotifierPorts {
public:
    virtual ~NotifierPorts() = default;
    // The folder of event.txt and mailsettings.txt.
    virtual std::filesystem::path projectFolder();
    // Whether the controller connection is online; system events are reported only then.
    virtual bool isOnline() { return false; }
    // The element list that system events carry.
    virtual std::u16string elementList();
    // Starts the program with the parameter's words in `folder`; the plug-in's answer.
    virtual short executeCommand(std::u16string_view folder, std::u16string_view command);
    // Empty when the mail went out, else why not.
    virtual std::string sendMail(const platform::MailMessage& message);
    virtual void log(std::string_view text);
};

// The control a failed check puts the focus on.
enum class NotifierField { None, Server, Sender, UserName, Recipient, Subject, Program };

// How the dialog's check talks to the user.
class NotifierQuestions {
public:
    virtual ~NotifierQuestions() = default;
    virtual void tell(std::u16string_view text) = 0;
    // Yes: true.
    virtual bool askYesNo(std::u16string_view text) = 0;
};

// "^.+@.+$" over the whole field, letter case aside: something, an at sign, something.
bool isMailAddressPattern(std::u16string_view text);

class EventReporter {
public:
    // The project settings give the key of mailsettings.txt (section "EventNotifier", key
    // "MailSettingsKey", the old built-in key by default). Reads the settings and checks them, then
    // reports the program's start.
    EventReporter(const CLang& menuTexts, const CLang& mailTexts, SettingsAccess& projectSettings,
                  NotifierPorts& ports);
    // Reports the program's end.
    ~EventReporter();
    EventReporter(const EventReporter&) = delete;
    EventReporter& operator=(const EventReporter&) = delete;

    const NotifierSettings& settings() const { return settings_; }

    void onEvent(int16_t event, bool withElementList, const char16_t* text);
    // The text a report writes, or nothing when the event is not reported now.
    std::optional<std::u16string> reportText(int16_t event, bool withElementList, std::u16string_view text);

    void loadSettings();
    // False when the file could not be written.
    bool saveSettings();
    // The settings' own check, without messages.
    bool checkSettings() const;
    // The dialog's check of edited settings: the first failure is told or asked and answers the
    // field to focus.
    NotifierField checkControls(const NotifierSettings& edited, NotifierQuestions& questions) const;
    // The edited settings, checked, become the settings and are saved: Apply and OK.
    bool apply(const NotifierSettings& edited, NotifierQuestions& questions, NotifierField* failedField = nullptr);

private:
    void report(std::u16string_view text);
    void startProgram();
    void sendMail(std::u16string_view text);

    const CLang& menuTexts_;
    const CLang& mailTexts_;
    NotifierPorts& ports_;
    std::string key_;
    NotifierSettings settings_;
    platform::Binding<EventReporter> binding_;
};

template <> struct platform::BindingName<EventReporter> {
    static constexpr std::string_view text = "the event notifier's reports";
};

// The function the plug-in is given (piSetEvtNofifier): reports on the living notifier, if any.
void eventNotifierCallback(int16_t event, bool withElementList, const char16_t* text);
