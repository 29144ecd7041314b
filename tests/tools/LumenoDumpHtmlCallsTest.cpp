// lumeno-dump --calls with the HTML writer's exports: a script of calls writes a documentation set
// into the doc and doc2 folders beside the project, whose pages a browser's parser reads.

#include "platform/Codec.h"
#include "platform/Files.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One run takes the whole script, so later calls meet what earlier ones left open or closed. The
// test then checks three things in turn: the answer to each call, the raw bytes of the pages
// written, and the text of one module page and of the element list.
TEST(LumenoDumpHtmlCalls, AScriptOfCallsWritesADocumentationSetThatParsesAsHtml) {
    const TempFolder root;
    const std::filesystem::path project = root.path() / "project";
    std::filesystem::create_directories(project);
    copySampleProject(project);
    // Both output folders, each with its jpg folder, stand ready before the run. They lie beside
    // the project, not in it.
    for (const char* folder : {"doc/jpg", "doc2/jpg"}) {
        std::filesystem::create_directories(root.path() / folder);
    }
    // The text passes through two layers of quoting. The C++ literal \\\" reaches the script as
    // \", which keeps a quotation mark inside a quoted argument, and \\\\i reaches it as \\i.
    const Outcome outcome = runDumpWithInput(
        project, {"--calls"},
        "AddMainTitle \"Anlage & Co\"\n"
        "AddVersion 123 4.5\n"
        "setEHMI 1\n"
        "html_setDokuLang 2\n"
        "html_ExportHtml 1\n"
        "html_setDokumentationstyp 1\n"
        "html_openModul Modul_Pumpe.htm \"Pumpe <1>\" \"<b>Info</b>\" \"Eine Pumpe\"\n"
        "html_write \"<table border=2><tr><td>Druck</td><td>5 bar</td></tr></table>\"\n"
        "html_jpg2Modul Pumpe 240 128\n"
        "html_smTableTitle Ein\n"
        "html_smTableSection Eintritt 2\n"
        "html_smTableEntry x=1 \"Wert setzen\"\n"
        "html_smTableEntry y=2 \"\"\n"
        "html_smTableEnde\n"
        "html_closeModul\n"
        "html_openModul ../x.htm X \"\" \"\"\n"
        "html_openass Tab_W.htm\n"
        "html_writeass \"<h3 class=\\\"newpage\\\">Werte</h3><table border=2><tr><td>Druck</td><td>Num "
        "(Num.)</td><td>Wertebereich: 0..10<br>Standardwert: 5</td></tr></table>\"\n"
        "html_closeass\n"
        "html_AssToInhalt Tab_W.htm \"<h2>Werte</h2>\"\n"
        "html_steuerzeichen2html \"a\\\\ib\\\\nc\"\n"
        "html_writepar\n"
        "html_delete\n"
        "html_write late\n"
        "html_delete\n");
    // The script holds a page name that is refused and a write after the delete, yet the run as a
    // whole still has to succeed.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // There is one answer for each call, in script order, with "-" where the call gives no value.
    // html_openModul answers 0 for the page it opens and -1 for ../x.htm, which leads out of the
    // folder. The first html_delete answers 1 and the second 0, as nothing is left to delete, and
    // the write between them is still answered with "-".
    EXPECT_EQ(answers(outcome.out), "AddMainTitle -> -\n"
                                    "AddVersion -> -\n"
                                    "setEHMI -> -\n"
                                    "html_setDokuLang -> -\n"
                                    "html_ExportHtml -> -\n"
                                    "html_setDokumentationstyp -> -\n"
                                    "html_openModul -> 0\n"
                                    "html_write -> -\n"
                                    "html_jpg2Modul -> -\n"
                                    "html_smTableTitle -> -\n"
                                    "html_smTableSection -> -\n"
                                    "html_smTableEntry -> -\n"
                                    "html_smTableEntry -> -\n"
                                    "html_smTableEnde -> -\n"
                                    "html_closeModul -> -\n"
                                    "html_openModul -> -1\n"
                                    "html_openass -> -\n"
                                    "html_writeass -> -\n"
                                    "html_closeass -> -\n"
                                    "html_AssToInhalt -> -\n"
                                    "html_steuerzeichen2html -> a<i>b c</i>\n"
                                    "html_writepar -> -\n"
                                    "html_delete -> 1\n"
                                    "html_write -> -\n"
                                    "html_delete -> 0\n");

    std::vector<std::filesystem::path> pages;
    for (const char* folder : {"doc", "doc2"}) {
        // The iterator does not descend, so the jpg folders add nothing to the count. Its order is
        // unspecified, which is why the checks below hold for each page by itself.
        for (const auto& entry : std::filesystem::directory_iterator(root.path() / folder)) {
            if (entry.path().extension() == ".htm") {
                pages.push_back(entry.path());
            }
        }
    }
    EXPECT_EQ(pages.size(), 14u);
    for (const auto& page : pages) {
        // A page that cannot be read becomes an empty string and stops the test at the size check,
        // which names the page.
        const std::string bytes = platform::readFileBytes(page).value_or("");
        ASSERT_GE(bytes.size(), 2u) << page;
        // FF FE is the byte order mark of UTF-16 little endian. Each code unit takes two bytes, so
        // an odd size would mean a broken page.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << page;
        EXPECT_EQ(bytes.size() % 2, 0u) << page;
        // The exit code is not looked at: only complaints about encoding, entities or characters
        // count. The first letter is left off "ncoding" and "ntity" so that both spellings,
        // capital or small, are found.
        const Outcome lint = runTool("/usr/bin/xmllint", {"--html", "--noout", page.string()});
        for (const char* fault : {"ncoding", "ntity", "Char 0x"}) {
            EXPECT_EQ(lint.err.find(fault), std::string::npos) << page << ":\n" << lint.err;
        }
    }

    // The first two bytes are the byte order mark and are cut off before decoding.
    const std::u16string module = platform::decodeUtf16Le(
        platform::readFileBytes(root.path() / "doc2" / "Modul_Pumpe.htm").value_or("").substr(2));
    // Titles are escaped, so "Pumpe <1>" appears as "Pumpe &lt;1&gt;", while the table given to
    // html_write keeps its markup. The section's count of 2 becomes rowspan=2: its first entry,
    // x=1, shares the row of "Eintritt" and y=2 opens a row of its own. An empty text still yields
    // its cell.
    for (const std::u16string_view piece :
         {u"<title>Anlage &amp; Co - Pumpe &lt;1&gt;</title>", u"<h2 class=\"newpage\">Module: Pumpe &lt;1&gt;</h2>",
          u"<td>Druck</td><td>5 bar</td>", u"<img src=\"jpg\\Pumpe.png\" width=240 height=128>",
          u"<tr><td colspan=3><b>State: Ein</b></td></tr>\r\n<tr><td rowspan=2><b>Eintritt</b></td>\r\n"
          u"<td>x=1</td> <td>Wert setzen</td></tr>\r\n<tr><td>y=2</td> <td></td></tr>\r\n</table>\r\n"}) {
        EXPECT_NE(module.find(piece), std::u16string::npos) << platform::utf16ToUtf8(piece);
    }
    // This file is compared byte for byte without decoding, unlike the pages.
    const std::string text = platform::readFileBytes(root.path() / "doc" / "elemente.txt").value_or("");
    const std::string header = "Name\tTyp\tModul\tBeschreibung\tWertebereich\tStandardwert\tSelektion 1\t";
    // substr stops at the end of a shorter text, so a missing or empty file fails the comparison
    // here.
    EXPECT_EQ(text.substr(0, header.size()), header);
    // The row is drawn from the table given to html_writeass. The heading "Werte" and the first
    // cell "Druck" run together after the stars, "Num (Num.)" is split before the bracket, and
    // "Wertebereich: 0..10" and "Standardwert: 5" lose their labels but keep the blank after the
    // colon.
    EXPECT_NE(text.find("\r\n***WerteDruck\tNum \t(Num.)\t 0..10\t 5\t\r\n"), std::string::npos) << text;
    // The refused page name must also be reported on standard error, besides the -1 in the
    // answers.
    EXPECT_NE(outcome.err.find("../x.htm"), std::string::npos) << outcome.err;
}

} // namespace
