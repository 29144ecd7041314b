#include "lumeno/run/ProjectIni.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/ProfileFile.h"

namespace {

constexpr std::size_t maxValueLength = 499;

std::filesystem::path configPath() {
    return FDresolveFile("config.ini", true);
}

// A project without its settings file runs on the defaults; say so once, not at every lookup. One
// that is there and cannot be read is an error: the run goes on with the defaults, but nothing may
// take the file for empty, and whoever started the run learns that it went wrong.
void reportUnreadableOnce(ProjectIniState& state, const std::filesystem::path& path) {
    const std::optional<std::string> problem = state.file.readProblem(path);
    if (!problem && platform::isReadableFile(path)) {
        return;
    }
    {
        std::lock_guard lock(state.mutex);
        if (!state.reported.insert(path).second) {
            return;
        }
    }
    const std::u16string name = platform::utf8ToUtf16(path.string());
    if (problem) {
        errHandler().send(ErrHandler::Severity::Error, u"config.ini kann nicht gelesen werden: " + name + u" (" +
                                                           platform::utf8ToUtf16(*problem) + u")");
        return;
    }
    errHandler().send(ErrHandler::Severity::Log,
                      u"config.ini kann nicht gelesen werden, es gelten die Vorgaben: " + name + u"\r\n");
}

} // namespace

std::string getProjectIniString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    const std::filesystem::path path = configPath();
    std::u16string value = platform::windows1252ToUtf16(defaultValue);
    if (!path.empty()) {
        ProjectIniState& state = projectIniState();
        reportUnreadableOnce(state, path);
        value = state.file.read(path, platform::windows1252ToUtf16(section), platform::windows1252ToUtf16(key), value);
    }
    if (value.size() > maxValueLength) {
        value.resize(maxValueLength);
    }
    return platform::utf16ToWindows1252(value);
}

void writeProjectIniString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    const std::filesystem::path path = configPath();
    std::string why = "no project folder";
    const bool written = !path.empty() && platform::writeProfileString(path, section, key, value, &why);
    if (!path.empty()) {
        projectIniState().file.forget();
    }
    if (!written) {
        errHandler().send(ErrHandler::Severity::Error,
                          u"config.ini: [" + std::u16string(section) + u"] " + std::u16string(key) +
                              u" konnte nicht geschrieben werden: " + platform::utf8ToUtf16(path.string()) + u" (" +
                              platform::utf8ToUtf16(why) + u")");
    }
}

ProjectIniState& projectIniState() {
    return RunBinding<ProjectIniState>::current();
}
