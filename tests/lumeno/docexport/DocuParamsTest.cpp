// The documentation parameters file: which values stay, which the model gives, where other lines
// go, how long lines are read, and script strings that survive their escaping.

#include "lumeno/docexport/DocuParams.h"

#include "lumeno/model/ModulWindows.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

std::string utf16(std::u16string_view text) {
    return platform::encodeUtf16Le(text, false);
}

// nullopt means that there is no file yet, which differs from a file that is empty. The values
// used by default are those that appear in `defaults`, so a test passes its own only when it is
// about them.
std::u16string rewritten(std::optional<std::u16string> old, const DocuParamValues& values = {u"Plant", u"1.2", u"T"}) {
    const std::optional<std::string> bytes = old ? std::optional<std::string>(utf16(*old)) : std::nullopt;
    return platform::decodeUtf16Le(rewriteDocuParams(bytes, values));
}

// The written line of the variable `key`, without its line end.
std::u16string lineOf(const std::u16string& file, std::u16string_view key) {
    // Takes the first place where the key occurs, so callers include the " =": "var projcode"
    // alone would also match projcode2. A key that is absent gives an empty string, which no
    // expected line equals.
    const std::size_t at = file.find(key);
    if (at == std::u16string::npos) {
        return {};
    }
    return file.substr(at, file.find(u"\r\n", at) - at);
}

// The whole file in its fixed order. Texts are quoted, margins are bare numbers with a blank
// before the semicolon. Three lines come from the model's values: projname2, version and doctitel.
const std::u16string defaults = u"var kztext = \"HEADER\";\r\n"
                                u"var fztext = \"FOOTER\";\r\n"
                                u"var mrginLeft = 30 ;\r\n"
                                u"var mrginRight = 30 ;\r\n"
                                u"var mrginTop = 100 ;\r\n"
                                u"var mrginBottom = 130 ;\r\n"
                                u"var custname = \"\";\r\n"
                                u"var projcode = \"Projekt Code\";\r\n"
                                u"var projcode2 = \"[ProjektCode]\";\r\n"
                                u"var projname = \"Projektname\";\r\n"
                                u"var projname2 = \"Plant\";\r\n"
                                u"var dokuname = \"Name des Dokuments:\";\r\n"
                                u"var projcodeunten = \"[ProjektCode]-FTS\";\r\n"
                                u"var copyright = \"\u00A9Copyright \";\r\n"
                                u"var ApplicationName = \"\";\r\n"
                                u"var SoftwareName = \"\";\r\n"
                                u"var version = \"1.2\";\r\n"
                                u"var doctitel = \"T\";\r\n";

TEST(DocuParams, WithoutAFileEveryVariableHasItsDefault) {
    EXPECT_EQ(rewritten(std::nullopt), defaults);
}

TEST(DocuParams, KeptValuesModelValuesAndOtherLines) {
    struct Case {
        const char* name;
        std::u16string file;
        std::u16string_view key;
        std::u16string line;
    };
    // The key of a variable includes the blank before the equals sign, which is why "mrginTop=" is
    // not recognised and projcode2 does not set projcode. A recognised line whose value cannot be
    // read, such as one with no closing quote, leaves the default in place.
    const Case cases[] = {
        {"a header is kept", u"var kztext = \"Kopf\";\r\n", u"var kztext =", u"var kztext = \"Kopf\";"},
        {"a file without header gets the default", u"var fztext = \"Fuss\";\r\n", u"var kztext =",
         u"var kztext = \"HEADER\";"},
        {"margin blanks are dropped", u"var mrginLeft =   12   ;\r\n", u"var mrginLeft =", u"var mrginLeft = 12 ;"},
        {"a margin without the blank is another line", u"var mrginTop= 5;\r\n", u"var mrginTop =",
         u"var mrginTop = 100 ;"},
        {"projcode2 is not projcode", u"var projcode2 = \"P2\";\r\n", u"var projcode =",
         u"var projcode = \"Projekt Code\";"},
        {"projcode2 keeps its own", u"var projcode2 = \"P2\";\r\n", u"var projcode2 =", u"var projcode2 = \"P2\";"},
        {"the model's name replaces the file's", u"var projname2 = \"Old\";\r\n", u"var projname2 =",
         u"var projname2 = \"Plant\";"},
        {"a value without closing quote stays", u"var projname = \"open\r\n", u"var projname =",
         u"var projname = \"Projektname\";"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lineOf(rewritten(c.file), c.key), c.line) << c.name;
    }
    const std::u16string withOthers = rewritten(u"// Kommentar\r\nvar kztext = \"K\";\r\nfunction f() {}\r\n");
    // The last 31 characters are the two other lines: 14 for the comment and 17 for the function,
    // line ends included. They follow the variables in their old order, and the kztext line
    // between them is gone because it was taken as a value.
    EXPECT_EQ(withOthers.substr(withOthers.size() - 31), u"// Kommentar\r\nfunction f() {}\r\n");
    // The unrecognised margin is carried over unchanged, so the file holds it as well as the
    // default line for mrginTop.
    EXPECT_EQ(lineOf(rewritten(u"var mrginTop= 5;\r\n"), u"var mrginTop= 5;"), u"var mrginTop= 5;");
}

TEST(DocuParams, ATitleWithABreakIsWrittenOnOneLine) {
    EXPECT_EQ(lineOf(rewritten(std::nullopt, {u"A\r\nB", u"1\n2", u"Line 1\r\nLine 2"}), u"var doctitel ="),
              u"var doctitel = \"Line 1  Line 2\";");
}

TEST(DocuParams, ALineLongerThanAReadIsTestedInParts) {
    // The key lies in the second part of the long line: it is taken; the first part stays as a line.
    const std::u16string filler(999, u'x');
    const std::u16string file = rewritten(filler + u"var kztext = \"late\";\r\n");
    EXPECT_EQ(lineOf(file, u"var kztext ="), u"var kztext = \"late\";");
    EXPECT_NE(file.find(filler), std::u16string::npos);
    // Finding the two joined would mean that the long line was also kept whole and the value
    // written twice.
    EXPECT_EQ(file.find(filler + u"var"), std::u16string::npos);
}

TEST(DocuParams, ScriptStringsAreEscapedAndReadBack) {
    // Holds each kind of character that needs an escape: quote, backslash, "</", a control
    // character and U+2028. An unescaped "</script>" would end the script element if the text
    // stood inside an HTML page, and older script engines take U+2028 for a line end. The "<" of
    // "<b>" stays as it is.
    const std::u16string title = u"say \"hi\" \\ </script><b>\x01\u2028";
    const std::u16string file = rewritten(std::nullopt, {u"P", u"1", title});
    EXPECT_EQ(lineOf(file, u"var doctitel ="), u"var doctitel = \"say \\\"hi\\\" \\\\ <\\/script><b>\\u0001\\u2028\";");
    EXPECT_EQ(unescapeScriptString(escapeScriptString(title)), title);
    // A kept value goes through the same escapes both ways.
    const std::u16string kept = rewritten(u"var kztext = \"a \\\"b\\\" <\\/x>\";\r\n");
    EXPECT_EQ(lineOf(kept, u"var kztext ="), u"var kztext = \"a \\\"b\\\" <\\/x>\";");
    // Rewriting the result once more must change nothing. If a kept value were escaped without
    // being unescaped first, its backslashes would grow with every export.
    EXPECT_EQ(lineOf(rewritten(kept), u"var kztext ="), u"var kztext = \"a \\\"b\\\" <\\/x>\";");
}

class DocuParamsFile : public RunTest {};

TEST_F(DocuParamsFile, IsRewrittenInTheEnvironmentFoldersVLeFolder) {
    // With no vLe folder the call writes nothing and does not create the folder either.
    writeDocuParams();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "vLe" / "docupars.js"));

    std::filesystem::create_directories(dir.path() / "vLe");
    ASSERT_TRUE(platform::writeFileAtomic(dir.path() / "vLe" / "docupars.js", utf16(u"var kztext = \"Mine\";\r\n")));
    // The title comes from the system settings and the project name from the root's info text;
    // both are read at the call, so they are set before it. The quotes in the title show that it
    // is escaped on this path too.
    systemSettings().title = "Plant \"A\"";
    modulWindowState().rootInfo = u"Project";
    writeDocuParams();
    const std::string bytes = platform::readFileBytes(dir.path() / "vLe" / "docupars.js").value_or("");
    // Guards the substr below and also fails when the file could not be read, since value_or gives
    // an empty string then.
    ASSERT_GE(bytes.size(), 2u);
    // The file is written without a UTF-16 byte order mark.
    EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE");
    const std::u16string file = platform::decodeUtf16Le(bytes);
    EXPECT_EQ(lineOf(file, u"var kztext ="), u"var kztext = \"Mine\";");
    EXPECT_EQ(lineOf(file, u"var doctitel ="), u"var doctitel = \"Plant \\\"A\\\"\";");
    EXPECT_EQ(lineOf(file, u"var projname2 ="), u"var projname2 = \"Project\";");
}

} // namespace
