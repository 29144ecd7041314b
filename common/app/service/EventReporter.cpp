/*
 * Reports program events by mail or by starting a program, as the stored notifier settings say.
 * Constructing the reporter loads and checks these settings and reports the program start;
 * destroying it reports the end. Other events enter through eventNotifierCallback() and go to
 * onEvent(), where reportText() decides whether the event is wanted and builds its text. report()
 * then writes that text to the event file and passes it to sendMail() or startProgram(). Edited
 * settings take effect through apply(), which checks them first.
 */
#include "common/app/service/EventReporter.h"

#include "common/app/state/SettingsAccess.h"
#include "fundel/Fundel.h"
#include "interfaces/CLang.h"
#include "interfaces/PlugInServices.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cstdio>
#include <iterator>
#include <memory>

namespace {

constexpr const char* eventFileName = "event.txt";

// Null for numbers outside 1 to 6. reportText() relies on this to keep its index into the report
// switches in range.
const char* titleKey(int16_t event) {
    switch (event) {
    case 1:
        return "ProgStart";
    case 2:
        return "ProgEnd";
    case 3:
        return "Online";
    case 4:
        return "Offline";
    case 5:
        return "SysEvtOn";
    case 6:
        return "SysEvtOff";
    default:
        return nullptr;
    }
}

// The search goes on behind the inserted text, so a replacement is not itself replaced again.
// `from` must not be empty: it would be found at every position and the loop would not end.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::u16string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// The front of `text` up to its first line feed; a text without one has an empty front and
// stays whole.
std::u16string_view splitFront(std::u16string_view& text) {
    const std::size_t lf = text.find(u'\n');
    if (lf == std::u16string_view::npos) {
        return {};
    }
    // With "Flow\n12\nl/min" the front is "Flow" and `text` keeps "12\nl/min", so a second call
    // yields "12" and leaves the unit.
    const std::u16string_view front = text.substr(0, lf);
    text.remove_prefix(lf + 1);
    return front;
}

// unique_ptr does not call its deleter for a null pointer, so fclose() is not reached when no file
// was opened.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

std::filesystem::path NotifierPorts::projectFolder() {
    return std::filesystem::path(platform::utf16ToUtf8(FDgetenvW()));
}

std::u16string NotifierPorts::elementList() {
    return piGetEvtExport();
}

short NotifierPorts::executeCommand(std::u16string_view folder, std::u16string_view command) {
    return piExecuteCmd(folder, command);
}

std::string NotifierPorts::sendMail(const platform::MailMessage& message) {
    // The qualified name is needed: a plain sendMail() would find this method again and recurse.
    return platform::sendMail(message);
}

void NotifierPorts::log(std::string_view text) {
    FDaddToLogFile(text);
}

// A coarse check that the text is one line with something on both sides of an at sign: "a@b"
// passes, "@ab" and "ab@" do not.
bool isMailAddressPattern(std::u16string_view text) {
    // The at sign may be any but the first and last character; the pattern's "." takes every
    // character but a line end.
    if (text.find_first_of(u"\r\n") != std::u16string_view::npos || text.size() < 3) {
        return false;
    }
    const std::size_t at = text.find(u'@', 1);
    return at != std::u16string_view::npos && at + 1 < text.size();
}

EventReporter::EventReporter(const CLang& menuTexts, const CLang& mailTexts, SettingsAccess& projectSettings,
                             NotifierPorts& ports)
    : menuTexts_(menuTexts), mailTexts_(mailTexts), ports_(ports),
      key_(projectSettings.read("EventNotifier", "MailSettingsKey", defaultMailSettingsKey)), binding_(*this) {
    loadSettings();
    if (!checkSettings()) {
        // Settings that fail the check switch all reports off for this run. The file is not
        // written, so its contents stay.
        settings_.report.fill(false);
    }
    onEvent(static_cast<int16_t>(NotifierEvent::ProgStart), false, nullptr);
}

EventReporter::~EventReporter() {
    // May still write the event file and send a mail or run a program, so destruction can take as
    // long as they do.
    onEvent(static_cast<int16_t>(NotifierEvent::ProgEnd), false, nullptr);
}

// Whatever fails here is logged and leaves settings_ as it was, so the constructor can go on with
// the defaults.
void EventReporter::loadSettings() {
    std::unique_ptr<FILE, FileCloser> file(FDgetFile(mailSettingsFileName, "r+b"));
    std::string why;
    if (!file) {
        // A file that may be read but not written fails the first open and still loads here. This
        // second attempt also gives the reason for the log.
        file.reset(FDgetFile(mailSettingsFileName, "rb", 0, &why));
    }
    if (!file) {
        ports_.log(std::string("couldn't open file ") + mailSettingsFileName + " (" + why + ")\r\n");
        return;
    }
    std::string bytes;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.append(chunk, n);
    }
    if (bytes.empty()) {
        ports_.log(std::string("Recording options: couldn't read ") + mailSettingsFileName + "for Init\r\n");
        return;
    }
    const std::optional<std::string> plain = decipherMailSettings(bytes, key_);
    if (!plain) {
        // A file that is not whole blocks, or another key's: the defaults stay.
        ports_.log(std::string(mailSettingsFileName) + ": not readable with the notifier's key, " +
                   "the settings stay at their defaults\r\n");
        return;
    }
    // The text is taken into a copy, so settings_ changes in one step after the whole text has
    // been gone through.
    NotifierSettings read = settings_;
    takeMailSettingsText(*plain, read);
    settings_ = read;
}

bool EventReporter::saveSettings() {
    const std::string bytes = encipherMailSettings(settings_, key_);
    // No bytes means that enciphering failed. If the plain text holds a zero character, the log
    // names that cause; other failures end in the general message below.
    if (bytes.empty() && mailSettingsText(settings_).find('\0') != std::string::npos) {
        ports_.log(std::string(mailSettingsFileName) +
                   ": a field holds a zero character or one outside Windows-1252, which the file cannot "
                   "keep; it is not written\r\n");
        return false;
    }
    // "w+b" empties an existing file as it opens it, so the file is opened only when there are
    // bytes to write and a failed enciphering leaves the old one in place.
    std::unique_ptr<FILE, FileCloser> file(bytes.empty() ? nullptr : FDgetFile(mailSettingsFileName, "w+b"));
    if (!file) {
        ports_.log(std::string("couldn't write file ") + mailSettingsFileName + "\r\n");
        return false;
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

namespace {

bool programReadable(const std::u16string& program) {
    if (program.empty()) {
        return false;
    }
    // Asked without opening it: a FIFO would wait for a writer.
    return platform::isReadableFile(platform::toOsPath(platform::utf16ToWindows1252(program)));
}

} // namespace

// Passes when no report is switched on, since nothing would be sent. The password and the subject
// are not tested, so both may be empty. checkControls() applies the same conditions but speaks to
// the operator, so the two must be changed together.
bool EventReporter::checkSettings() const {
    if (!settings_.anyReport()) {
        return true;
    }
    if (settings_.useMail) {
        return !settings_.server.empty() && isMailAddressPattern(settings_.sender) && !settings_.userName.empty() &&
               isMailAddressPattern(settings_.recipient);
    }
    return programReadable(settings_.program);
}

// Tests the fields in a fixed order and stops at the first that fails, so the operator gets one
// message at a time and the caller learns which field it concerns.
NotifierField EventReporter::checkControls(const NotifierSettings& edited, NotifierQuestions& questions) const {
    if (!edited.anyReport()) {
        return NotifierField::None;
    }
    auto fail = [&](const char* key, NotifierField field) {
        questions.tell(menuTexts_.getText(key));
        return field;
    };
    if (!edited.useMail) {
        return programReadable(edited.program) ? NotifierField::None : fail("NoProgram", NotifierField::Program);
    }
    if (edited.server.empty()) {
        return fail("NoServer", NotifierField::Server);
    }
    if (!isMailAddressPattern(edited.sender)) {
        return fail("InvalidMailAddress", NotifierField::Sender);
    }
    if (edited.userName.empty()) {
        return fail("NoUsername", NotifierField::UserName);
    }
    if (!isMailAddressPattern(edited.recipient)) {
        return fail("InvalidMailAddress", NotifierField::Recipient);
    }
    // An empty subject is a question and not an error: yes accepts it, no sends the operator back
    // to the field.
    if (edited.subject.empty() && !questions.askYesNo(menuTexts_.getText("NoSubject"))) {
        return NotifierField::Subject;
    }
    return NotifierField::None;
}

bool EventReporter::apply(const NotifierSettings& edited, NotifierQuestions& questions, NotifierField* failedField) {
    const NotifierField failed = checkControls(edited, questions);
    // The pointer may be null. Otherwise it is written on success too, with None.
    if (failedField) {
        *failedField = failed;
    }
    if (failed != NotifierField::None) {
        return false;
    }
    settings_ = edited;
    // The new settings are already in force here; true means that they were accepted, not that the
    // file was written.
    saveSettings();
    return true;
}

std::optional<std::u16string> EventReporter::reportText(int16_t event, bool withElementList, std::u16string_view text) {
    const char* key = titleKey(event);
    // The key is tested first because the index event - 1 is valid only for a known event: event 3
    // uses switch 2.
    if (!key || !settings_.report[static_cast<std::size_t>(event) - 1]) {
        return std::nullopt;
    }
    // Events 5 and 6 are reported only while online; the first four do not depend on it.
    if (event >= 5 && !ports_.isOnline()) {
        return std::nullopt;
    }
    std::u16string body = mailTexts_.getText(key);
    if (!text.empty()) {
        // The text comes as name, value and unit parted by line feeds: "Flow\n12\nl/min" adds a
        // line "Flow:", a tab and "12 [l/min]". With an empty unit the brackets are left out.
        std::u16string_view rest = text;
        const std::u16string_view name = splitFront(rest);
        const std::u16string_view value = splitFront(rest);
        const std::u16string_view unit = rest;
        body += u'\n';
        body += name;
        body += u":\t";
        body += value;
        if (!unit.empty()) {
            body += u" [";
            body += unit;
            body += u']';
        }
    }
    if (withElementList) {
        const std::u16string list = ports_.elementList();
        if (!list.empty()) {
            body += u"\n\n" + mailTexts_.getText("XEElems") + list;
        }
    }
    // Backslash sequences become real characters last, over the whole body, so those in the passed
    // text and in the element list are converted too.
    replaceAll(body, u"\\\\", u"\\");
    replaceAll(body, u"\\n", u"\n");
    replaceAll(body, u"\\t", u"\t");
    return body;
}

// A null text counts as an empty one, and an event that reportText() turns down ends here without
// touching the event file.
void EventReporter::onEvent(int16_t event, bool withElementList, const char16_t* text) {
    const std::optional<std::u16string> body = reportText(event, withElementList, text ? text : u"");
    if (body) {
        report(*body);
    }
}

// The file is written before the mail or the program, so a started program can already read the
// new text. A failed write is logged and does not hold back the report.
void EventReporter::report(std::u16string_view text) {
    const std::filesystem::path eventFile = ports_.projectFolder() / eventFileName;
    {
        // Replaced whole, and a link in its place with it: the project's folder may hold a link to
        // any file of its user's.
        if (!platform::writeFileAtomic(eventFile, platform::utf16ToWindows1252(text))) {
            ports_.log("couldn't write file " + eventFile.string() + "\r\n");
        }
    }
    if (settings_.useMail) {
        sendMail(text);
    } else {
        startProgram();
    }
}

void EventReporter::sendMail(std::u16string_view text) {
    platform::MailMessage message;
    message.server = platform::utf16ToUtf8(settings_.server);
    message.from = platform::utf16ToUtf8(settings_.sender);
    message.to = platform::utf16ToUtf8(settings_.recipient);
    // Without a password there is nothing to log in with.
    if (!settings_.password.empty()) {
        message.userName = platform::utf16ToUtf8(settings_.userName);
        message.password = platform::utf16ToUtf8(settings_.password);
    }
    message.subject = platform::utf16ToUtf8(settings_.subject);
    message.body = platform::utf16ToUtf8(text);
    // An empty string means that the mail was sent; anything else is the reason, and it goes to
    // the log without a second try.
    if (const std::string error = ports_.sendMail(message); !error.empty()) {
        ports_.log("Event report not sent: " + error + "\r\n");
    }
}

void EventReporter::startProgram() {
    const std::string named = platform::utf16ToWindows1252(settings_.program);
    // The program's name is one word of the command; a quote in it would end that word.
    if (named.empty() || named.find('"') != std::string::npos) {
        ports_.log("Event report not started: program \"" + named + "\" refused\r\n");
        return;
    }
    const std::filesystem::path program = platform::toOsPath(named);
    const std::u16string folder = platform::utf8ToUtf16(program.parent_path().string());
    // For /opt/tools/note with the parameter -v the folder is /opt/tools and the command
    // "/opt/tools/note" -v, if toOsPath() leaves the path as it is. The quotes hold a path with
    // blanks together; the parameter follows unquoted, so it can carry several words.
    const std::u16string command = u"\"" + platform::utf8ToUtf16(program.string()) + u"\"" +
                                   (settings_.parameter.empty() ? u"" : u" ") + settings_.parameter;
    const short result = ports_.executeCommand(folder, command);
    // -1 says that the program did not start, -2 that a signal ended it. Other results are not
    // logged.
    if (result == -1) {
        ports_.log("Event report not started: " + platform::utf16ToUtf8(command) + "\r\n");
    } else if (result == -2) {
        ports_.log("Event report program was ended by a signal: " + platform::utf16ToUtf8(command) + "\r\n");
    }
}

void eventNotifierCallback(int16_t event, bool withElementList, const char16_t* text) {
    // Events that arrive while no reporter is bound are dropped.
    if (platform::Binding<EventReporter>::isBound()) {
        platform::Binding<EventReporter>::current().onEvent(event, withElementList, text);
    }
}
