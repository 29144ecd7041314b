/*
 * Checks how CCommInterface carries parameter sets between files, the connection's memory images
 * and the controller. A .par file is compared with the project and passed on as a block, an .xml
 * file is imported through the fake plug-in and merged with standard values, and saving hands the
 * image's values to the plug-in for export. The struct list ties each name to a byte offset, and
 * the tests check the bytes at those offsets. ProtocolRig holds the fakes that are set up
 * beforehand and looked at afterwards: connection, plug-ins, application, window and project
 * folder.
 */
#include "common/values/CCommInterface.h"

#include "ProtocolFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The last column is the byte offset within the element's area. In the parameter block bytes 0 to
// 5 hold the head, then come M.Short at 6, M.Float at 8, M.Text at 12 to 17 and M.Byte at 18,
// which fits a length of 20. M.Sys and M.Proc have offsets in areas of their own. M.In is an
// input, which the expected exports and protocols leave out.
const char* const structList = "1 CtrID\n"
                               "--------\n"
                               "000001\tSHORT\t2\tP0\tPAR\tM.Short\t1.0000\t6\n"
                               "000002\tFLOAT\t4\tP0\tPAR\tM.Float\t1.0000\t8\n"
                               "000003\tSTRING\t6\tP0\tPAR\tM.Text\t1.0000\t12\n"
                               "000004\tLONG\t4\tP0\t_SYSTEM\tM.Sys\t1.0000\t6\n"
                               "000005\tULONG\t4\tM0\tPROCESS\tM.Proc\t1.0000\t8\n"
                               "000006\tBYTE\t1\tP0\tPAR\tM.Byte\t1.0000\t18\n"
                               "000007\tSHORT\t2\tM0\tAI\tM.In\t1.0000\t0\n";

// Length, device id and version in the PC's order, then the values.
std::string parFile(int16_t length, int16_t deviceId, int16_t version, std::size_t size) {
    // The real size is independent of the length in the head, so a test can make the two disagree.
    // The filler 0x11 makes the body differ from a zeroed block.
    std::string bytes(size, '\x11');
    const int16_t head[3] = {length, deviceId, version};
    // A head field is written only if both its bytes fit: a size of 4 gets the length and the
    // device id, but no version.
    for (std::size_t i = 0; i < 3 && 2 * i + 1 < size; ++i) {
        platform::storeLittleEndian(bytes.data() + 2 * i, head[i]);
    }
    return bytes;
}

std::string path(const ProtocolRig& rig, const std::string& name) {
    return (rig.project.path() / name).string();
}

// Only path and text are set; the kind keeps the default of parValue.
parValue value(const std::string& path, const std::u16string& text) {
    parValue v;
    v.path = path;
    v.value = text;
    return v;
}

// A project of version 0 and device id 7 whose parameters are 20 bytes long, simulated.
void setUpProject(ProtocolRig& rig) {
    // The type is forced so that M.Float is held as the bits of a float. A FLOAT that is not
    // forced is held as an integer, as M.Scaled is in the round trip further down.
    rig.plugIn->forcedTypes["M.Float"] = 6;
    rig.plugIn->parameterVersion = 0;
    // The 7 that the device id in a file's head is compared with, kept under controller 1.
    rig.plugIn->projectVersions[1] = 7;
    rig.connection.setStoredParamLength(20);
    // Tests of a controller visualisation put 1 here instead, before they call make().
    rig.application->start = 2;
}

class ParameterFiles : public ::testing::Test {
protected:
    // The rig is a member and so complete before this body runs; derived fixtures add to a project
    // that is already set up.
    ParameterFiles() { setUpProject(rig); }
    std::string path(const std::string& name) { return (rig.project.path() / name).string(); }

    ProtocolRig rig{structList};
};

// A .par file has to agree with the project in length, version and device id, and its real size
// must match as well. Mismatches are all reported, in the order 10030, 10031, 10035, instead of
// stopping at the first. With a head that says 20, both 14 and 26 bytes on disk give 10030. The
// ending is matched by case: "a.PAR" is passed over as silently as "a.txt".
TEST(ParameterFilesTable, AParFileIsSentOnlyWhenItsHeadAndSizeFit) {
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        std::vector<int32_t> messages;
        bool sent;
    };
    const std::vector<Case> cases{
        {"fits", "a.par", parFile(20, 7, 0, 20), {}, true},
        {"length", "a.par", parFile(21, 7, 0, 20), {10030}, false},
        {"version", "a.par", parFile(20, 7, 3, 20), {10031}, false},
        {"device", "a.par", parFile(20, 9, 0, 20), {10035}, false},
        {"all three in order", "a.par", parFile(22, 9, 3, 20), {10030, 10031, 10035}, false},
        {"cut short of its head's length", "a.par", parFile(20, 7, 0, 14), {10030}, false},
        {"longer than the image", "a.par", parFile(20, 7, 0, 26), {10030}, false},
        {"ending in capitals", "a.PAR", parFile(20, 7, 0, 20), {}, false},
        {"foreign ending", "a.txt", parFile(20, 7, 0, 20), {}, false},
    };
    for (const Case& c : cases) {
        // Each case gets a rig of its own, so that messages and blocks of one case cannot count in
        // the next.
        ProtocolRig local(structList);
        setUpProject(local);
        local.project.write(c.file, c.bytes);
        auto comm = local.make();
        comm->loadParameterFile((local.project.path() / c.file).string().c_str(), 20);
        EXPECT_EQ(local.application->messages, c.messages) << c.name;
        EXPECT_EQ(!local.connection.sentParameters.empty(), c.sent) << c.name;
        if (c.sent) {
            // The file goes out unchanged, head included. Only its 20 bytes are compared, not what
            // may follow them in the block.
            EXPECT_EQ(std::string(local.connection.sentParameters.begin(), local.connection.sentParameters.begin() + 20),
                      c.bytes);
        }
        // The transfer is opened and closed once even when the file is refused, so no path may
        // return between the two.
        EXPECT_EQ(local.connection.transfersBegun, 1) << c.name;
        EXPECT_EQ(local.connection.transfersEnded, 1) << c.name;
        // A .par file, or one with a foreign ending, must not reach the plug-in's import.
        EXPECT_EQ(local.protocolPlugIn->importedFrom, "") << c.name;
    }
}

TEST_F(ParameterFiles, AParFileOfAControllerVisualisationGoesIntoTheImageAndTheRecording) {
    // Replaces the 2 from setUpProject() before the interface is made. With 1 the block is not
    // sent but copied into the parameter image, and one parameter record is noted by the engine.
    rig.application->start = 1;
    const std::string bytes = parFile(20, 7, 0, 20);
    rig.project.write("b.par", bytes);
    auto comm = rig.make();
    comm->loadParameterFile(path("b.par").c_str(), 20);
    EXPECT_TRUE(rig.connection.sentParameters.empty());
    const uint8_t* image = rig.connection.memoryImage(CConnection::parameterArea);
    EXPECT_EQ(std::string(image, image + 20), bytes);
    EXPECT_EQ(rig.engine.parameterRecords, 1);
}

// Prepares a file with one of each kind of trouble: M.Short and M.Float are good, M.Unknown is not
// in the list, M.Byte has a value that is no number, and M.Text, M.Sys and M.Proc are lacking. The
// plug-in has standard values for the last four of the project's own.
class ParameterFilesImport : public ParameterFiles {
protected:
    ParameterFilesImport() {
        FakeProtocolPlugIn& plugIn = *rig.protocolPlugIn;
        // Length, device id and version as texts, equal to the project's, so that neither 30066
        // nor 30067 is asked.
        plugIn.fileHeader = {"20", "7", "0"};
        plugIn.fileValues = {value("M.Short", u"-5"), value("M.Float", u"2.5"), value("M.Unknown", u"1"),
                             value("M.Byte", u"bad")};
        // The plug-in gives a number's standard value as its scaled integer and a text's as the text.
        plugIn.standardValues = {{"M.Sys", "12"}, {"M.Proc", "3.5"}, {"M.Byte", "9"}};
        plugIn.standardTexts = {{"M.Text", u"abc"}};
        plugIn.descriptions["M.Text"] = u"The name of the thing, which is longer than fifty characters";
        // The system block's length: M.Sys starts at 6 and takes 4 bytes, which makes 10.
        platform::storeLittleEndian<int16_t>(rig.connection.memoryImage(CConnection::systemArea), 10);
        // Eight bytes of head in front of M.Proc at offset 8. The import has to send them on
        // unchanged, so they must be in the image beforehand.
        std::memcpy(rig.connection.memoryImage(CConnection::processArea), "\x08\x00\x07\x00\x01\x00\x00\x00", 8);
    }
};

// Follows one import through all three areas and into the protocol. Values come from the file
// where they are usable and otherwise from the plug-in's standards; the names that were lacking or
// unknown are then written to ParamProtokoll.txt.
TEST_F(ParameterFilesImport, MissingAndUnknownParametersAreFilledSentAndListed) {
    auto comm = rig.make();
    comm->loadParameterFile(path("set.xml").c_str(), 20);

    EXPECT_EQ(rig.protocolPlugIn->importedFrom, path("set.xml"));
    const std::vector<uint8_t>& sent = rig.connection.sentParameters;
    // The whole 65536-byte buffer is handed over, although the set itself is 20 bytes long. The
    // check is an ASSERT because the lines below read at fixed offsets.
    ASSERT_EQ(sent.size(), 65536U);
    // The block holds every parameter of the project, the missing ones with their standard values:
    // its length is the project's, not the file's grown by what it lacked.
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(sent.data()), 20);
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(sent.data() + 2), 7);
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(sent.data() + 4), 0);
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(sent.data() + 6), -5);
    EXPECT_EQ(platform::floatFromBits(platform::loadLittleEndian<uint32_t>(sent.data() + 8)), 2.5F);
    // The three letters leave three of the six bytes, which must be zero. The explicit length
    // keeps the zeros in the expected string.
    EXPECT_EQ(std::string(sent.begin() + 12, sent.begin() + 18), std::string("abc\0\0\0", 6));
    // Out of range in the file: the standard value.
    EXPECT_EQ(sent[18], 9);
    ASSERT_EQ(rig.connection.sentSystem.size(), 65536U);
    // The head's length survives from the image, and M.Sys gets its standard value 12 at offset 6.
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(rig.connection.sentSystem.data()), 10);
    EXPECT_EQ(platform::loadLittleEndian<int32_t>(rig.connection.sentSystem.data() + 6), 12);
    ASSERT_EQ(rig.connection.sentProcess.size(), 65536U);
    EXPECT_EQ(std::string(rig.connection.sentProcess.begin(), rig.connection.sentProcess.begin() + 8),
              std::string("\x08\x00\x07\x00\x01\x00\x00\x00", 8));
    // The first "." of a ULONG's standard value goes.
    EXPECT_EQ(platform::loadLittleEndian<uint32_t>(rig.connection.sentProcess.data() + 8), 35U);
    // The import reads the process area once.
    EXPECT_EQ(rig.connection.processReads, 1);

    const std::string dashes = "\r\n----------------------------------------------";
    // Both sections appear, each under its heading and a dashed line. M.Byte is not listed
    // although its value was replaced, because the file did name it. The description of M.Text is
    // cut after 50 characters, which leaves the blank behind "fifty". M.Proc shows 35, the number
    // after its point was dropped, not 3.5.
    const std::string expected = "\r\n<ParamsNichtInXmlDateiVorhanden> :" + dashes +
                                 "\r\n\tM.Proc ()\t35"
                                 "\r\n\tM.Sys ()\t12"
                                 "\r\n\tM.Text (The name of the thing, which is longer than fifty )\tabc"
                                 "\r\n\r\n<ParamsNichtImDesignVorhanden> :" +
                                 dashes + "\r\n\tM.Unknown";
    EXPECT_EQ(rig.project.read("ParamProtokoll.txt"), expected);
    // The test sets no answer for 30068, and the protocol is then opened; a false answer keeps it
    // closed, as other tests here use it.
    EXPECT_EQ(rig.window->questions, std::vector<int32_t>{30068});
    ASSERT_EQ(rig.window->opened.size(), 1U);
    EXPECT_EQ(rig.window->opened[0].filename(), "ParamProtokoll.txt");
}

TEST_F(ParameterFilesImport, AParameterWithoutStandardValueGoesWithoutValueAndALongTextIsCutWithAWord) {
    // A file of another project: the numbers it lacks have no standard value here, and its text is
    // longer than the project's element holds.
    FakeProtocolPlugIn& plugIn = *rig.protocolPlugIn;
    // M.Text has 18 characters for an element of six bytes. M.Byte is usable this time, so it
    // needs no standard value.
    plugIn.fileValues = {value("M.Text", u"Zulauf Nord Becken"), value("M.Byte", u"4")};
    // Replaces the fixture's standards: M.Short and M.Float are neither in the file nor here,
    // which is what leads to the markers.
    plugIn.standardValues = {{"M.Sys", "12"}, {"M.Proc", "3"}};
    auto comm = rig.make();
    comm->loadParameterFile(path("other.xml").c_str(), 20);

    const std::vector<uint8_t>& sent = rig.connection.sentParameters;
    ASSERT_EQ(sent.size(), 65536U);
    // The default markers are taken from the type itself, so the test does not depend on their
    // numbers.
    const NoValueMarkers markers;
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(sent.data() + 6), markers.shortMarker);
    EXPECT_EQ(platform::floatFromBits(platform::loadLittleEndian<uint32_t>(sent.data() + 8)), markers.floatMarker);
    // Five characters and the zero fill the six bytes.
    EXPECT_EQ(std::string(sent.begin() + 12, sent.begin() + 18), std::string("Zulau\0", 6));
    EXPECT_EQ(sent[18], 4);
    // The cut is reported once, as 30071 with the element's name; the import goes on all the same.
    EXPECT_EQ(rig.window->messagesWithText, std::vector<std::string>{"30071 M.Text"});
    // The protocol says which parameters went without value.
    const std::string protocol = rig.project.read("ParamProtokoll.txt");
    // These two are searched for on their own, since the protocol also lists M.Sys and M.Proc with
    // their standard values.
    EXPECT_NE(protocol.find("\r\n\tM.Float ()\tNOVALUE"), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("\r\n\tM.Short ()\tNOVALUE"), std::string::npos) << protocol;
}

// A file's names come from the root ("Root.M.Short"), as the compilation's struct.lst writes them
// and the reader makes them absolute; a list written by hand may name the same elements below the
// root. Either way each value reaches its element, and nothing is taken for missing or unknown.
TEST(ParameterFilesTable, NamesFromTheRootMatchTheListEitherWay) {
    std::string rooted = structList;
    // Turns each "\tM." into "\tRoot.M.". The next search starts six characters on, past the tab
    // and the five inserted characters. The column "M0" is not touched, as it has no point after
    // the M.
    for (std::size_t at = rooted.find("\tM."); at != std::string::npos; at = rooted.find("\tM.", at + 6)) {
        rooted.insert(at + 1, "Root.");
    }
    for (const bool listFromTheRoot : {false, true}) {
        ProtocolRig local(listFromTheRoot ? rooted : std::string(structList));
        setUpProject(local);
        // setUpProject() forces the type under the short name only; with both names set, M.Float
        // is forced whichever way the list spells it.
        local.plugIn->forcedTypes["Root.M.Float"] = 6;
        FakeProtocolPlugIn& plugIn = *local.protocolPlugIn;
        plugIn.fileHeader = {"20", "7", "0"};
        // All six parameters of the project are given, so an entry in the protocol could only come
        // from a name that failed to match.
        plugIn.fileValues = {value("Root.M.Short", u"-5"), value("Root.M.Float", u"2.5"),
                             value("Root.M.Text", u"Nord"), value("Root.M.Byte", u"4"),
                             value("Root.M.Sys", u"12"), value("Root.M.Proc", u"3")};
        auto comm = local.make();
        comm->loadParameterFile(path(local, "set.xml").c_str(), 20);
        const std::vector<uint8_t>& sent = local.connection.sentParameters;
        ASSERT_EQ(sent.size(), 65536U) << listFromTheRoot;
        EXPECT_EQ(platform::loadLittleEndian<int16_t>(sent.data() + 6), -5) << listFromTheRoot;
        EXPECT_EQ(platform::floatFromBits(platform::loadLittleEndian<uint32_t>(sent.data() + 8)), 2.5F);
        EXPECT_EQ(std::string(sent.begin() + 12, sent.begin() + 18), std::string("Nord\0\0", 6)) << listFromTheRoot;
        EXPECT_EQ(sent[18], 4) << listFromTheRoot;
        // No question and no protocol text: had the names not matched, they would have been listed
        // both as missing and as unknown.
        EXPECT_TRUE(local.window->questions.empty()) << listFromTheRoot;
        EXPECT_EQ(local.project.read("ParamProtokoll.txt"), "") << listFromTheRoot;
    }
}

// A differing version asks 30066 and a differing device id 30067, in that order. A no to either
// ends the import before a block is sent or a protocol written. In the last case both are
// accepted, and 30068 follows because the file holds only M.Short and the rest is missing.
TEST(ParameterFilesTable, DifferingHeadsAskAndANoSendsNothing) {
    struct Case {
        const char* name;
        parHeader header;
        std::map<int32_t, bool> answers;
        std::vector<int32_t> questions;
        bool sent;
    };
    const std::vector<Case> cases{
        {"version, no", {"20", "7", "3"}, {{30066, false}}, {30066}, false},
        {"device, no", {"20", "9", "0"}, {{30067, false}}, {30067}, false},
        {"both, yes", {"20", "9", "3"}, {{30066, true}, {30067, true}, {30068, false}}, {30066, 30067, 30068}, true},
    };
    for (const Case& c : cases) {
        ProtocolRig local(structList);
        setUpProject(local);
        local.protocolPlugIn->fileHeader = c.header;
        local.protocolPlugIn->fileValues = {value("M.Short", u"1")};
        local.window->answers = c.answers;
        auto comm = local.make();
        // Calls the import directly; the tests above reach it through loadParameterFile() and the
        // file's ending.
        comm->importParametersXml((local.project.path() / "x.xml").string().c_str(), 20);
        EXPECT_EQ(local.window->questions, c.questions) << c.name;
        EXPECT_EQ(!local.connection.sentParameters.empty(), c.sent) << c.name;
        // In the accepted case 30068 is answered with no, yet the protocol must exist: the answer
        // decides about showing it, not about writing it.
        EXPECT_EQ(std::filesystem::exists(local.project.path() / "ParamProtokoll.txt"), c.sent) << c.name;
        if (c.sent) {
            // The project's version and device id replace the file's.
            EXPECT_EQ(platform::loadLittleEndian<int16_t>(local.connection.sentParameters.data() + 2), 7);
            EXPECT_EQ(platform::loadLittleEndian<int16_t>(local.connection.sentParameters.data() + 4), 0);
        }
    }
}

TEST_F(ParameterFilesImport, AFileThatDoesNotReadEndsTheImport) {
    // The fixture's file values are still in place, so this shows that the result 0 alone stops
    // the import, before a block is sent or a protocol written.
    rig.protocolPlugIn->importResult = 0;
    auto comm = rig.make();
    comm->importParametersXml(path("broken.xml").c_str(), 20);
    EXPECT_TRUE(rig.connection.sentParameters.empty());
    EXPECT_FALSE(std::filesystem::exists(rig.project.path() / "ParamProtokoll.txt"));
}

TEST_F(ParameterFilesImport, AProtocolThatCannotBeShownIsReportedAsSuchNotAsMissing) {
    // Lets the window fail to open the file, while writing it still works.
    rig.window->openWorks = false;
    auto comm = rig.make();
    comm->importParametersXml(path("set.xml").c_str(), 20);
    // It was written; the opener failed, which the log names.
    EXPECT_TRUE(std::filesystem::exists(rig.project.path() / "ParamProtokoll.txt"));
    // The list holds number and text joined by a blank, so "10017 " is the message with an empty
    // text.
    EXPECT_EQ(rig.window->messagesWithText, std::vector<std::string>{"10017 "});
    EXPECT_NE(rig.project.read("Common.log").find("xdg-open: No such file or directory"), std::string::npos);
}

TEST_F(ParameterFiles, SavingListsTheImagesInReverseOrderWithTheHeaderApart) {
    uint8_t* parameters = rig.connection.memoryImage(CConnection::parameterArea);
    // The exported header is taken from these image bytes: it says 34, although saveParameters()
    // is called with 20.
    platform::storeLittleEndian<int16_t>(parameters, 34);
    platform::storeLittleEndian<int16_t>(parameters + 2, 7);
    platform::storeLittleEndian<int16_t>(parameters + 4, 0);
    platform::storeLittleEndian<int16_t>(parameters + 6, -5);
    platform::storeLittleEndian(parameters + 8, platform::floatBits(2.5F));
    // Above 127, so the export shows whether a BYTE is read as unsigned: "200", not "-56".
    parameters[18] = 200;
    platform::storeLittleEndian<int32_t>(rig.connection.memoryImage(CConnection::systemArea) + 6, -3);
    // Outside a controller visualisation the process values follow the simulation's head (10 bytes
    // and the two lengths 4 and 6), less 8.
    uint8_t* status = rig.connection.memoryImage(CConnection::statusArea);
    platform::storeLittleEndian<int16_t>(status + 2, 4);
    platform::storeLittleEndian<int16_t>(status + 4, 6);
    // The head of 10 and the lengths 4 and 6 make 20, less 8 is 12; the offset 8 of M.Proc then
    // leads to byte 20.
    platform::storeLittleEndian<uint32_t>(status + 20, 123456);

    auto comm = rig.make();
    comm->saveParameters(20);
    const FakeProtocolPlugIn& plugIn = *rig.protocolPlugIn;
    ASSERT_EQ(plugIn.exports, 1);
    EXPECT_EQ(plugIn.exportedHeader.paramLength, "34");
    EXPECT_EQ(plugIn.exportedHeader.deviceId, "7");
    EXPECT_EQ(plugIn.exportedHeader.paramVersion, "0");
    // The order is that of the struct list read backwards, without M.In. The kind is 4 for PAR
    // elements, 19 for PROCESS and 21 for _SYSTEM. The empty M.Text is exported as one blank, and
    // M.Float with four decimals.
    const std::vector<std::tuple<std::string, std::u16string, int16_t>> expected{
        {"M.Byte", u"200", 4}, {"M.Proc", u"123456", 19}, {"M.Sys", u"-3", 21},
        {"M.Text", u" ", 4},   {"M.Float", u"2.5000", 4}, {"M.Short", u"-5", 4},
    };
    // The sizes must agree before the loop indexes one list by the length of the other.
    ASSERT_EQ(plugIn.exportedValues.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plugIn.exportedValues[i].path, std::get<0>(expected[i]));
        EXPECT_EQ(plugIn.exportedValues[i].value, std::get<1>(expected[i])) << std::get<0>(expected[i]);
        EXPECT_EQ(plugIn.exportedValues[i].kind, std::get<2>(expected[i]));
    }
}

// Every type of parameter, saved from the image and loaded back from what was saved, goes out as the
// very bytes it had, in either byte order: an empty text, an unsigned long above 2^31 and forced
// floats and doubles that four decimals cannot hold included.
TEST(ParameterFilesTable, ASavedSetLoadsBackAsTheSameImage) {
    // M.Float and M.Scaled are both FLOAT, but only M.Float is forced below, so both ways of
    // holding one are covered. M.Scaled carries a factor after its offset.
    const char* const everyType = "1 CtrID\n"
                                  "--------\n"
                                  "000001\tSHORT\t2\tP0\tPAR\tM.Short\t1.0000\t8\n"
                                  "000002\tUSHORT\t2\tP0\tPAR\tM.UShort\t1.0000\t10\n"
                                  "000003\tFLOAT\t4\tP0\tPAR\tM.Float\t1.0000\t12\n"
                                  "000004\tFLOAT\t4\tP0\tPAR\tM.Scaled\t1.0000\t16,0.1\n"
                                  "000005\tSTRING\t6\tP0\tPAR\tM.Empty\t1.0000\t20\n"
                                  "000006\tSTRING\t6\tP0\tPAR\tM.Text\t1.0000\t26\n"
                                  "000007\tULONG\t4\tP0\tPAR\tM.Count\t1.0000\t32\n"
                                  "000008\tBYTE\t1\tP0\tPAR\tM.Byte\t1.0000\t36\n"
                                  "000009\tCHAR\t1\tP0\tPAR\tM.Char\t1.0000\t37\n"
                                  "000010\tLONG\t4\tP0\tPAR\tM.Long\t1.0000\t40\n"
                                  "000011\tDOUBLE\t8\tP0\tPAR\tM.Ratio\t1.0000\t44\n";
    // The last element, M.Ratio, starts at 44 and takes 8 bytes.
    constexpr int length = 52;
    for (const int memoryFormat : {0, 1}) {
        SCOPED_TRACE(memoryFormat);
        ProtocolRig rig(everyType);
        rig.plugIn->forcedTypes["M.Float"] = 6;
        rig.plugIn->forcedTypes["M.Ratio"] = 7;
        rig.plugIn->parameterVersion = 3;
        rig.plugIn->projectVersions[1] = 7;
        rig.connection.setStoredParamLength(length);
        // Set before the interface is made and matched by put() below: 0 keeps the low byte first,
        // 1 the high byte.
        rig.connection.memoryFormat = memoryFormat;
        rig.application->start = 2;
        uint8_t* image = rig.connection.memoryImage(CConnection::parameterArea);
        // Writes a number as the controller would hold it: low byte first, then turned round for
        // format 1. The size follows the argument's type, which is why the calls below spell the
        // type out. Texts and single bytes have no order and are written directly.
        const auto put = [&](std::size_t at, auto value) {
            uint8_t bytes[sizeof value];
            platform::storeLittleEndian(bytes, value);
            if (memoryFormat == 1) {
                std::reverse(bytes, bytes + sizeof value);
            }
            std::memcpy(image + at, bytes, sizeof value);
        };
        put(0, int16_t{length});
        put(2, int16_t{7});
        put(4, int16_t{3});
        put(8, int16_t{-12345});
        // All bits set: read as signed it would be saved as -1.
        put(10, uint16_t{65535});
        put(12, platform::floatBits(1.0F / 3.0F));
        put(16, int32_t{-215});
        // Five letters leave the last of the six bytes as the closing zero. M.Empty at 20 is not
        // written at all.
        std::memcpy(image + 26, "Hallo", 5);
        put(32, uint32_t{4000000000U});
        image[36] = 200;
        // As a signed char this is -128, the lowest value, while the BYTE before it has to stay
        // 200.
        image[37] = 0x80;
        put(40, int32_t{-2000000000});
        put(44, platform::doubleBits(2.0 / 3.0));
        // A copy, since the pointer leads into the live image and a comparison with that would
        // miss changes made by saving or loading.
        const std::string before(image, image + length);

        auto comm = rig.make();
        comm->saveParameters(length);
        FakeProtocolPlugIn& plugIn = *rig.protocolPlugIn;
        // What was exported becomes what the next import reads. No set.xml is written by the test;
        // the name only leads loadParameterFile() to the import.
        plugIn.fileHeader = plugIn.exportedHeader;
        plugIn.fileValues = plugIn.exportedValues;
        comm->loadParameterFile(path(rig, "set.xml").c_str(), length);

        ASSERT_EQ(rig.connection.sentParameters.size(), 65536U);
        // Covers the head and the gaps between elements too, so a stray byte anywhere in the 52 is
        // noticed.
        EXPECT_EQ(std::string(rig.connection.sentParameters.begin(), rig.connection.sentParameters.begin() + length),
                  before);
        // Nothing was missing or foreign: no protocol to show.
        EXPECT_TRUE(rig.window->questions.empty());
        EXPECT_EQ(rig.project.read("ParamProtokoll.txt"), "");
    }
}

// The same element is saved and loaded in three encodings: code 0 has one byte per character, code
// 1 two bytes with the low one first, and code 2 is UTF-8, where the umlaut takes C3 A4. With code
// 1 the six bytes hold two characters and a two-byte zero.
TEST(ParameterFilesTable, TextsCrossInTheProjectsEncoding) {
    struct Case {
        int16_t code;
        std::string stored;
        std::u16string text;
    };
    const std::vector<Case> cases{
        {0, std::string("\xE4x\0\0\0\0", 6), u"\u00E4x"},
        {1, std::string("a\0b\0\0\0", 6), u"ab"},
        {2, std::string("\xC3\xA4x\0\0\0", 6), u"\u00E4x"},
    };
    for (const Case& c : cases) {
        ProtocolRig local(structList);
        setUpProject(local);
        local.protocolPlugIn->code = c.code;
        // M.Text lies at offset 12. All six bytes are copied, so the zeros behind the text are
        // part of the case.
        std::memcpy(local.connection.memoryImage(CConnection::parameterArea) + 12, c.stored.data(), 6);
        auto comm = local.make();
        comm->saveParameters(20);
        const auto& values = local.protocolPlugIn->exportedValues;
        const auto text = std::find_if(values.begin(), values.end(), [](const parValue& v) { return v.path == "M.Text"; });
        // Stops the test here, because the next line reads through the iterator.
        ASSERT_NE(text, values.end());
        EXPECT_EQ(text->value, c.text) << c.code;

        local.protocolPlugIn->fileHeader = {"20", "7", "0"};
        local.protocolPlugIn->fileValues = {value("M.Text", c.text)};
        // The file holds only M.Text, so the other parameters count as missing and 30068 is asked;
        // the no keeps the protocol closed.
        local.window->answers[30068] = false;
        comm->importParametersXml("t.xml", 20);
        // The text must come back as the very bytes it was saved from, padding included.
        EXPECT_EQ(std::string(local.connection.sentParameters.begin() + 12, local.connection.sentParameters.begin() + 18),
                  c.stored)
            << c.code;
    }
}

} // namespace
