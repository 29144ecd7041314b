/*
 * Checks the record store against real netCDF files on disk, from layout and stamps to searching,
 * copying, refusing unreadable files and surviving a kill. A typical test builds an element table
 * and an id list, opens a netcdf_db with the scope of a ScopeWithReports, appends the bytes of an
 * Image, and then reads them back or lets ncdump describe the file. Problems arrive in
 * reports.reports, so tests look at the returned answer and at the number of reports. Files opened
 * with one scope share its last stamp, so appended stamps have to rise unless the file is cleared
 * or the stamp is reset.
 */
#include "RecordingFixture.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include "common/record/netcdf_db.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. posix_spawnp passes it on, so ncdump runs with the
// environment of the tests.
extern char** environ;

using namespace recording_test;

namespace {

// What `ncdump` prints for the arguments, or "exit <n>" when it failed.
std::string ncdump(const std::vector<std::string>& arguments) {
    // Standard output goes to a file in this folder instead of a pipe, so output of any length
    // cannot block the child while the parent waits for it.
    const TempFolder outputs;
    const std::string outFile = (outputs / "out").string();
    // By convention the first argument is the program's own name; the caller's arguments follow
    // it.
    std::vector<std::string> all{"ncdump"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = spawnArguments(all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ncdump", &actions, nullptr, argv.data(), environ);
    // The actions matter only while spawning, so they are released here, before the result is
    // looked at, on the failing path too.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // No test expects this text, so a machine without ncdump fails the comparisons with a
        // readable reason.
        return "not started";
    }
    int status = 0;
    // A signal can interrupt the wait. Without the repetition, status would still be 0 and would
    // read as a successful exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    return outputs.read("out");
}

// Runs `body` in a child process and answers its exit code; the child never returns into the test.
template <typename Body> int inChild(Body body) {
    const pid_t pid = ::fork();
    // _exit runs no static destructors or exit handlers and does not write buffered output
    // inherited from the parent a second time. What the body stores in captured variables stays in
    // the child's copy of memory, so the exit code is its only answer.
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal answers 128 plus the signal's number, as shells do: SIGKILL is 9
    // and gives 137. Exit codes of a body should stay below 128 to remain distinct.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The packed form lets day + 1 stand for 15 March, which the search test uses to cross midnight.
const int32_t day = packedDate(2024, 3, 14);

// Every type once, in mixed areas, with two texts of one length.
std::shared_ptr<element_table> everyType() {
    // The elements 4 and 5 are both twenty characters long so that the layout test can see them
    // share the dimension d20, while 13 gets d8.
    return tableOf({{1, SHORT, 2, M},
                    {2, ULONG, 4, M},
                    {3, FLOAT, 4, M},
                    {4, STRING, 20, M},
                    {5, STRING, 20, M},
                    {6, BYTE, 1, M},
                    {7, CHAR, 1, M},
                    {8, USHORT, 2, M},
                    {9, LONG, 4, M},
                    {10, DATE, 4, M},
                    {11, TIME, 4, M},
                    {12, DOUBLE, 8, M},
                    {13, STRING, 8, M}});
}

} // namespace

TEST(RecorderFile, ANewFileIsClassicNetcdfWithTheLayoutAndNoAttributes) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = everyType();
    // The table has no element 999, and the expected layout has no g999: an unknown id is passed
    // over without a report.
    const gid_vec list = listOf(table, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 999});
    const std::string path = (dir / "rec_m.nc").string();
    {
        // The block ends the object's life, so ncdump below describes a file that has been closed.
        netcdf_db file(path, list, 0, reports.scope);
        ASSERT_TRUE(file.isOpen());
        for (int k = 0; k < 3; ++k) {
            Image image(list);
            image.stamp(day, 1000 * k).set<uint32_t>(2, 4'000'000'000U).text(4, "pump").set<int16_t>(1, -5);
            EXPECT_TRUE(file.appendRecord(image.values()));
        }
    }
    EXPECT_EQ(ncdump({"-k", path}), "classic\n");
    // The whole head is compared, so the order of definitions counts too: the two stamp variables
    // come first, then the elements in list order, each named g and its id. USHORT and ULONG lie
    // in signed variables of the same width, since the classic format has no unsigned ones. A line
    // for an attribute would break the match.
    EXPECT_EQ(ncdump({"-h", path}), "netcdf rec_m {\n"
                                    "dimensions:\n"
                                    "\tendless = UNLIMITED ; // (3 currently)\n"
                                    "\td20 = 20 ;\n"
                                    "\td8 = 8 ;\n"
                                    "variables:\n"
                                    "\tint timeline(endless) ;\n"
                                    "\tint dateline(endless) ;\n"
                                    "\tshort g1(endless) ;\n"
                                    "\tint g2(endless) ;\n"
                                    // A FLOAT of four bytes that no model forces to a float.
                                    "\tint g3(endless) ;\n"
                                    "\tchar g4(endless, d20) ;\n"
                                    "\tchar g5(endless, d20) ;\n"
                                    "\tbyte g6(endless) ;\n"
                                    "\tbyte g7(endless) ;\n"
                                    "\tshort g8(endless) ;\n"
                                    "\tint g9(endless) ;\n"
                                    "\tint g10(endless) ;\n"
                                    "\tint g11(endless) ;\n"
                                    "\tdouble g12(endless) ;\n"
                                    "\tchar g13(endless, d8) ;\n"
                                    "}\n");
    const std::string values = ncdump({"-v", "g2,timeline", path});
    // 4,000,000,000 does not fit a signed int. The variable holds the same 32 bits, which read as
    // 4,000,000,000 - 4,294,967,296 = -294,967,296.
    EXPECT_NE(values.find(" g2 = -294967296, -294967296, -294967296 ;"), std::string::npos) << values;
    EXPECT_NE(values.find(" timeline = 0, 1000, 2000 ;"), std::string::npos) << values;
    EXPECT_TRUE(reports.reports.empty());
}

TEST(RecorderFile, AnElementThatCannotBeDefinedIsReportedAndLeftOut) {
    const TempFolder dir;
    ScopeWithReports reports;
    // A text of no characters has no dimension of its own in a classic file.
    const auto table = tableOf({{1, LONG, 4, M}, {2, STRING, 0, M}, {3, SHORT, 2, M}});
    const gid_vec list = listOf(table, {1, 2, 3});
    const std::string path = (dir / "r_m.nc").string();
    netcdf_db file(path, list, 0, reports.scope);
    // One bad element costs one report and nothing else: the file opens and the elements around it
    // are recorded. The category is 2, for a problem met in the library, while files refused as a
    // whole are reported with 1.
    ASSERT_EQ(reports.reports.size(), 1u);
    // rfind with the position 0 tests for a prefix. What follows it is the library's own wording
    // and is left open.
    EXPECT_EQ(reports.reports[0].text.rfind("DB-Problem : NetCDF: ", 0), 0u) << reports.reports[0].text;
    EXPECT_EQ(reports.reports[0].category, 2);
    ASSERT_TRUE(file.isOpen());
    Image written(list);
    ASSERT_TRUE(file.appendRecord(written.stamp(day, 1).set<int32_t>(1, 7).set<int16_t>(3, -3).values()));
    Image read(list);
    ASSERT_TRUE(file.readRecord(0, read.data()));
    EXPECT_EQ(read.get<int32_t>(1), 7);
    EXPECT_EQ(read.get<int16_t>(3), -3);
    // The file object is still open here, so ncdump sees what has already been written out.
    const std::string layout = ncdump({"-h", path});
    EXPECT_NE(layout.find("\tshort g3(endless) ;"), std::string::npos) << layout;
    EXPECT_EQ(layout.find("g2"), std::string::npos) << layout;
}

TEST(RecorderFile, EveryTypeReadsBackWithItsBits) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = everyType();
    const gid_vec list = listOf(table, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    netcdf_db file((dir / "rec_m.nc").string(), list, 0, reports.scope);
    Image written(list);
    // Several of these are the same bits that the marker test below expects for "no value": 255,
    // -128, -32768, 65535, 0xFFFFFFFF and 2 to the power of 63. They must pass through the file
    // unchanged. 65535, for instance, lies in the short variable g8 as -1 and has to come back as
    // the same two bytes. The texts 4 and 13 fill their length and leave no room for a closing
    // null.
    written.stamp(day, 5)
        .set<int16_t>(1, -32768)
        .set<uint32_t>(2, 0xFFFFFFFFU)
        .set<float>(3, 2.5F)
        .text(4, "first text of twenty")
        .text(5, "second")
        .set<uint8_t>(6, 255)
        .set<int8_t>(7, -128)
        .set<uint16_t>(8, 65535)
        .set<int32_t>(9, -7)
        .set<int32_t>(10, day)
        .set<int32_t>(11, 86'399'999)
        .set<double>(12, std::ldexp(1.0, 63))
        .text(13, "12345678");
    ASSERT_TRUE(file.appendRecord(written.values()));
    // The filling of 0xAA makes a byte that the reading leaves alone show up in the comparison.
    Image read(list, 0xAA);
    ASSERT_TRUE(file.readRecord(0, read.data()));
    // Bytes are compared and not values, so the fourteen places behind "second" in element 5 count
    // as well.
    EXPECT_EQ(read.bytes(), written.bytes());
}

// A FLOAT or DOUBLE element narrower than its number holds the controller's scaled integer: the
// file shows that integer to any reader and gives its bytes back; a file of an earlier version,
// which kept the integer's bytes in the number, still reads back to them.
TEST(RecorderFile, ANarrowFloatElementKeepsItsIntegerAsANumber) {
    const TempFolder dir;
    ScopeWithReports reports;
    // Each length here is shorter than the number type it is listed with: two or one byte for a
    // FLOAT, four for a DOUBLE.
    const auto table = tableOf({{1, FLOAT, 2, M}, {2, FLOAT, 1, M}, {3, DOUBLE, 4, M}, {4, FLOAT, 2, M}});
    const gid_vec list = listOf(table, {1, 2, 3, 4});
    const std::string path = (dir / "rec_m.nc").string();
    {
        netcdf_db file(path, list, 0, reports.scope);
        Image written(list);
        written.stamp(day, 5).set<int16_t>(1, 215).set<int8_t>(2, -3).set<int32_t>(3, -123456).set<int16_t>(4, -1);
        ASSERT_TRUE(file.appendRecord(written.values()));
        Image read(list, 0xAA);
        ASSERT_TRUE(file.readRecord(0, read.data()));
        EXPECT_EQ(read.bytes(), written.bytes());
    }
    const std::string dump = ncdump({"-v", "g1,g2,g3,g4", path});
    // The file holds the number 215, not the bits of 215 in a float, which would print as about
    // 3.0e-43.
    EXPECT_NE(dump.find("g1 = 215 ;"), std::string::npos) << dump;
    EXPECT_NE(dump.find("g2 = -3 ;"), std::string::npos) << dump;
    EXPECT_NE(dump.find("g3 = -123456 ;"), std::string::npos) << dump;
    EXPECT_NE(dump.find("g4 = -1 ;"), std::string::npos) << dump;

    // The bits of 215 and of -1 in two bytes, as earlier versions wrote them.
    int file = -1;
    ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &file), NC_NOERR);
    // Record 0 is the only one, and the library's calls below overwrite its values in place.
    const std::size_t at = 0;
    int first = -1;
    int last = -1;
    ASSERT_EQ(nc_inq_varid(file, "g1", &first), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(file, "g4", &last), NC_NOERR);
    float earlier = 0;
    const int32_t bits215 = 215;
    std::memcpy(&earlier, &bits215, sizeof earlier);
    ASSERT_EQ(nc_put_var1_float(file, first, &at, &earlier), NC_NOERR);
    // The two bytes of -1 are widened with zeros, not with the sign, so the pattern is 0xFFFF. As
    // floats, both patterns are tiny: about 3.0e-43 for 215 and 9.2e-41 for 0xFFFF. No integer
    // kept as a number, 0 aside, comes near them, so a reader can tell the two forms apart.
    const int32_t bitsMinusOne = 0xFFFF;
    std::memcpy(&earlier, &bitsMinusOne, sizeof earlier);
    ASSERT_EQ(nc_put_var1_float(file, last, &at, &earlier), NC_NOERR);
    // The change has to be closed before the file is opened again through netcdf_db.
    ASSERT_EQ(nc_close(file), NC_NOERR);
    // This file now mixes both forms: g1 and g4 hold bits, g2 and g3 still hold numbers. Opening
    // it with the same list must not replace it.
    netcdf_db reopened(path, list, 0, reports.scope);
    Image read(list, 0xAA);
    ASSERT_TRUE(reopened.readRecord(0, read.data()));
    EXPECT_EQ(read.get<int16_t>(1), 215);
    EXPECT_EQ(read.get<int16_t>(4), -1);
}

// struct.lst lists a signed 32-bit number as "FLOAT 4", as it lists a float: the file keeps it as
// the int it is, every digit and the long marker, and a forced float as a float. A file written
// before, whose variable of the number is a float holding its bits, is read and continued as it
// was written.
TEST(RecorderFile, AFourByteFloatLineIsKeptAsItsModelSays) {
    const TempFolder dir;
    // The second argument names element 2, the one that becomes a float variable below. The
    // elements 1 and 3 have the same table line and become int.
    ScopeWithReports reports({}, {{2, 6}});
    const auto table = tableOf({{1, FLOAT, 4, M}, {2, FLOAT, 4, M}, {3, FLOAT, 4, M}});
    const gid_vec list = listOf(table, {1, 2, 3});
    const std::string path = (dir / "rec_m.nc").string();
    {
        netcdf_db file(path, list, 0, reports.scope);
        int32_t time = 5;
        // 123456789 needs more than the 24 bits of precision of a float, which would turn it into
        // 123456792. It therefore shows whether the number went through a conversion on its way.
        for (const int32_t number : {-1234, 123456789}) {
            Image written(list);
            written.stamp(day, time++).set<int32_t>(1, number).set<float>(2, 2.5F).set<int32_t>(3, INT32_MIN);
            ASSERT_TRUE(file.appendRecord(written.values()));
        }
        Image read(list, 0xAA);
        // Record 1 is the one with the long number.
        ASSERT_TRUE(file.readRecord(1, read.data()));
        EXPECT_EQ(read.get<int32_t>(1), 123456789);
        EXPECT_EQ(read.get<float>(2), 2.5F);
        EXPECT_EQ(read.get<int32_t>(3), INT32_MIN);
    }
    const std::string head = ncdump({"-h", path});
    EXPECT_NE(head.find("int g1(endless) ;"), std::string::npos) << head;
    EXPECT_NE(head.find("float g2(endless) ;"), std::string::npos) << head;
    EXPECT_NE(head.find("int g3(endless) ;"), std::string::npos) << head;
    const std::string dump = ncdump({"-v", "g1,g2,g3", path});
    EXPECT_NE(dump.find("g1 = -1234, 123456789 ;"), std::string::npos) << dump;
    EXPECT_NE(dump.find("g2 = 2.5, 2.5 ;"), std::string::npos) << dump;
    EXPECT_NE(dump.find("g3 = -2147483648, -2147483648 ;"), std::string::npos) << dump;
    EXPECT_TRUE(reports.reports.empty());

    // As files were written before: every FLOAT of four bytes a float variable, the number's bits
    // in it.
    const std::string before = (dir / "before_m.nc").string();
    int made = -1;
    ASSERT_EQ(nc_create(before.c_str(), NC_CLOBBER, &made), NC_NOERR);
    int axis = -1;
    // Two stamp variables and three elements; g1 to g3 take the places 2 to 4.
    int variables[5] = {};
    ASSERT_EQ(nc_def_dim(made, "endless", NC_UNLIMITED, &axis), NC_NOERR);
    ASSERT_EQ(nc_def_var(made, "timeline", NC_INT, 1, &axis, &variables[0]), NC_NOERR);
    ASSERT_EQ(nc_def_var(made, "dateline", NC_INT, 1, &axis, &variables[1]), NC_NOERR);
    for (int k = 0; k < 3; ++k) {
        const std::string name = "g" + std::to_string(k + 1);
        ASSERT_EQ(nc_def_var(made, name.c_str(), NC_FLOAT, 1, &axis, &variables[k + 2]), NC_NOERR);
    }
    // A classic file takes no values while it is being defined.
    ASSERT_EQ(nc_enddef(made), NC_NOERR);
    const std::size_t at = 0;
    const int time = 5;
    ASSERT_EQ(nc_put_var1_int(made, variables[0], &at, &time), NC_NOERR);
    ASSERT_EQ(nc_put_var1_int(made, variables[1], &at, &day), NC_NOERR);
    float bits = 0;
    const int32_t number = -1234;
    // The bits of -1234 are 0xFFFFFB2E, which as a float is not a number. Only copying the bytes
    // brings the integer back; a conversion from the float could not.
    std::memcpy(&bits, &number, sizeof bits);
    ASSERT_EQ(nc_put_var1_float(made, variables[2], &at, &bits), NC_NOERR);
    const float half = 2.5F;
    ASSERT_EQ(nc_put_var1_float(made, variables[3], &at, &half), NC_NOERR);
    ASSERT_EQ(nc_put_var1_float(made, variables[4], &at, &bits), NC_NOERR);
    ASSERT_EQ(nc_close(made), NC_NOERR);
    netcdf_db reopened(before, list, 0, reports.scope);
    ASSERT_TRUE(reopened.isOpen());
    Image written(list);
    // An appended record must follow the form that the file already has: 77 goes into the float
    // variable g1 as bits, next to the bits of -1234. A number stored there as 77.0 would leave
    // one variable with two meanings.
    written.stamp(day, 6).set<int32_t>(1, 77).set<float>(2, 0.5F).set<int32_t>(3, 78);
    ASSERT_TRUE(reopened.appendRecord(written.values()));
    Image read(list, 0xAA);
    ASSERT_TRUE(reopened.readRecord(0, read.data()));
    EXPECT_EQ(read.get<int32_t>(1), -1234);
    EXPECT_EQ(read.get<float>(2), 2.5F);
    ASSERT_TRUE(reopened.readRecord(1, read.data()));
    // Reads the record just appended, while record 0 above is the one that the library wrote.
    EXPECT_EQ(read.get<int32_t>(1), 77);
    EXPECT_EQ(read.get<int32_t>(3), 78);
    EXPECT_TRUE(reports.reports.empty());
}

TEST(RecorderFile, StampsThatAreNoDayOrRunBackwardAreStoredAsThePreviousStamp) {
    struct Case {
        const char* name;
        int32_t date;
        int32_t time;
        bool kept;
    };
    // The order of the cases matters, since each is judged against the stamp stored before it.
    // After 2000 has been kept twice, 1999 is too early and is stored as 2000; 5000 on 13 March is
    // late in its day but on an earlier day. A refused stamp is replaced as a whole, date and
    // time: 31 April with the time 0 becomes 14 March with 2000.
    const Case cases[] = {
        {"a later time", day, 2000, true},
        {"the same stamp again", day, 2000, true},
        {"an earlier time", day, 1999, false},
        {"an earlier day", packedDate(2024, 3, 13), 5000, false},
        {"31 April", packedDate(2024, 4, 31), 0, false},
        {"30 February of a leap year", packedDate(2024, 2, 30), 0, false},
        {"29 February 1900", packedDate(1900, 2, 29), 0, false},
        {"month 13", packedDate(2024, 13, 1), 0, false},
        {"day 0", packedDate(2024, 5, 0), 0, false},
        {"time 86,400,000", packedDate(2024, 5, 1), 86'400'000, false},
        {"a negative time", packedDate(2024, 5, 1), -1, false},
        {"the last millisecond of a day", packedDate(2024, 5, 1), 86'399'999, true},
        {"29 February 2000", packedDate(2000, 2, 29), 0, false},
    };
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    netcdf_db file((dir / "a_m.nc").string(), list, 0, reports.scope);
    Image first(list);
    ASSERT_TRUE(file.appendRecord(first.stamp(day, 1000).values()));
    int32_t previousDate = day;
    int32_t previousTime = 1000;
    for (const Case& c : cases) {
        Image image(list);
        // A stamp that cannot be kept is no failure: the record is stored and the answer is true.
        // The replacement is also written into the caller's image, which the next checks read, so
        // an image cannot be taken to carry its first stamp after this call.
        ASSERT_TRUE(file.appendRecord(image.stamp(c.date, c.time).values())) << c.name;
        const int32_t expectedDate = c.kept ? c.date : previousDate;
        const int32_t expectedTime = c.kept ? c.time : previousTime;
        EXPECT_EQ(image.date(), expectedDate) << c.name;
        EXPECT_EQ(image.time(), expectedTime) << c.name;
        EXPECT_EQ(file.getDate(file.getLastIndex()), expectedDate) << c.name;
        EXPECT_EQ(file.getTime(file.getLastIndex()), expectedTime) << c.name;
        previousDate = expectedDate;
        previousTime = expectedTime;
    }
    // 29 February 2000 was a day, but before the stamps already stored.
    file.clear();
    // The clearing has dropped the last stamp as well, so a day of the year 2000 is taken as it
    // is, although stamps of 2024 were stored before.
    Image leap(list);
    ASSERT_TRUE(file.appendRecord(leap.stamp(packedDate(2000, 2, 29), 0).values()));
    EXPECT_EQ(leap.date(), packedDate(2000, 2, 29));
}

TEST(RecorderFile, AllFilesOfTheProcessShareTheLastStamp) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, LONG, 4, M}, {2, LONG, 4, E}});
    const gid_vec measurements = listOf(table, {1});
    const gid_vec events = listOf(table, {2});
    netcdf_db measurementFile((dir / "r_m.nc").string(), measurements, 0, reports.scope);
    netcdf_db eventFile((dir / "r_e.nc").string(), events, 0, reports.scope);
    Image later(measurements);
    ASSERT_TRUE(measurementFile.appendRecord(later.stamp(day, 5000).values()));
    Image earlier(events);
    // The event file is empty, yet 4000 is too early for it, because the measurement file has
    // stored 5000 under the same scope. Record 0 of the events therefore gets 5000.
    ASSERT_TRUE(eventFile.appendRecord(earlier.stamp(day, 4000).values()));
    EXPECT_EQ(eventFile.getTime(0), 5000);
}

TEST(RecorderFile, ARecordLimitOfOneKeepsOnlyTheNewestRecord) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, LONG, 4, P}});
    const gid_vec list = listOf(table, {1});
    netcdf_db file((dir / "r_p.nc").string(), list, 0, reports.scope);
    // A new file starts with this limit, 2 to the power of 24 records.
    EXPECT_EQ(file.getRecordLimit(), 16'777'216);
    // With a limit of one, each new record takes the place of record 0 and the file does not grow.
    // After five of them the last index is 0 and the value is that of k = 4, 100 + 4 = 104.
    file.setRecordLimit(1);
    for (int k = 0; k < 5; ++k) {
        Image image(list);
        ASSERT_TRUE(file.appendRecord(image.stamp(day, k).set<int32_t>(1, 100 + k).values()));
    }
    EXPECT_EQ(file.getLastIndex(), 0);
    Image read(list);
    ASSERT_TRUE(file.readRecord(0, read.data()));
    EXPECT_EQ(read.get<int32_t>(1), 104);
    EXPECT_EQ(read.time(), 4);

    // Back to a growing log: the next record follows the kept one.
    file.setRecordLimit(16'777'216);
    Image next(list);
    ASSERT_TRUE(file.appendRecord(next.stamp(day, 9).values()));
    EXPECT_EQ(file.getLastIndex(), 1);
    // The count in the head is right while the file is still open for recording.
    EXPECT_NE(ncdump({"-h", (dir / "r_p.nc").string()}).find("// (2 currently)"), std::string::npos);
}

TEST(RecorderFile, AFileThatDoesNotFitIsReplacedOnlyInThePrivateFolder) {
    struct Case {
        const char* name;
        std::vector<Element> elements;
        std::vector<int> ids;
        bool fits;
    };
    const std::vector<Element> recorded = {{1, LONG, 4, M}, {2, SHORT, 2, M}, {5, STRING, 10, M}};
    // What decides is whether the file has each asked element with the same type and length.
    // Asking for fewer fits, since the variables left over do no harm. An added element 3, element
    // 2 as FLOAT instead of SHORT, and a text of 12 instead of 10 characters do not fit.
    const Case cases[] = {
        {"the same list", recorded, {1, 2, 5}, true},
        {"an element fewer", recorded, {1}, true},
        {"an element more", {{1, LONG, 4, M}, {2, SHORT, 2, M}, {3, LONG, 4, M}}, {1, 2, 3}, false},
        {"an element of another type", {{1, LONG, 4, M}, {2, FLOAT, 4, M}}, {1, 2}, false},
        {"a text of another length", {{1, LONG, 4, M}, {5, STRING, 12, M}}, {1, 5}, false},
    };
    for (const bool inPrivateFolder : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (inPrivateFolder ? " (private folder)" : "");
            const TempFolder dir;
            // The first argument is the private folder. In the second round it is the folder that
            // holds the file; in the first round it is empty.
            ScopeWithReports reports(inPrivateFolder ? dir.path() : std::filesystem::path());
            const std::string path = (dir / "r_m.nc").string();
            {
                // The block closes this recording of three records before the same path is opened
                // with the list of the case.
                const gid_vec list = listOf(tableOf(recorded), {1, 2, 5});
                netcdf_db file(path, list, 0, reports.scope);
                for (int k = 0; k < 3; ++k) {
                    Image image(list);
                    ASSERT_TRUE(file.appendRecord(image.stamp(day, k).values())) << name;
                }
            }
            // Taken before the second opening, to show later that a refused file keeps its bytes.
            const std::string before = dir.read("r_m.nc");
            const gid_vec list = listOf(tableOf(c.elements), c.ids);
            netcdf_db file(path, list, 0, reports.scope);
            if (c.fits) {
                EXPECT_TRUE(file.isOpen()) << name;
                EXPECT_EQ(file.getLastIndex(), 2) << name;
                EXPECT_TRUE(reports.reports.empty()) << name;
            } else if (inPrivateFolder) {
                // In the private folder the file gives way to an empty one for the new list. The
                // three records are lost and nobody is told, which is why this may not happen
                // elsewhere.
                EXPECT_TRUE(file.isOpen()) << name;
                EXPECT_TRUE(file.isEmpty()) << name;
                EXPECT_TRUE(reports.reports.empty()) << name;
            } else {
                EXPECT_FALSE(file.isOpen()) << name;
                Image image(list);
                // The object of a refused file still exists and can be called. Appending answers
                // false and adds no second report.
                EXPECT_FALSE(file.appendRecord(image.stamp(day, 9).values())) << name;
                EXPECT_EQ(dir.read("r_m.nc"), before) << name;
                ASSERT_EQ(reports.reports.size(), 1u) << name;
                // The German text says that the file does not fit the project. It is compared
                // literally, so rewording the message means changing it here too.
                EXPECT_EQ(reports.reports[0].text.rfind("DB-Problem : " + path + " passt nicht zum Projekt", 0), 0u)
                    << reports.reports[0].text;
                EXPECT_EQ(reports.reports[0].category, 1) << name;
            }
        }
    }
}

TEST(RecorderFile, ATruncatedOrForeignFileIsReportedAndKept) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const TempFolder source;
    ScopeWithReports sourceReports;
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    {
        netcdf_db file((source / "whole.nc").string(), list, 0, sourceReports.scope);
        for (int k = 0; k < 3; ++k) {
            Image image(list);
            file.appendRecord(image.stamp(day, k).values());
        }
    }
    // The bytes of a good recording, from which one case below takes only the first 20.
    const std::string whole = source.read("whole.nc");
    // The heads with null bytes in them are built with an explicit length, because a plain literal
    // would end at its first null. The longer hostile head counts 0x7FFFFFFF, or 2,147,483,647,
    // dimensions with 40 bytes behind it; the shorter one breaks off after the first byte of that
    // count.
    const Case cases[] = {
        {"a text file", "DEVICE_ID 12\n"},
        {"an empty file", ""},
        {"a head cut short", whole.substr(0, 20)},
        // Heads whose first count the netCDF library would take for gigabytes of dimensions.
        {"a hostile head of 13 bytes", std::string("CDF\x01\0\0\0\0\0\0\0\x0a\x7f", 13)},
        {"a head counting more dimensions than the file holds",
         std::string("CDF\x01\0\0\0\0\0\0\0\x0a\x7f\xff\xff\xff", 16) + std::string(40, '\0')},
    };
    for (const Case& c : cases) {
        const TempFolder dir;
        ScopeWithReports reports;
        dir.write("r_m.nc", c.bytes);
        const std::string path = (dir / "r_m.nc").string();
        netcdf_db file(path, list, 0, reports.scope);
        // Nothing below may fail hard on a file that did not open: appending and reading answer
        // false, the search answers -1 and a stamp's time is 0.
        EXPECT_FALSE(file.isOpen()) << c.name;
        Image image(list);
        EXPECT_FALSE(file.appendRecord(image.stamp(day, 9).values())) << c.name;
        EXPECT_FALSE(file.readRecord(0, image.data())) << c.name;
        EXPECT_EQ(file.findRecord(day, 9), -1) << c.name;
        EXPECT_EQ(file.getTime(1), 0) << c.name;
        // The calls above must not have touched the file either, not even the empty one.
        EXPECT_EQ(dir.read("r_m.nc"), c.bytes) << c.name;
        ASSERT_EQ(reports.reports.size(), 1u) << c.name;
        EXPECT_EQ(reports.reports[0].text.rfind("DB-Problem : " + path, 0), 0u) << reports.reports[0].text;
        // The messages are in a single-byte encoding, in which \xE4 is a with two dots. This part
        // says that the file stays unchanged.
        EXPECT_NE(reports.reports[0].text.find("die Datei bleibt unver\xE4ndert"), std::string::npos)
            << reports.reports[0].text;
        EXPECT_EQ(reports.reports[0].category, 1) << c.name;
        // The prefix picks the three cases that begin like a netCDF file, "a head ..." twice and
        // "a hostile ...". For the text file and the empty file the exact wording is left open.
        if (std::string_view(c.name).starts_with("a h")) {
            EXPECT_NE(reports.reports[0].text.find(path + " ist keine lesbare Aufzeichnungsdatei ("), std::string::npos)
                << reports.reports[0].text;
        }
    }
    const TempFolder dir;
    ScopeWithReports reports;
    // The 13-byte head once more, this time for the reason in brackets: the file is too short for
    // a netCDF head, and its size is named.
    dir.write("r_m.nc", std::string("CDF\x01\0\0\0\0\0\0\0\x0a\x7f", 13));
    netcdf_db file((dir / "r_m.nc").string(), list, 0, reports.scope);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_NE(reports.reports[0].text.find("(zu kurz f\xFCr einen netCDF-Kopf: 13 Bytes)"), std::string::npos)
        << reports.reports[0].text;
}

// The big-endian bytes of a classic head's field of `width` bytes.
std::string field(uint64_t value, int width = 4) {
    std::string bytes;
    for (int i = width - 1; i >= 0; --i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

TEST(RecorderFile, AHeadAnnouncingMoreThanTheFileHoldsIsRefusedBeforeTheLibraryReadsIt) {
    struct Case {
        const char* name;
        std::string head;
        const char* reason;
    };
    // A list that is left out of a head is a tag of 0 and a count of 0. In the 64-bit data form
    // the tag stays at four bytes and only the count grows to eight.
    const std::string absent = field(0) + field(0);
    const std::string absent64 = field(0) + field(0, 8);
    // A name is its length, its characters and null bytes up to the next multiple of four: here 1,
    // "v" and three nulls.
    const std::string name = field(1) + std::string("v\0\0\0", 4);
    // Each head is well formed up to the one number that its case is about, so the check has to
    // walk through the parts before it: record count, dimensions (tag 10), attributes (tag 12),
    // variables (tag 11). The reason must name the same number in decimal; 0x7FFFFFF0, for
    // instance, is 2147483632.
    const Case cases[] = {
        {"a dimension's name", "CDF\x01" + field(0) + field(10) + field(1) + field(0x7FFFFFF0),
         "einen Namen von 2147483632 Bytes"},
        {"a dimension's name in the 64-bit form",
         std::string("CDF\x05") + field(0, 8) + field(10) + field(1, 8) + field(0xFFFFFF00, 8),
         "einen Namen von 4294967040 Bytes"},
        {"the values of a global attribute",
         "CDF\x01" + field(0) + absent + field(12) + field(1) + name + field(2) + field(0x7FFFFFF0),
         "2147483632 Werte eines Attributs"},
        {"the values of a variable's attribute",
         "CDF\x02" + field(0) + absent + absent + field(11) + field(1) + name + field(0) + field(12) + field(1) + name +
             field(6) + field(0x10000000),
         "268435456 Werte eines Attributs"},
        {"the dimensions of a variable",
         "CDF\x01" + field(0) + absent + absent + field(11) + field(1) + name + field(0x3FFFFFF0),
         "1073741808 Dimensionen einer Variablen"},
        {"the variables", "CDF\x01" + field(0) + absent + absent + field(11) + field(0x7FFFFFFF),
         "2147483647 Variablen"},
        {"the attributes in the 64-bit form",
         std::string("CDF\x05") + field(0, 8) + absent64 + field(12) + field(0x100000000, 8), "4294967296 Attribute"},
    };
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    for (const Case& c : cases) {
        const TempFolder dir;
        ScopeWithReports reports;
        // The 64 null bytes let the head go on behind the announced number, so what is wrong is
        // the size of that number and not a head that simply ends there. They are far fewer than
        // any of the counts would need.
        const std::string bytes = c.head + std::string(64, '\0');
        dir.write("r_m.nc", bytes);
        const std::string path = (dir / "r_m.nc").string();
        netcdf_db file(path, list, 0, reports.scope);
        EXPECT_FALSE(file.isOpen()) << c.name;
        EXPECT_EQ(dir.read("r_m.nc"), bytes) << c.name;
        ASSERT_EQ(reports.reports.size(), 1u) << c.name;
        // The message reads "the head names" followed by the number and what it counts, so each
        // kind of count needs a wording of its own.
        EXPECT_NE(
            reports.reports[0].text.find(path + " ist keine lesbare Aufzeichnungsdatei (der Kopf nennt " + c.reason),
            std::string::npos)
            << c.name << ": " << reports.reports[0].text;
    }
}

// A recording of `records` records of one LONG element in the classic form `form`, as the library
// writes it.
std::string recordingOfForm(const TempFolder& dir, int form, int records) {
    const std::string path = (dir / "made.nc").string();
    int id = -1;
    // ASSERT macros return without a value and cannot be used in a function that returns a string,
    // so failures are only noted here.
    EXPECT_EQ(nc_create(path.c_str(), NC_CLOBBER | form, &id), NC_NOERR);
    int axis = -1;
    int variables[3] = {};
    nc_def_dim(id, "endless", NC_UNLIMITED, &axis);
    nc_def_var(id, "timeline", NC_INT, 1, &axis, &variables[0]);
    nc_def_var(id, "dateline", NC_INT, 1, &axis, &variables[1]);
    nc_def_var(id, "g1", NC_INT, 1, &axis, &variables[2]);
    EXPECT_EQ(nc_enddef(id), NC_NOERR);
    for (int k = 0; k < records; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        // One record is three ints: time, date and the element's value. That makes 12 bytes, which
        // the next test relies on when it cuts one record off.
        const int values[3] = {k * 10, day, k};
        for (int v = 0; v < 3; ++v) {
            nc_put_var1_int(id, variables[v], &at, &values[v]);
        }
    }
    EXPECT_EQ(nc_close(id), NC_NOERR);
    // Hands the bytes back instead of the path, so that a caller can change them before writing
    // them to a file of its own.
    return dir.read("made.nc");
}

TEST(RecorderFile, ARecordCountBeyondTheFileIsRefusedWithItsName) {
    struct Case {
        const char* name;
        int form;
        uint64_t announced; // the record count written into the head, or 0 to keep the file's own
        std::size_t cut;    // bytes taken off the file's end
        const char* reason; // nothing when the file is read
    };
    // Three records of 12 bytes follow the head. The count that the head names is compared with
    // what these bytes can hold: 4 announced against 3 there, or 3 announced against 2 once the
    // last 12 bytes are cut off. Both numbers appear in the message.
    const Case cases[] = {
        {"the file as written", 0, 0, 0, nullptr},
        {"one record more than written", 0, 4, 0, "4 Datens\xE4tze, die Datei fasst 3"},
        {"ten million records in a small file", 0, 10'000'000, 0, "10000000 Datens\xE4tze, die Datei fasst 3"},
        {"every bit of the count set", 0, 0xFFFFFFFF, 0, "4294967295 Datens\xE4tze, die Datei fasst 3"},
        {"the last record cut off", 0, 0, 12, "3 Datens\xE4tze, die Datei fasst 2"},
        {"the 64-bit offset form", NC_64BIT_OFFSET, 10'000'000, 0, "10000000 Datens\xE4tze, die Datei fasst 3"},
        {"the 64-bit data form as written", NC_64BIT_DATA, 0, 0, nullptr},
        {"the 64-bit data form", NC_64BIT_DATA, 0x100000000, 0, "4294967296 Datens\xE4tze, die Datei fasst 3"},
    };
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    for (const Case& c : cases) {
        const TempFolder dir;
        std::string bytes = recordingOfForm(dir, c.form, 3);
        bytes.resize(bytes.size() - c.cut);
        if (c.announced != 0) {
            // The record count follows the four bytes that open the file. It is eight bytes wide
            // only in the 64-bit data form; the 64-bit offset form still has four.
            const int width = c.form == NC_64BIT_DATA ? 8 : 4;
            bytes.replace(4, width, field(c.announced, width));
        }
        dir.write("r_m.nc", bytes);
        const std::string path = (dir / "r_m.nc").string();
        ScopeWithReports reports;
        netcdf_db file(path, list, 0, reports.scope);
        // Holds for the accepted files as well: opening a recording in order changes none of its
        // bytes.
        EXPECT_EQ(dir.read("r_m.nc"), bytes) << c.name;
        if (c.reason == nullptr) {
            // The text behind << is evaluated only when the check fails, and then the list has a
            // first report to show.
            EXPECT_TRUE(reports.reports.empty()) << c.name << ": " << reports.reports[0].text;
            EXPECT_EQ(file.getLastIndex(), 2) << c.name;
            continue;
        }
        EXPECT_FALSE(file.isOpen()) << c.name;
        ASSERT_EQ(reports.reports.size(), 1u) << c.name;
        EXPECT_NE(reports.reports[0].text.find(path + " ist keine lesbare Aufzeichnungsdatei (der Kopf nennt " +
                                               c.reason + ")"),
                  std::string::npos)
            << c.name << ": " << reports.reports[0].text;
    }
}

// netCDF-4 files, which the library reads through HDF5, are held to the classic check: their
// counts must fit the file as it stands, no chunk may be larger than the file or the library's
// default chunk of 4 MiB (a file that holds a larger chunk as well), and the chunks of all variables,
// which a reading holds unpacked, may not pass 64 MiB together; so neither a long record axis nor
// a huge chunk is read.
TEST(RecorderFile, NetcdfFourCountsAndChunksAreCheckedAgainstTheFile) {
    struct Case {
        const char* name;
        std::size_t chunk;                    // records a chunk holds, compressed; 0 for the library's default
        std::size_t records;                  // the record axis, stretched by the last record's stamp
        std::size_t variables;                // chunked variables beside the element's, each chunked alike
        std::size_t padding;                  // bytes of a variable outside the records, which make the file larger
        const char* reason;                   // nothing when the file is read
        std::vector<std::size_t> textChunk{}; // a text of 16 characters beside, in these chunks
    };
    // A chunk must hold at least as many values as 256 records have. The text has 16 characters,
    // so that is 256 x 16 = 4096: chunks of 512 x 8 just reach it, while 1000 x 1 and 1 x 16 do
    // not. Two million ints are 8,000,000 bytes, more than the small file; with the padding the
    // file is larger than that, and the limit of 4,194,304 bytes applies instead. A million ints,
    // 4,000,000 bytes, pass that limit, but the 17th such variable brings the sum to 68,000,000.
    // Counting timeline, dateline and g1 first, it is x13.
    const Case cases[] = {
        {"as the library writes it", 0, 3, 0, 0, nullptr},
        {"compressed in chunks of a thousand", 1000, 3, 0, 0, nullptr},
        {"compressed in chunks of 256", 256, 3, 0, 0, nullptr},
        {"compressed in chunks of 255", 255, 3, 0, 0,
         "die Variable timeline wird in Bl\xF6"
         "cken von 255 Werten gelesen, mehr als ein Block je 256 Datens\xE4tze"},
        {"a text in chunks of 256 records", 0, 3, 0, 0, nullptr, {256, 16}},
        {"a text in chunks of 512 records and half its characters", 0, 3, 0, 0, nullptr, {512, 8}},
        {"a text in chunks of one record",
         0,
         3,
         0,
         0,
         "die Variable t wird in Bl\xF6"
         "cken von 1 x 16 Werten gelesen, mehr als ein Block je 256 Datens\xE4tze",
         {1, 16}},
        {"a text in chunks of a thousand records and one character",
         0,
         3,
         0,
         0,
         "die Variable t wird in Bl\xF6"
         "cken von 1000 x 1 Werten gelesen, mehr als ein Block je 256 Datens\xE4tze",
         {1000, 1}},
        {"ten million records in a small file", 0, 10'000'000, 0, 0,
         "die Variable timeline nennt 10000000 Werte, mehr als die "},
        {"three records in chunks of two million", 2'000'000, 3, 0, 0,
         "die Variable timeline wird in Bl\xF6"
         "cken von 2000000 Werten gelesen, gr\xF6\xDF"
         "er als die Datei"},
        {"chunks of two million in a file larger than one", 2'000'000, 3, 0, 9'000'000,
         "die Variable timeline wird in Bl\xF6"
         "cken von 2000000 Werten gelesen, 8000000 Bytes, mehr als 4194304"},
        {"chunks of a million in twenty variables", 1'000'000, 3, 17, 0,
         "die Bl\xF6"
         "cke der Variablen bis x13 fassen zusammen 68000000 Bytes, mehr als 67108864"},
    };
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    for (const Case& c : cases) {
        const TempFolder dir;
        const std::string path = (dir / "r_m.nc").string();
        int id = -1;
        ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &id), NC_NOERR);
        int axis = -1;
        nc_def_dim(id, "endless", NC_UNLIMITED, &axis);
        std::vector<std::string> names{"timeline", "dateline", "g1"};
        for (std::size_t extra = 0; extra < c.variables; ++extra) {
            names.push_back("x" + std::to_string(extra));
        }
        std::vector<int> variables(names.size());
        for (std::size_t v = 0; v < names.size(); ++v) {
            nc_def_var(id, names[v].c_str(), NC_INT, 1, &axis, &variables[v]);
            if (c.chunk > 0) {
                ASSERT_EQ(nc_def_var_chunking(id, variables[v], NC_CHUNKED, &c.chunk), NC_NOERR);
                // Strong compression shrinks the mostly empty chunks to little on disk, which is
                // how a chunk can be larger than the file that holds it. Chunked storage has to be
                // set first, as HDF5 compresses chunk by chunk.
                ASSERT_EQ(nc_def_var_deflate(id, variables[v], 1, 1, 9), NC_NOERR);
            }
        }
        if (!c.textChunk.empty()) {
            int length = -1;
            int text = -1;
            nc_def_dim(id, "d16", 16, &length);
            const int shape[2] = {axis, length};
            ASSERT_EQ(nc_def_var(id, "t", NC_CHAR, 2, shape, &text), NC_NOERR);
            ASSERT_EQ(nc_def_var_chunking(id, text, NC_CHUNKED, c.textChunk.data()), NC_NOERR);
        }
        int padding = -1;
        if (c.padding > 0) {
            int padDimension = -1;
            nc_def_dim(id, "pad", c.padding, &padDimension);
            ASSERT_EQ(nc_def_var(id, "pad", NC_BYTE, 1, &padDimension, &padding), NC_NOERR);
            // Stored in one piece, the padding adds to the size of the file without counting as a
            // chunk.
            ASSERT_EQ(nc_def_var_chunking(id, padding, NC_CONTIGUOUS, nullptr), NC_NOERR);
        }
        ASSERT_EQ(nc_enddef(id), NC_NOERR);
        if (c.padding > 0) {
            const std::vector<signed char> zeros(c.padding, 1);
            ASSERT_EQ(nc_put_var_schar(id, padding, zeros.data()), NC_NOERR);
        }
        std::vector<std::size_t> written{0, 1, 2};
        if (c.records > written.size()) {
            // Writing the last record alone stretches the axis: for ten million records only 0, 1,
            // 2 and 9,999,999 are written. The chunks between them take no room in the file.
            written.push_back(c.records - 1);
        }
        for (const std::size_t k : written) {
            const int values[3] = {static_cast<int>(k) * 10, day, static_cast<int>(k)};
            for (std::size_t v = 0; v < variables.size(); ++v) {
                // The variables from the third on all get the value of g1; only the first two
                // carry stamps.
                ASSERT_EQ(nc_put_var1_int(id, variables[v], &k, &values[std::min<std::size_t>(v, 2)]), NC_NOERR);
            }
        }
        ASSERT_EQ(nc_close(id), NC_NOERR);
        const std::string bytes = dir.read("r_m.nc");
        ScopeWithReports reports;
        netcdf_db file(path, list, 0, reports.scope);
        if (c.reason == nullptr) {
            EXPECT_TRUE(reports.reports.empty()) << c.name << ": " << reports.reports[0].text;
            EXPECT_EQ(file.getLastIndex(), static_cast<int>(c.records) - 1) << c.name;
            continue;
        }
        // Compared with == inside EXPECT_TRUE, so that a failure does not print the contents of
        // both files, which may be millions of bytes.
        EXPECT_TRUE(dir.read("r_m.nc") == bytes) << c.name << ": the refused file was changed";
        EXPECT_FALSE(file.isOpen()) << c.name;
        ASSERT_EQ(reports.reports.size(), 1u) << c.name;
        EXPECT_NE(reports.reports[0].text.find(path + " ist keine lesbare Aufzeichnungsdatei (" + c.reason),
                  std::string::npos)
            << c.name << ": " << reports.reports[0].text;
    }
}

// A block of records (what the export reads at a time) gives what a reading of each record gives,
// with the stamps, every type and a list element the file lacks, in a classic file and in a
// netCDF-4 file whose chunks, the smallest the head check takes, the blocks cross.
TEST(RecorderFile, ABlockOfRecordsReadsAsEachRecordDoes) {
    const auto table = everyType();
    const gid_vec list = listOf(table, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    // Another order than the file's, only some of its elements, and 999, which the file lacks.
    // Places in the result must therefore follow the asked list and not the file.
    const gid_vec asked = listOf(table, {13, 999, 3, 1, 12, 4, 6});
    // Each record starts with eight bytes of stamp, date and time, before the elements of the
    // list.
    const std::size_t recordSize = 8 + static_cast<std::size_t>(asked.getTotalLength());
    // Enough for three chunks of 256: records 0 to 255, 256 to 511 and 512 to 599.
    constexpr int records = 600;
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "netCDF-4 in chunks of 256" : "classic");
        const TempFolder dir;
        ScopeWithReports reports;
        const std::string path = (dir / "rec_m.nc").string();
        {
            netcdf_db file(path, list, 0, reports.scope);
            for (int k = 0; k < records; ++k) {
                Image image(list);
                // Some values leave their type's range and wrap, -300 x k from k = 110 on and 250
                // + k from k = 6 on. That does no harm, as the test compares two ways of reading
                // and not the numbers. The texts change length from 1 to 8, so a rest of the
                // record before would be noticed.
                image.stamp(day, 1000 * k)
                    .set<int16_t>(1, static_cast<int16_t>(-300 * k))
                    .set<float>(3, 0.5F * static_cast<float>(k))
                    .text(4, std::string(static_cast<std::size_t>(k % 8) + 1, static_cast<char>('a' + k % 26)))
                    .set<uint8_t>(6, static_cast<uint8_t>(250 + k))
                    .set<double>(12, -1.25 * k)
                    .text(13, "t" + std::to_string(k));
                ASSERT_TRUE(file.appendRecord(image.values()));
            }
        }
        if (chunked) {
            // The same records as netCDF-4, through the library's own copy.
            const std::string copy = (dir / "copy_m.nc").string();
            // The copy takes the place of the original only if nccopy succeeded. The recording was
            // closed at the end of the block above, so the swap happens under no open file.
            const std::string command =
                "nccopy -k nc4 -c endless/256 '" + path + "' '" + copy + "' && mv '" + copy + "' '" + path + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
            ASSERT_EQ(ncdump({"-k", path}), "netCDF-4\n");
        }
        netcdf_db file(path, list, 0, reports.scope);
        ASSERT_EQ(file.getLastIndex(), records - 1);
        // The second block reads 250, 252 and so on to 288 and crosses the border at 256. The last
        // takes every third record from 2 to 2 + 199 x 3 = 599, so it crosses both borders and
        // ends on the last record. The third is the last record alone.
        struct Block {
            int first;
            int count;
            int step;
        } const blocks[] = {{0, records, 1}, {250, 20, 2}, {records - 1, 1, 1}, {2, 200, 3}};
        for (const Block& b : blocks) {
            // Block and single record start with the same filling, so a byte that neither reading
            // writes compares equal, and one that only one of them writes does not.
            std::vector<uint8_t> block(static_cast<std::size_t>(b.count) * recordSize, 0xAA);
            ASSERT_TRUE(file.readRecordsOf(asked, b.first, b.count, b.step, block.data(), recordSize));
            for (int k = 0; k < b.count; ++k) {
                std::vector<uint8_t> one(recordSize, 0xAA);
                ASSERT_TRUE(file.readRecordOf(asked, b.first + k * b.step, one.data()));
                EXPECT_TRUE(
                    std::equal(one.begin(), one.end(), block.begin() + static_cast<std::ptrdiff_t>(k * recordSize)))
                    << "record " << b.first + k * b.step << " of the block from " << b.first << " by " << b.step;
            }
        }
        EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].text;
    }
}

TEST(RecorderFile, AVariableAloneInItsRecordIsCountedUnpaddedAndFixedValuesMustFit) {
    struct Case {
        const char* name;
        nc_type type;
        std::size_t fixedLength; // values of a variable outside the records, 0 for none
        std::size_t cut;
        // The message that the file does not fit the project is the good outcome here: the head
        // check let the file pass, and only its variables were not those of the list. The cut file
        // alone must be stopped by the head check, whose message says that a variable is laid
        // beyond the end of the file.
        const char* report;
    };
    // Five records of one byte take five bytes: the library packs a record's only variable.
    const Case cases[] = {
        {"five one-byte records", NC_BYTE, 0, 0, " passt nicht zum Projekt"},
        {"five two-byte records", NC_SHORT, 0, 0, " passt nicht zum Projekt"},
        {"a fixed variable as written", NC_INT, 6, 0, " passt nicht zum Projekt"},
        {"a fixed variable cut short", NC_INT, 6, 1,
         "(der Kopf legt eine Variable \xFC"
         "ber das Ende der Datei)"},
    };
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    for (const Case& c : cases) {
        const TempFolder dir;
        const std::string path = (dir / "r_m.nc").string();
        int id = -1;
        ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
        int axis = -1;
        int variable = -1;
        nc_def_dim(id, "endless", NC_UNLIMITED, &axis);
        if (c.fixedLength > 0) {
            int dimension = -1;
            int fixed = -1;
            nc_def_dim(id, "fixed", c.fixedLength, &dimension);
            nc_def_var(id, "table", NC_INT, 1, &dimension, &fixed);
        } else {
            // Each variable in a record is normally padded to four bytes, but not one that is
            // alone in it. Counted with padding, five one-byte records would need 20 bytes, and
            // the good file with 5 would be refused.
            nc_def_var(id, "one", c.type, 1, &axis, &variable);
        }
        ASSERT_EQ(nc_enddef(id), NC_NOERR);
        // The variable stays at -1 in the cases with a fixed one, so this loop writes nothing
        // there.
        for (std::size_t k = 0; variable >= 0 && k < 5; ++k) {
            const int value = 1;
            ASSERT_EQ(nc_put_var1_int(id, variable, &k, &value), NC_NOERR);
        }
        ASSERT_EQ(nc_close(id), NC_NOERR);
        std::string bytes = dir.read("r_m.nc");
        // Six ints take 24 bytes, which the library fills in at nc_enddef although no value is
        // put. One byte less leaves the variable reaching past the end.
        bytes.resize(bytes.size() - c.cut);
        dir.write("r_m.nc", bytes);

        ScopeWithReports reports;
        netcdf_db file(path, list, 0, reports.scope);
        ASSERT_EQ(reports.reports.size(), 1u) << c.name;
        EXPECT_NE(reports.reports[0].text.find(c.report), std::string::npos)
            << c.name << ": " << reports.reports[0].text;
        EXPECT_EQ(dir.read("r_m.nc"), bytes) << c.name;
    }
}

TEST(RecorderFile, HeadsOfEveryClassicFormWithAttributesReachTheLibrary) {
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    // The three forms differ in the width of offsets and counts within the head, so each takes its
    // own way through the check.
    for (const int form : {0, NC_64BIT_OFFSET, NC_64BIT_DATA}) {
        const TempFolder dir;
        const std::string path = (dir / "r_m.nc").string();
        int id = -1;
        ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER | form, &id), NC_NOERR);
        int axis = -1;
        int text = -1;
        int variable = -1;
        ASSERT_EQ(nc_def_dim(id, "endless", NC_UNLIMITED, &axis), NC_NOERR);
        ASSERT_EQ(nc_def_dim(id, "text13", 13, &text), NC_NOERR);
        const int dimensions[] = {axis, text};
        ASSERT_EQ(nc_def_var(id, "remark", NC_CHAR, 2, dimensions, &variable), NC_NOERR);
        // Five characters are padded to eight in the head. A check that forgot the padding would
        // read the next field from the wrong place.
        ASSERT_EQ(nc_put_att_text(id, NC_GLOBAL, "title", 5, "plant"), NC_NOERR);
        const double limits[] = {-1.5, 2.5, 7.0};
        // An attribute on the variable, besides the global one, so that both places where a head
        // can hold attributes are walked through.
        ASSERT_EQ(nc_put_att_double(id, variable, "limits", NC_DOUBLE, 3, limits), NC_NOERR);
        // Closing ends the definition by itself. No record is written, and a count of 0 must pass
        // the check as well.
        ASSERT_EQ(nc_close(id), NC_NOERR);
        const std::string before = dir.read("r_m.nc");

        ScopeWithReports reports;
        netcdf_db file(path, list, 0, reports.scope);
        ASSERT_EQ(reports.reports.size(), 1u) << form;
        // Read by the library, which found another layout than the project's.
        EXPECT_NE(reports.reports[0].text.find(" passt nicht zum Projekt"), std::string::npos)
            << form << ": " << reports.reports[0].text;
        EXPECT_EQ(dir.read("r_m.nc"), before) << form;
    }
}

TEST(RecorderFile, OpeningRepairsStampsThatRunBackward) {
    const TempFolder dir;
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    const std::string path = (dir / "r_m.nc").string();
    {
        // Two processes' worth of records: the second scope knows nothing of the first's stamps.
        ScopeWithReports first;
        netcdf_db file(path, list, 0, first.scope);
        for (const int32_t time : {1000, 2000, 3000}) {
            Image image(list);
            file.appendRecord(image.stamp(day, time).values());
        }
        file.close();
        ScopeWithReports second;
        // Makes the scope start without a last stamp, as that of a new process does.
        second.scope->resetStamp({});
        netcdf_db again(path, list, 0, second.scope);
        // Opening has taken over the file's newest stamp, 3000. Without this second reset, 500
        // would be stored as 3000 and there would be nothing left to repair.
        second.scope->resetStamp({});
        for (const int32_t time : {500, 4000}) {
            Image image(list);
            again.appendRecord(image.stamp(day, time).values());
        }
    }
    ScopeWithReports reports;
    netcdf_db file(path, list, 0, reports.scope);
    // The times as the third opening left them.
    std::vector<int32_t> times;
    for (int k = 0; k <= file.getLastIndex(); ++k) {
        times.push_back(file.getTime(k));
    }
    // 500 ran backward behind 3000 and becomes 3000; 4000 is later again and stays.
    EXPECT_EQ(times, (std::vector<int32_t>{1000, 2000, 3000, 3000, 4000}));
    // Opening also hands the newest stamp to the scope, so that the next record cannot fall behind
    // what the file already holds.
    EXPECT_EQ(reports.scope->lastStamp().time, 4000);
}

TEST(RecorderFile, FindRecordProbesToTheRecordAtOrNearAStamp) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    netcdf_db file((dir / "r_m.nc").string(), list, 0, reports.scope);
    // An empty file has no nearest record, so the answer is -1 even without a tolerance.
    EXPECT_EQ(file.findRecord(day, 0), -1);
    // Stamps 100 ms apart with a gap, over midnight into the next day.
    std::vector<std::pair<int32_t, int32_t>> stamps;
    for (int k = 0; k < 500; ++k) {
        // Between record 250 at 86,025,000 and record 251 at 86,035,100 lies a gap of 10,100 ms,
        // wider than twice the largest tolerance tried below. A stamp in its middle therefore has
        // no record near enough.
        stamps.push_back({day, 86'000'000 + k * 100 + (k > 250 ? 10'000 : 0)});
    }
    for (int k = 0; k < 500; ++k) {
        stamps.push_back({day + 1, k * 100});
    }
    for (const auto& [date, time] : stamps) {
        Image image(list);
        ASSERT_TRUE(file.appendRecord(image.stamp(date, time).values()));
    }
    // The date fills the upper 32 bits and the time the lower, so keys compare like stamps. Two
    // days lie 4,294,967,296 apart, far more than any tolerance here: a record on the other side
    // of midnight does not count as near.
    auto keyOf = [](int32_t date, int32_t time) { return static_cast<int64_t>(date) * 4'294'967'296LL + time; };
    // What the search must find: the exact record, else with no tolerance the one before (the
    // first when the stamp lies before it), else the nearer one within the tolerance.
    auto expected = [&](int64_t key, int64_t tolerance) {
        // A plain walk over the stamps gives the answer that the search has to match. It relies on
        // them rising without repeats, as they are built above; with repeated stamps "the" exact
        // record would not be a single one.
        const int last = static_cast<int>(stamps.size()) - 1;
        int below = -1;
        for (int k = 0; k <= last; ++k) {
            const int64_t at = keyOf(stamps[k].first, stamps[k].second);
            if (at == key) {
                return k;
            }
            if (at < key) {
                below = k;
            }
        }
        if (below == -1) {
            const int64_t distance = keyOf(stamps[0].first, stamps[0].second) - key;
            // Before the first record: without a tolerance it is record 0 however far away,
            // otherwise only within the tolerance.
            return tolerance == 0 || distance <= tolerance ? 0 : -1;
        }
        if (below == last) {
            const int64_t distance = key - keyOf(stamps[last].first, stamps[last].second);
            return tolerance == 0 || distance <= tolerance ? last : -1;
        }
        if (tolerance == 0) {
            return below;
        }
        const int64_t down = key - keyOf(stamps[below].first, stamps[below].second);
        const int64_t up = keyOf(stamps[below + 1].first, stamps[below + 1].second) - key;
        // When both neighbours are equally far, the later one wins.
        const int nearer = up <= down ? below + 1 : below;
        return std::min(up, down) <= tolerance ? nearer : -1;
    };
    // The first lies far before all records, the second a day after the last. The third is 10 ms
    // before the first stamp, so it finds record 0 with each of the three tolerances, while the
    // first probe finds it only with 0.
    std::vector<std::pair<int32_t, int32_t>> probes = {{day, 0}, {day + 2, 0}, {day, 85'999'990}};
    for (int k = 0; k < 1000; k += 7) {
        probes.push_back(stamps[k]);
        // Within the even stretches, 30 ms past a record is nearest to that record and 60 ms past
        // it is nearest to the next one, 40 ms away. Both are just taken with a tolerance of 40.
        probes.push_back({stamps[k].first, stamps[k].second + 30});
        probes.push_back({stamps[k].first, stamps[k].second + 60});
        // In the even stretches, 5000 ms further on lies exactly another record. From record 245
        // it falls into the gap, 4500 ms behind record 250 and 5600 ms before 251, so even the
        // tolerance of 3000 gives -1.
        probes.push_back({stamps[k].first, stamps[k].second + 5000});
    }
    probes.push_back(stamps.back());
    for (const int tolerance : {0, 40, 3000}) {
        file.setMatchTolerance(tolerance);
        for (const auto& [date, time] : probes) {
            EXPECT_EQ(file.findRecord(date, time), expected(keyOf(date, time), tolerance))
                << "date " << date << " time " << time << " tolerance " << tolerance;
        }
    }
}

TEST(RecorderFile, ReadRangeThinsToTheNearestRecords) {
    struct Case {
        const char* name;
        int from;
        int to;
        int count;
        std::vector<int32_t> records;
    };
    // The count is an upper limit: two records asked for as five come once each and are not
    // repeated. When thinning 0 to 10 to three, the first record is among them and the last is
    // not.
    const Case cases[] = {
        {"0 to 10 by 3", 0, 10, 3, {0, 3, 7}},
        {"4 to 5 by 5", 4, 5, 5, {4, 5}},
        {"a count of none", 0, 10, 0, {}},
        {"an end before the start", 6, 2, 5, {}},
        {"all of them", 0, 10, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, LONG, 4, M}, {2, SHORT, 2, M}, {3, LONG, 4, E}});
    const gid_vec list = listOf(table, {1, 2});
    netcdf_db file((dir / "r_m.nc").string(), list, 0, reports.scope);
    for (int k = 0; k <= 10; ++k) {
        Image image(list);
        ASSERT_TRUE(file.appendRecord(image.stamp(day, k * 1000).set<int32_t>(1, k).values()));
    }
    // The caller's list holds an element that the file lacks: its bytes are counted, left alone.
    const gid_vec asked = listOf(table, {3, 1});
    // The eight bytes are the stamp; an element lies at 8 plus its offset in the asked list.
    const std::size_t imageSize = static_cast<std::size_t>(asked.getTotalLength()) + 8;
    for (const Case& c : cases) {
        // The 42 shows that an answer of 0 leaves the caller's vector as it was, neither emptied
        // nor resized.
        std::vector<uint8_t> out{42};
        const int n = file.readRange(asked, day, c.from * 1000, day, c.to * 1000, c.count, out);
        ASSERT_EQ(n, static_cast<int>(c.records.size())) << c.name;
        if (n == 0) {
            EXPECT_EQ(out, std::vector<uint8_t>{42}) << c.name;
            continue;
        }
        // The vector holds one image more than the answer counts: {0, 3, 7} gives n = 3 and four
        // images. A caller must go by n and not by the vector's size.
        ASSERT_EQ(out.size(), (c.records.size() + 1) * imageSize) << c.name;
        for (int k = 0; k < n; ++k) {
            int32_t value = -1;
            int32_t time = -1;
            int32_t missing = -1;
            // Copied byte by byte, since a place in a byte vector need not be aligned for an
            // int32_t. The time follows the four bytes of the date.
            std::memcpy(&time, out.data() + k * imageSize + 4, 4);
            std::memcpy(&missing, out.data() + k * imageSize + 8 + asked.getOffset(3), 4);
            std::memcpy(&value, out.data() + k * imageSize + 8 + asked.getOffset(1), 4);
            EXPECT_EQ(value, c.records[k]) << c.name << " record " << k;
            EXPECT_EQ(time, c.records[k] * 1000) << c.name << " record " << k;
            EXPECT_EQ(missing, 0) << c.name << " record " << k;
        }
    }
    // A stamp with no record near enough gives nothing.
    file.setMatchTolerance(10);
    std::vector<uint8_t> out{42};
    // The start, 500, is 500 ms away from the records 0 and 1, more than the tolerance of 10. The
    // end, 5000, meets record 5 exactly, but one end without a record is enough for an answer of
    // 0.
    EXPECT_EQ(file.readRange(asked, day, 500, day, 5000, 3, out), 0);
    EXPECT_EQ(out, std::vector<uint8_t>{42});
}

TEST(RecorderFile, NoValueMarkersFillEventElementsAndStepOverAllOthers) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, BYTE, 1, E},
                                {2, LONG, 4, M},
                                {3, CHAR, 1, E},
                                {4, SHORT, 2, E},
                                {5, USHORT, 2, P},
                                {6, USHORT, 2, E},
                                {7, ULONG, 4, E},
                                {8, FLOAT, 4, E},
                                {9, DOUBLE, 8, E},
                                {10, STRING, 6, E},
                                {11, TIME, 4, E},
                                {12, DATE, 4, E},
                                {13, LONG, 4, E}});
    const gid_vec list = listOf(table, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    // The file knows only element 1, while the list asked for below has all thirteen: the markers
    // depend on the list and not on what the file contains.
    netcdf_db file((dir / "r_e.nc").string(), listOf(table, {1}), 0, reports.scope);
    Image image(list, 0x11);
    // The index -1 stands for no record. The answer is still true, and the image gets markers in
    // place of values.
    ASSERT_TRUE(file.readRecordOf(list, -1, image.data()));
    EXPECT_EQ(image.date(), 0x11111111);
    EXPECT_EQ(image.time(), 0x11111111);
    EXPECT_EQ(image.get<uint8_t>(1), 255);
    // An element outside the area E keeps its filling; the USHORT 5, in P, does too. A caller can
    // thus lay events over an image that already holds measurements.
    EXPECT_EQ(image.get<int32_t>(2), 0x11111111);
    EXPECT_EQ(image.get<int8_t>(3), -128);
    EXPECT_EQ(image.get<int16_t>(4), -32768);
    EXPECT_EQ(image.get<uint16_t>(5), 0x1111);
    EXPECT_EQ(image.get<uint16_t>(6), 0xFFFF);
    EXPECT_EQ(image.get<uint32_t>(7), 0xFFFFFFFFU);
    // A four-byte FLOAT gets the marker of a LONG, in line with being kept as an int when no model
    // forces it to a float.
    EXPECT_EQ(image.get<int32_t>(8), INT32_MIN);
    EXPECT_EQ(image.get<double>(9), std::ldexp(1.0, 63));
    // A text is emptied by a null in its first byte alone; the five bytes behind it stay.
    EXPECT_EQ(image.textOf(10, 6), std::string("\0\x11\x11\x11\x11\x11", 6));
    EXPECT_EQ(image.get<int32_t>(11), INT32_MIN);
    EXPECT_EQ(image.get<int32_t>(12), INT32_MIN);
    EXPECT_EQ(image.get<int32_t>(13), INT32_MIN);

    // The markers are the one rule's from the start: no engine hands others in.
    netcdf_db fresh((dir / "f_e.nc").string(), listOf(table, {13}), 0, reports.scope);
    Image own(fresh.getList());
    // The file's own list is used here, with the same result as when the caller passes one.
    ASSERT_TRUE(fresh.readRecord(-1, own.data()));
    EXPECT_EQ(own.get<int32_t>(13), INT32_MIN);
}

TEST(RecorderFile, AKilledRecorderLeavesAFileThatReadsToItsLastRecord) {
    const TempFolder dir;
    const auto table = tableOf({{1, LONG, 4, M}, {2, STRING, 12, M}});
    const gid_vec list = listOf(table, {1, 2});
    const std::string path = (dir / "r_m.nc").string();
    // The recorder runs in a child, which can be killed without ending the tests. Its scope is
    // made in there too, so the parent knows nothing of its stamps.
    const int ended = inChild([&] {
        ScopeWithReports reports;
        netcdf_db file(path, list, 0, reports.scope);
        for (int k = 0; k < 5; ++k) {
            Image image(list);
            file.appendRecord(image.stamp(day, k * 10).set<int32_t>(1, k).text(2, "record").values());
        }
        ::raise(SIGKILL);
        // Not reached, as SIGKILL cannot be caught; it only gives the body its int. No destructor
        // runs either, so the file is left without being closed, and what the parent finds is what
        // each append had already handed to the system.
        return 0;
    });
    ASSERT_EQ(ended, 128 + SIGKILL);
    // Asked before the file is opened again, so the count of 5 comes from the killed process and
    // not from a repair on opening.
    EXPECT_NE(ncdump({"-h", path}).find("endless = UNLIMITED ; // (5 currently)"), std::string::npos);
    ScopeWithReports reports;
    netcdf_db file(path, list, 0, reports.scope);
    ASSERT_EQ(file.getLastIndex(), 4);
    Image image(list);
    ASSERT_TRUE(file.readRecord(4, image.data()));
    EXPECT_EQ(image.get<int32_t>(1), 4);
    EXPECT_EQ(image.textOf(2, 6), "record");
    EXPECT_EQ(image.time(), 40);
}

TEST(RecorderFile, AFailedWriteAnswersFalseAndIsReportedOncePerFile) {
    const TempFolder dir;
    const auto table = tableOf({{1, STRING, 4000, M}});
    const gid_vec list = listOf(table, {1});
    const std::string path = (dir / "r_m.nc").string();
    // The child may write no file beyond 64 KiB: the records after that fail.
    const int outcome = inChild([&] {
        ScopeWithReports reports;
        netcdf_db file(path, list, 0, reports.scope);
        // Passing the size limit would end the process by this signal. With the signal ignored,
        // the write itself fails, which is the case to be tested.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        // Lowering the hard limit cannot be undone by an ordinary process, so this must happen in
        // the child and not in the test program.
        setrlimit(RLIMIT_FSIZE, &limit);
        int failed = 0;
        // A record takes 4000 bytes of text and 8 of stamp. Forty of them need 160,320 bytes
        // against the 65,536 allowed, so about 16 fit and the rest fail.
        for (int k = 0; k < 40; ++k) {
            Image image(list);
            if (!file.appendRecord(image.stamp(day, k).values())) {
                ++failed;
            }
        }
        // Checks of the test library that fail in a child would not reach the parent, so the exit
        // code tells them apart: 1 when no write failed, 2 when there is not exactly one report
        // with the right start and category.
        if (failed == 0) {
            return 1;
        }
        if (reports.reports.size() != 1 || reports.reports[0].text.rfind("DB-Problem : " + path, 0) != 0 ||
            reports.reports[0].category != 2) {
            return 2;
        }
        return 0;
    });
    EXPECT_EQ(outcome, 0);
}

TEST(RecorderFile, CopyToGoesOnRecordingInTheTemporaryFile) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    const std::string temporary = (dir / "temporary_m.nc").string();
    netcdf_db file(temporary, list, 0, reports.scope);
    Image image(list);
    ASSERT_TRUE(file.appendRecord(image.stamp(day, 1).values()));

    // From here on the three outcomes of copyTo differ by which of the two places is a temporary
    // one. Here it is the source, so recording stays where it was and the copy is left alone.
    ASSERT_TRUE(file.copyTo((dir / "saved_m.nc").string()));
    EXPECT_EQ(file.getPath(), temporary);
    EXPECT_TRUE(file.isOpen());
    ASSERT_TRUE(file.appendRecord(image.stamp(day, 2).values()));
    // The recording has gone on to two records while the saved file keeps the one it had when it
    // was copied.
    EXPECT_EQ(file.getLastIndex(), 1);
    EXPECT_NE(ncdump({"-h", (dir / "saved_m.nc").string()}).find("// (1 currently)"), std::string::npos);

    // From a saved recording into the temporary one: recording goes on in the copy.
    netcdf_db saved((dir / "saved_m.nc").string(), list, 0, reports.scope);
    // The only difference from the copy to other_m.nc below is the name of the target, so it is
    // the name that makes a file count as temporary.
    ASSERT_TRUE(saved.copyTo((dir / "temporary2_m.nc").string()));
    EXPECT_EQ(saved.getPath(), (dir / "temporary2_m.nc").string());
    EXPECT_TRUE(saved.isOpen());
    EXPECT_EQ(saved.getLastIndex(), 0);

    // Between two saved places the file stays closed; a failed copy answers false.
    netcdf_db other((dir / "saved_m.nc").string(), list, 0, reports.scope);
    ASSERT_TRUE(other.copyTo((dir / "other_m.nc").string()));
    EXPECT_FALSE(other.isOpen());
    // The copy itself succeeded, yet the object is closed afterwards: the answer of copyTo alone
    // does not tell whether recording can go on.
    EXPECT_FALSE(other.appendRecord(image.stamp(day, 3).values()));
    EXPECT_FALSE(other.copyTo((dir / "missing" / "x_m.nc").string()));
}

TEST(RecorderFile, ClearLeavesAnEmptyFileForTheList) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, LONG, 4, M}});
    const gid_vec list = listOf(table, {1});
    netcdf_db file((dir / "r_m.nc").string(), list, 0, reports.scope);
    Image image(list);
    ASSERT_TRUE(file.appendRecord(image.stamp(day, 50).values()));
    file.clear();
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(file.isOpen());
    // The last stamp goes with the records. Otherwise the 10 appended next would be stored as 50.
    EXPECT_EQ(reports.scope->lastStamp().date, 0);
    ASSERT_TRUE(file.appendRecord(image.stamp(day, 10).values()));
    EXPECT_EQ(file.getTime(0), 10);
}

TEST(RecorderFile, ReadersAndTheRecordingThreadShareAFile) {
    const TempFolder dir;
    ScopeWithReports reports;
    const auto table = tableOf({{1, LONG, 4, M}, {2, DOUBLE, 8, M}});
    const gid_vec list = listOf(table, {1, 2});
    netcdf_db measurements((dir / "r_m.nc").string(), list, 0, reports.scope);
    netcdf_db events((dir / "r_e.nc").string(), list, 0, reports.scope);
    std::atomic<bool> done{false};
    // The thread makes no checks of its own; a failed append would show in the final counts or in
    // the reports.
    std::thread recorder([&] {
        for (int k = 0; k < 400; ++k) {
            Image image(list);
            measurements.appendRecord(image.stamp(day, k * 10).set<int32_t>(1, k).values());
            events.appendRecord(image.stamp(day, k * 10).set<int32_t>(1, k).values());
        }
        done = true;
    });
    int reads = 0;
    // Goes on until the recorder has finished, and in any case until one round has really read
    // something, even if the recorder is done before the first look.
    while (!done || reads == 0) {
        const int last = measurements.getLastIndex();
        if (last >= 0) {
            // Record k has the stamp k x 10, and records are only added, so the stamp of the last
            // index just read must be found whatever the recorder does meanwhile.
            const int found = measurements.findRecord(day, last * 10);
            EXPECT_GE(found, 0);
            Image image(list);
            // The event file gets each record after the measurement file and may be one behind at
            // this moment. Reading must therefore answer true even for an index just past its last
            // record.
            EXPECT_TRUE(events.readRecordOf(list, found, image.data()));
            std::vector<uint8_t> range;
            EXPECT_GE(measurements.readRange(list, day, 0, day, last * 10, 20, range), 1);
            ++reads;
        }
    }
    // The final counts are read only after the thread has ended, when no append can be under way.
    recorder.join();
    EXPECT_EQ(measurements.getLastIndex(), 399);
    EXPECT_EQ(events.getLastIndex(), 399);
    EXPECT_TRUE(reports.reports.empty());
}
