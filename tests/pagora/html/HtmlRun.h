#pragma once

// A display library run whose documentation folders doc and doc2 (with their jpg folders) stand
// beside the project folder, on a clock that the test sets, with helpers that read the pages back.

#include "interfaces/PagoraHtml.h"
#include "pagora/DisplayRun.h"
#include "pagora/html/DocText.h"
#include "pagora/html/HtmlWriter.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class HtmlRun : public DisplayRun {
protected:
    HtmlRun() {
        for (const char* sub : {"doc/jpg", "doc2/jpg"}) {
            std::filesystem::create_directories(folder.parent_path() / sub);
        }
        // Friday, 3 May 2024, 09:05:07.
        clock.time = {2024, 5, 3, 9, 5, 7, 0, 5, 124};
        platform::setClock(&clock);
    }
    ~HtmlRun() override { platform::setClock(nullptr); }

    std::filesystem::path doc() const { return folder.parent_path() / "doc"; }
    std::filesystem::path doc2() const { return folder.parent_path() / "doc2"; }

    // The bytes of a file of the documentation, empty when it is missing.
    static std::string bytesOf(const std::filesystem::path& path) { return platform::readFileBytes(path).value_or(""); }
    // A page's text after its byte-order mark; the test fails when the mark is missing.
    static std::u16string pageOf(const std::filesystem::path& path) {
        const std::string bytes = bytesOf(path);
        EXPECT_TRUE(bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") << path;
        return platform::decodeUtf16Le(bytes.size() >= 2 ? bytes.substr(2) : bytes);
    }
    static std::string textOf(const std::filesystem::path& path) { return platform::utf16ToUtf8(pageOf(path)); }

    HtmlWriter& writer() { return *library().html.writer; }

    platform::FakeClock clock;
};

// The three head lines of a page whose title is `title`, in the documentation language `language`.
inline std::string headLines(const std::string& title, int16_t language = 1) {
    return "<html> \n<head> \n<title>" + title + " - " +
           (language == 1 ? "Softwaredokumentation" : "Software documentation") +
           "</title> \n<link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> \n"
           "</head> \n<body> \n<font face=\"Arial\">\n";
}

inline const std::string closingText = "</font> \n</body> \n</html> \n";
inline const std::string backLink = "\n<br><a href=\"..\\doc\\printall.htm\" target=_top>zur\xC3\xBC"
                                    "ck zur Hauptseite</a>\n";
