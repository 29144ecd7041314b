/*
 * Checks how the library finds its folders and files and how it reports what is wrong with them.
 * The first line of environ.def names a base folder; folderOf derives the base, doc and doc2
 * folders from it, and openDocFile opens files in them. Without a usable line the defaults apply:
 * the tool folder for fonts, and doc and doc2 beside the project. A report goes to the message
 * sink as a title and a body and to the log as a line, and the tests compare both, in the language
 * set for the run.
 */
#include "pagora/DisplayRun.h"

#include "platform/Codec.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

using LibraryFiles = DisplayRun;

// The words for missing begin with a blank because they are appended to a file or folder name, as
// in Datei a.htm fehlt.
TEST(LibraryMessages, TextsFollowTheLanguageAndUnknownNumbersSayTextMissing) {
    struct Case {
        int n;
        int16_t language;
        // Bytes above 0x7F are written as hex escapes, and the literal is split where the next
        // letter is a hex digit, such as the e after \xDF.
        std::string_view text;
    } const cases[] = {
        {12, 3, " missing"},
        {12, 1, " fehlt"},
        {13, 1, "Text fehlt"},
        {-1, 2, "Text fehlt"},
        {5, 1,
         "Visualisierer au\xDF"
         "erhalb des Displays"},
        {5, 2, "visualizer out of display"},
        {6, 1, "Fehler"},
        {6, 0, "Error"},
        {9, 1,
         "R\xFC"
         "cksetzen"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getMessText(c.n, c.language), c.text) << c.n << " in " << c.language;
    }
}

TEST_F(LibraryFiles, TheBaseLineOfEnvironDefLosesItsCrLfAndNamesTheFontFolder) {
    write("environ.def", "base\r\nsecond line\r\n");
    // The base name is relative and is looked up in the project folder, so this file lies in the
    // folder that environ.def names.
    write("base/note.txt", "found");
    EXPECT_EQ(library().files.readEnvironBase(), "base");
    FILE* file = library().files.openDocFile("note.txt", "rb", docfolder::base, 0);
    ASSERT_NE(file, nullptr);
    // Eight zeroed bytes for a text of five leave a terminator behind it, which EXPECT_STREQ
    // needs.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
    std::fclose(file);
    EXPECT_STREQ(text, "found");
    EXPECT_TRUE(sink.shown.empty());
}

TEST(EnvironBaseLine, TheFirstLineNamesTheBaseUpToItsLineEndOrAZeroByte) {
    using namespace std::string_view_literals;
    struct Case {
        // The row with a zero byte is written as an sv literal, which knows its length. Built from
        // a plain string it would end at the zero byte, and the case would test nothing.
        std::string_view bytes;
        std::string_view base;
    } const cases[] = {
        {"alt2/win", "alt2/win"},
        {"alt2/win\r\nsecond", "alt2/win"},
        {"alt2/win\n", "alt2/win"},
        // What follows a zero byte would lead elsewhere than the folder the system opens.
        {"alt2/win\0/../../etc\n"sv, "alt2/win"},
        {"\r\nalt2/win", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(environBaseLine(c.bytes), c.base) << c.bytes;
    }
}

TEST_F(LibraryFiles, FolderCodesNameTheBaseAndItsDocSiblingsResolvedOnTheText) {
    // The backslash counts as a separator, so the base is win/fonts. doc is a sibling of its last
    // part and becomes win/doc, not a folder below fonts.
    write("environ.def", "win\\fonts");
    // "win" itself need not exist: "..\doc" is taken off the text.
    EXPECT_EQ(library().files.folderOf(docfolder::doc), std::filesystem::path("win/doc"));
    EXPECT_EQ(library().files.folderOf(docfolder::doc2), std::filesystem::path("win/doc2"));
    EXPECT_EQ(library().files.folderOf(docfolder::base), std::filesystem::path("win/fonts"));
    // A code that is none of the named ones gives the base folder.
    EXPECT_EQ(library().files.folderOf(7), std::filesystem::path("win/fonts"));
}

TEST_F(LibraryFiles, WithoutEnvironDefFontsComeFromTheToolFolderAndPagesGoBesideTheProject) {
    EXPECT_EQ(library().files.folderOf(docfolder::base), std::filesystem::path(VORLANE_DATA_DIR));
    EXPECT_EQ(library().files.folderOf(docfolder::doc), folder.parent_path() / "doc");
    EXPECT_EQ(library().files.folderOf(docfolder::doc2), folder.parent_path() / "doc2");
    // The run goes on; one line in the log says why.
    library().files.folderOf(docfolder::doc);
    const std::string log = logText();
    EXPECT_NE(log.find("environ.def not found"), std::string::npos) << log;
    // The first and the last find agree, so the line stands in the log exactly once although the
    // folders were asked for four times.
    EXPECT_EQ(log.find("environ.def not found"), log.rfind("environ.def not found")) << log;
}

// A folder of that name opens but gives no bytes; a FIFO would wait for a writer for good and a
// device gives bytes without end: none of them is read.
TEST_F(LibraryFiles, AnEnvironDefThatCannotBeReadIsReportedOnceAndTheDefaultsServe) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so each case can bring its
        // own way to create the entry.
        void (*make)(const std::filesystem::path& file);
        const char* why;
    };
    const Case cases[] = {
        {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
         "(Is a directory)"},
        {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "(is a named pipe, not a file)"},
        {"a link to /dev/zero",
         [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); },
         "(is a device, not a file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh run: the file is read once a run.
        run.reset();
        // The old run is destroyed before this line, so that two runs do not exist side by side.
        // The new one does not know the sink yet and gets it next.
        run = std::make_unique<PagoraRun>();
        run->setMessageSink(sink);
        sink.shown.clear();
        // The log goes on across the cases, so the search below starts at its present length and
        // cannot hit the report of an earlier case.
        const std::size_t logged = logText().size();
        c.make(folder / "environ.def");
        EXPECT_EQ(library().files.readEnvironBase(), "");
        EXPECT_EQ(library().files.folderOf(docfolder::doc), folder.parent_path() / "doc");
        // Two calls needed the base folder, but only one box may appear.
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0], std::make_pair(std::string("Fehler"), std::string("environ.def : read/write error")));
        // The box carries only the plain error; the reason in brackets is found in the log, and it
        // differs by the kind of entry.
        EXPECT_NE(logText().find(std::string("environ.def : read/write error ") + c.why, logged), std::string::npos)
            << logText();
        // This removes the entry itself. For the link to the device it is the link that goes, not
        // its target.
        std::filesystem::remove(folder / "environ.def");
    }
}

TEST_F(LibraryFiles, AnEnvironDefLineLongerThanTheLimitIsReportedWithFileAndLineAndNotCut) {
    // With the five characters of alt2/ in front, the line is over the limit by five even before
    // its line end.
    const std::string base = "alt2/" + std::string(environLineLimit, 'w');
    write("environ.def", base + "\r\n");
    EXPECT_EQ(library().files.readEnvironBase(), "");
    // Not a folder cut from the name: the defaults serve.
    EXPECT_EQ(library().files.folderOf(docfolder::doc), folder.parent_path() / "doc");
    // Reading the base and asking for a folder together give one box.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0], std::make_pair(std::string("Fehler"), "environ.def, line 1: longer than " +
                                                                       std::to_string(environLineLimit) +
                                                                       " bytes, no base folder taken"));
    EXPECT_NE(logText().find("environ.def, line 1: longer than"), std::string::npos);
    // A line that just fits is taken whole.
    const std::string fits(environLineLimit - 2, 'w');
    // The limit includes the line end: limit minus 2 characters plus CR and LF come to exactly the
    // limit, and the name is taken.
    write("environ.def", fits + "\r\n");
    EXPECT_EQ(library().files.readEnvironBase(), fits);
}

TEST_F(LibraryFiles, AMissingDocFolderReportsMinus35AndThePageItsOwnMinus30) {
    write("environ.def", "win");
    // The base is win, so doc is its sibling in the project folder. Nobody has created it, and
    // opening a page for writing must fail instead of making it.
    EXPECT_EQ(library().files.openDocFile("print.htm", "w+b", docfolder::doc, 0), nullptr);
    // openDocFile has reported the folder with the box for -35. The report for the page itself is
    // a separate step with its own code, hence two boxes in this order.
    library().files.reportFileError(-30, "print.htm", 0);
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0], std::make_pair(std::string("Fehler"), std::string("Verzeichnis doc fehlt")));
    EXPECT_EQ(sink.shown[1], std::make_pair(std::string("Fehler"), std::string("Datei print.htm fehlt")));
    const std::string log = logText();
    // Each report a line of its own.
    EXPECT_NE(log.find("Verzeichnis doc fehlt\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Datei print.htm fehlt\r\n"), std::string::npos) << log;
}

TEST_F(LibraryFiles, AFileMissingInAnExistingFolderIsReportedWithItsPathUnlessQuiet) {
    write("environ.def", "win");
    std::filesystem::create_directories(folder / "doc");
    html_setVisLang(2);
    // The last argument 1 asks for silence: the result is still null, but no box appears. The same
    // call with 0 reports.
    EXPECT_EQ(library().files.openDocFile("gone.htm", "rb", docfolder::doc, 1), nullptr);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(library().files.openDocFile("gone.htm", "rb", docfolder::doc, 0), nullptr);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].first, "Error");
    // Language 2 makes title and body English, and the path is shown relative to the project
    // folder, with a slash.
    EXPECT_EQ(sink.shown[0].second, "File doc/gone.htm missing");
}

// A file of the folder that is there but is a named pipe or a device is named as what it is, not as
// missing, and is not waited for.
TEST_F(LibraryFiles, AFileThatIsAPipeOrADeviceIsReportedAsWhatItIs) {
    write("environ.def", "win");
    std::filesystem::create_directories(folder / "doc");
    // Nobody ever writes to this pipe, so an ordinary open for reading would hang the test instead
    // of failing.
    ASSERT_EQ(::mkfifo((folder / "doc" / "pipe.htm").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "doc" / "zero.htm");
    html_setVisLang(2);
    const std::pair<const char*, const char*> cases[] = {{"pipe.htm", "is a named pipe, not a file"},
                                                         {"zero.htm", "is a device, not a file"}};
    for (const auto& [name, why] : cases) {
        sink.shown.clear();
        EXPECT_EQ(library().files.openDocFile(name, "rb", docfolder::doc, 0), nullptr) << name;
        // ASSERT keeps the next line from reading a box that is not there.
        ASSERT_EQ(sink.shown.size(), 1u) << name;
        EXPECT_EQ(sink.shown[0].second, std::string("File doc/") + name + ": " + why);
        // The CR LF in the search text shows that the log line ends with the reason and nothing
        // follows it.
        EXPECT_NE(logText().find(sink.shown[0].second + "\r\n"), std::string::npos) << logText();
    }
}

// The code selects how the body is built. -37 ignores the text and takes the message of the given
// number, so 13 ends as Text fehlt. -35 speaks of a folder, -32 and -27 of a file. The text goes
// in unchanged, with its backslash.
TEST_F(LibraryFiles, ReportCodesBuildTheirBodies) {
    struct Case {
        int16_t code;
        std::string_view text;
        int16_t number;
        // The letter after \xFC is an h, which is no hex digit, so this literal needs no split.
        std::string_view body;
    } const cases[] = {
        {-37, "", 13, "Text fehlt"},
        {-37, "", 7, "Fortf\xFChren"},
        {-35, "win\\doc", 0, "Verzeichnis win\\doc fehlt"},
        {-32, "a.htm", 0, "Datei a.htm fehlt"},
        {-27, "256Coltab.bmp", 0, "Datei 256Coltab.bmp fehlt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(library().files.fileErrorText(c.code, c.text, c.number), c.body) << c.code;
    }
}

} // namespace
