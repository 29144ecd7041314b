// The exported functions of the HTML writer as a caller meets them: nothing happens without a
// writer, the settings feed the pages, and the services that need no writer.

#include "pagora/html/HtmlRun.h"

namespace {

using WriterInterface = HtmlRun;

TEST_F(WriterInterface, WithoutAWriterNothingIsWrittenAndOpenModulAnswersMinusOne) {
    // Called twice, before the first export and after html_delete, the two situations in which no
    // writer exists.
    const auto callEverything = [] {
        html_write(u"x");
        html_writeass(u"x");
        html_writepage(u"x");
        html_writeoverview("x");
        html_writeMaskoverview(u"x");
        html_openass("Tab.htm");
        html_openpage(u"p.htm", u"P", u"M", 1);
        char tag[64] = "kept";
        html_closepage(tag, sizeof tag);
        EXPECT_STREQ(tag, "kept");
        html_smTableTitle("x");
        html_writepar();
        EXPECT_EQ(html_openModul("Modul_X.htm", u"X", u"", u""), -1);
        EXPECT_EQ(html_delete(), 0);
    };
    callEverything();
    html_ExportHtml(1);
    EXPECT_EQ(html_delete(), 0);
    // With the folders of the finished set gone, a file written by the second pass would have to
    // bring them back, which the checks below rule out.
    std::filesystem::remove_all(doc());
    std::filesystem::remove_all(doc2());
    callEverything();
    EXPECT_FALSE(std::filesystem::exists(doc()));
    EXPECT_FALSE(std::filesystem::exists(doc2()));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(WriterInterface, SettingsKeepTheirRules) {
    HtmlDocState& state = library().html;
    AddMainTitle("M\xFC \x96 \x80");
    // An empty title leaves the writer's title as it was but does reach the model settings, which
    // are empty afterwards.
    AddMainTitle("");
    EXPECT_EQ(state.mainTitle, u"M\u00FC \u2013 \u20AC") << "a Windows-1252 title";
    EXPECT_EQ(pagoraModelSettings().mainTitle, "");
    // An empty argument leaves its own value alone: here the project version keeps its default
    // 1.0; in the next call the compiler version keeps 4.6 while 250 is read as hundredths, 2.5.
    AddVersion("", "4.6.0s");
    EXPECT_FLOAT_EQ(state.projectVersion, 1.0f);
    EXPECT_FLOAT_EQ(state.compilerVersion, 4.6f);
    AddVersion("250", "");
    EXPECT_FLOAT_EQ(state.projectVersion, 2.5f);
    EXPECT_FLOAT_EQ(state.compilerVersion, 4.6f);
    setEHMI(0);
    setEHMI(1);
    EXPECT_FALSE(state.embeddedHmi);
    setUnicode(2);
    EXPECT_EQ(state.unicodeMode, 2);
}

TEST_F(WriterInterface, EightBitOverviewTextsAreUtf8OnlyInUnicodeMode2) {
    struct Case {
        int16_t mode;
        std::u16string units;
    } const cases[] = {
        {2, u"C:\u00FC"},
        {0, u"C:\u00C3\u00BC"},
        {1, u"C:\u00C3\u00BC"},
    };
    for (const Case& c : cases) {
        PagoraRun fresh;
        setUnicode(c.mode);
        html_ExportHtml(1);
        HtmlWriter& writer = *fresh.library().html.writer;
        const std::size_t before = writer.overviewText().size();
        // The bytes C3 BC are one character in UTF-8. Mode 2 decodes them to U+00FC; in modes 0
        // and 1 each byte becomes a character of its own, U+00C3 and U+00BC.
        html_writeoverview("\x43\x3A\xC3\xBC");
        EXPECT_EQ(writer.overviewText().substr(before), c.units) << c.mode;
        html_writeMaskoverview("\x43\x3A\xC3\xBC");
        html_delete();
        EXPECT_EQ(pageOf(doc() / "masks.htm").substr(headLines("").size(), c.units.size()), c.units);
    }
}

TEST_F(WriterInterface, TimeAndDateTextsComeFromTheClockAndNeverCut) {
    char text[40] = "";
    // The number holds the time as decimal digits: 9 * 10000 + 5 * 100 + 7 = 90507. It is returned
    // even without a buffer.
    EXPECT_DOUBLE_EQ(html_getTimeText(text, sizeof text), 90507.0);
    EXPECT_STREQ(text, "09:05:07");
    EXPECT_DOUBLE_EQ(html_getTimeText(nullptr, 0), 90507.0);
    char eight[8] = "x";
    html_getTimeText(eight, sizeof eight);
    EXPECT_STREQ(eight, "") << "no room for the zero";

    html_getDateText(text, sizeof text);
    EXPECT_STREQ(text, "03.05.2024");
    html_setDokuLang(2);
    std::string date;
    html_getDateText(date);
    EXPECT_EQ(date, "Friday, May 03, 2024");
    clock.time = {2024, 9, 25, 23, 59, 58, 0, 3, 269};
    html_getDateText(date);
    EXPECT_EQ(date, "Wednesday, September 25, 2024") << "longer than the old fixed buffer";
    // The date has 29 characters and needs 30 with the zero, so the result is empty instead of
    // cut.
    char short29[29] = "x";
    html_getDateText(short29, sizeof short29);
    EXPECT_STREQ(short29, "");
    std::string time;
    EXPECT_DOUBLE_EQ(html_getTimeText(time), 235958.0);
    EXPECT_EQ(time, "23:59:58");
}

TEST_F(WriterInterface, MessageTextsAndTheErrorBox) {
    char text[32] = "";
    html_getMessText(6, text, sizeof text);
    EXPECT_STREQ(text, "Fehler");
    html_setVisLang(2);
    // A number without a text gives this German fallback in language 2 as well.
    html_getMessText(99, text, sizeof text);
    EXPECT_STREQ(text, "Text fehlt");
    html_ErrorExit(7);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0], std::make_pair(std::string("Error"), std::string("Continue")));
}

TEST_F(WriterInterface, ASecondExportFinishesTheFirstSet) {
    html_ExportHtml(1);
    html_write(u"<p>first</p>");
    html_ExportHtml(0);
    // Read while the second set is still open: the first text has already reached the file, and
    // starting a set in mode 0 has not replaced it.
    EXPECT_NE(textOf(doc() / "doku.htm").find("<p>first</p>"), std::string::npos);
    EXPECT_EQ(html_delete(), 0);
}

} // namespace
