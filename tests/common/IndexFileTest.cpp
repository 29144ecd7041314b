#include "RecordingFixture.h"
#include "support/TempFolder.h"

#include "common/record/ctr_database.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace recording_test;

namespace {

const std::string header = "# controller database v1.0 *DO NOT EDIT*";

ctr_database::versions projectVersions() {
    return {12, 3, 4.6, false};
}

std::shared_ptr<element_table> mixedAreas() {
    return tableOf({{1, LONG, 4, P}, {2, SHORT, 2, M}, {3, FLOAT, 4, M}, {4, BYTE, 1, E}, {5, LONG, 4, NONE}});
}

struct Recording {
    explicit Recording(const TempFolder& dir, const std::string& indexName = "run.qlf",
                       const std::filesystem::path& privateFolder = {})
        : reports(privateFolder), ids(listOf(mixedAreas(), {1, 2, 3, 4, 5})),
          database((dir / indexName).string(), ids, 250, reports.scope, projectVersions) {}

    ScopeWithReports reports;
    gid_vec ids;
    ctr_database database;
};

} // namespace

TEST(IndexFile, IsWrittenByteForByte) {
    const TempFolder dir;
    Recording recording(dir);
    ASSERT_TRUE(recording.database.writeIndexFile((dir / "saved.qlf").string(), "a_p.nc", "a_m.nc", "a_e.nc"));
    EXPECT_EQ(dir.read("saved.qlf"),
              header + "\na_p.nc\na_m.nc\na_e.nc\n\nDEVICE_ID 12\nVERS_SOFT 3\nCOMMON_VERS 4.600");
    // Opening a folder without an index file wrote one with the default names.
    EXPECT_EQ(dir.read("run.qlf"),
              header + "\nrun_p.nc\nrun_m.nc\nrun_e.nc\n\nDEVICE_ID 12\nVERS_SOFT 3\nCOMMON_VERS 4.600");
    EXPECT_TRUE(recording.reports.reports.empty());
}

TEST(IndexFile, DefaultNamesCutTheFileNameAtItsLastPoint) {
    struct Case {
        std::string indexPath;
        std::string base;
    };
    const Case cases[] = {
        {"run.1.qlf", "run.1"}, {"/rec/day/run.qlf", "run"}, {"C:\\rec\\run.QLF", "run"}, {"C:run.qlf", "run"},
        {"noext", "noext"},     {"/rec.d/run", "run"},       {"/rec/.qlf", ""},
    };
    for (const Case& c : cases) {
        std::string p;
        std::string m;
        std::string e;
        ctr_database::defaultFileNames(c.indexPath, p, m, e);
        EXPECT_EQ(p, c.base + "_p.nc") << c.indexPath;
        EXPECT_EQ(m, c.base + "_m.nc") << c.indexPath;
        EXPECT_EQ(e, c.base + "_e.nc") << c.indexPath;
    }
}

TEST(IndexFile, ReadsNamesAndVersions) {
    struct Case {
        const char* name;
        std::string bytes;
        std::array<std::string, 3> names;
        ctr_database::versions versions;
    };
    const std::string names = "\nx_p.nc\nx_m.nc\nx_e.nc\n";
    const Case cases[] = {
        {"as written",
         header + names + "\nDEVICE_ID 12\nVERS_SOFT 3\nCOMMON_VERS 4.600",
         {"x_p.nc", "x_m.nc", "x_e.nc"},
         {12, 3, 4.6, true}},
        {"with carriage returns",
         "# controller database v1.0 *DO NOT EDIT*\r\nx_p.nc\r\nx_m.nc\r\nx_e.nc\r\n\r\n"
         "DEVICE_ID 7\r\nVERS_SOFT 2\r\nCOMMON_VERS 4.100\r\n",
         {"x_p.nc", "x_m.nc", "x_e.nc"},
         {7, 2, 4.1, true}},
        {"a negative device id",
         header + names + "\nDEVICE_ID -1\n",
         {"x_p.nc", "x_m.nc", "x_e.nc"},
         {-1, -1, -1.0, true}},
        {"no version lines", header + names, {"x_p.nc", "x_m.nc", "x_e.nc"}, {-1, -1, -1.0, false}},
        {"a version line without a number",
         header + names + "\nVERS_SOFT none\nCOMMON_VERS 4.035",
         {"x_p.nc", "x_m.nc", "x_e.nc"},
         {-1, -1, 4.035, true}},
        {"names ending the file",
         header + "\na_p.nc\nb_m.nc\nc_e.nc",
         {"a_p.nc", "b_m.nc", "c_e.nc"},
         {-1, -1, -1.0, false}},
    };
    for (const Case& c : cases) {
        const TempFolder dir;
        Recording recording(dir);
        dir.write("x.qlf", c.bytes);
        std::array<std::string, 3> read;
        ctr_database::versions v;
        ASSERT_TRUE(recording.database.readIndexFile((dir / "x.qlf").string(), read[0], read[1], read[2], &v))
            << c.name;
        EXPECT_EQ(read, c.names) << c.name;
        EXPECT_EQ(v.deviceId, c.versions.deviceId) << c.name;
        EXPECT_EQ(v.softwareVersion, c.versions.softwareVersion) << c.name;
        EXPECT_DOUBLE_EQ(v.programVersion, c.versions.programVersion) << c.name;
        EXPECT_EQ(v.found, c.versions.found) << c.name;
        EXPECT_EQ(dir.read("x.qlf"), c.bytes) << c.name;
        EXPECT_TRUE(recording.reports.reports.empty()) << c.name;
    }
}

TEST(IndexFile, ADamagedIndexFileIsReportedAndNeverOverwritten) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string report;
    };
    const Case cases[] = {
        {"another header", "# controller database v2.0\nx_p.nc\nx_m.nc\nx_e.nc\n", "x.qlf, Zeile 1: "},
        {"a header without line end", header, "x.qlf, Zeile 1: "},
        {"an empty file", "", "x.qlf, Zeile 1: "},
        {"a header line too long", header + std::string(300, ' ') + "\nx_p.nc\nx_m.nc\nx_e.nc\n", "x.qlf, Zeile 1: "},
        {"no names", header + "\n", "x.qlf, Zeile 2: "},
        {"two names", header + "\nx_p.nc\nx_m.nc\n", "x.qlf, Zeile 4: "},
    };
    for (const Case& c : cases) {
        const TempFolder dir;
        Recording recording(dir);
        dir.write("x.qlf", c.bytes);
        const std::string path = (dir / "x.qlf").string();
        std::array<std::string, 3> read{"p", "m", "e"};
        ctr_database::versions v;
        EXPECT_FALSE(recording.database.readIndexFile(path, read[0], read[1], read[2], &v)) << c.name;
        EXPECT_EQ(read, (std::array<std::string, 3>{"p", "m", "e"})) << c.name;
        EXPECT_FALSE(v.found) << c.name;
        ASSERT_EQ(recording.reports.reports.size(), 1u) << c.name;
        EXPECT_NE(recording.reports.reports[0].text.find(c.report), std::string::npos)
            << c.name << ": " << recording.reports.reports[0].text;

        // Opening it reports it again and leaves it, and the files open before, as they were.
        netcdf_db* parameters = recording.database.getParameterFile();
        EXPECT_FALSE(recording.database.open(path, recording.ids, 0)) << c.name;
        EXPECT_EQ(dir.read("x.qlf"), c.bytes) << c.name;
        EXPECT_EQ(recording.database.getParameterFile(), parameters) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "x_p.nc")) << c.name;
        EXPECT_EQ(recording.reports.reports.size(), 3u) << c.name;
    }
}

TEST(IndexFile, NamesThatLeaveTheFolderAreReplacedByTheDefaults) {
    const std::string cases[] = {"../x_p.nc",  "/tmp/x_p.nc",
                                 "sub/x_p.nc", "sub\\x_p.nc",
                                 "C:x_p.nc",   "x_p.txt",
                                 "",           "..",
                                 ".nc",        std::string("a\0b.nc", 6)};
    for (const std::string& name : cases) {
        const TempFolder dir;
        Recording recording(dir);
        dir.write("x.qlf", header + "\n" + name + "\nx_m.nc\nx_e.nc\n");
        std::array<std::string, 3> read;
        EXPECT_TRUE(recording.database.readIndexFile((dir / "x.qlf").string(), read[0], read[1], read[2], nullptr));
        EXPECT_EQ(read, (std::array<std::string, 3>{"x_p.nc", "x_m.nc", "x_e.nc"})) << name;
        ASSERT_EQ(recording.reports.reports.size(), 1u) << name;
        EXPECT_NE(recording.reports.reports[0].text.find("x.qlf, Zeile 2: "), std::string::npos)
            << recording.reports.reports[0].text;
        EXPECT_EQ(recording.reports.reports[0].category, 2);
    }
}

TEST(IndexFile, ARecordingOpensItsThreeFilesByArea) {
    const TempFolder dir;
    Recording recording(dir, "run.qlf", dir.path());
    ctr_database& database = recording.database;
    ASSERT_NE(database.getParameterFile(), nullptr);
    EXPECT_EQ(database.getParameterFile()->getPath(), (dir / "run_p.nc").string());
    EXPECT_EQ(database.getMeasurementFile()->getPath(), (dir / "run_m.nc").string());
    EXPECT_EQ(database.getEventFile()->getPath(), (dir / "run_e.nc").string());
    EXPECT_EQ(database.getParameterFile()->getList().ids(), (std::vector<int>{1}));
    EXPECT_EQ(database.getMeasurementFile()->getList().ids(), (std::vector<int>{2, 3}));
    EXPECT_EQ(database.getEventFile()->getList().ids(), (std::vector<int>{4}));
    EXPECT_EQ(database.getParameterFile()->getMatchTolerance(), 0);
    EXPECT_EQ(database.getMeasurementFile()->getMatchTolerance(), 0);
    EXPECT_EQ(database.getEventFile()->getMatchTolerance(), 250);
    database.setEventTolerance(900);
    EXPECT_EQ(database.getEventFile()->getMatchTolerance(), 900);

    // An event file reads an element without record as no value: its type's marker.
    Image image(database.getEventFile()->getList());
    ASSERT_TRUE(database.getEventFile()->readRecord(-1, image.data()));
    EXPECT_EQ(image.get<uint8_t>(4), 255);

    // The files are reopened in place by a later open, and created again when they were deleted.
    netcdf_db* measurements = database.getMeasurementFile();
    Image record(measurements->getList());
    ASSERT_TRUE(measurements->appendRecord(record.stamp(packedDate(2024, 1, 1), 5).values()));
    database.close();
    EXPECT_FALSE(measurements->isOpen());
    std::filesystem::remove(dir / "run_p.nc");
    ASSERT_TRUE(database.open((dir / "run.qlf").string(), recording.ids, 250));
    EXPECT_EQ(database.getMeasurementFile(), measurements);
    EXPECT_EQ(measurements->getLastIndex(), 0);
    EXPECT_TRUE(database.getParameterFile()->isOpen());
    EXPECT_TRUE(database.getParameterFile()->isEmpty());
    EXPECT_TRUE(std::filesystem::exists(dir / "run_p.nc"));
    EXPECT_TRUE(recording.reports.reports.empty());
}

TEST(IndexFile, ASavedRecordingIsNotEmptiedByOpeningIt) {
    const TempFolder dir;
    {
        Recording recording(dir, "saved.qlf");
        netcdf_db* measurements = recording.database.getMeasurementFile();
        Image record(measurements->getList());
        ASSERT_TRUE(measurements->appendRecord(record.stamp(packedDate(2024, 1, 1), 5).values()));
    }
    Recording again(dir, "saved.qlf");
    EXPECT_EQ(again.database.getMeasurementFile()->getLastIndex(), 0);
    // In the private folder, a new recording object starts empty.
    Recording temporary(dir, "saved.qlf", dir.path());
    EXPECT_TRUE(temporary.database.getMeasurementFile()->isEmpty());
}

TEST(IndexFile, CreateWritesTheDefaultsAndAnswersFalse) {
    const TempFolder dir;
    Recording recording(dir);
    dir.write("other.qlf", header + "\nold_p.nc\nold_m.nc\nold_e.nc\n");
    EXPECT_FALSE(recording.database.create((dir / "other.qlf").string(), recording.ids, 0));
    EXPECT_EQ(dir.read("other.qlf"),
              header + "\nother_p.nc\nother_m.nc\nother_e.nc\n\nDEVICE_ID 12\nVERS_SOFT 3\nCOMMON_VERS 4.600");
    EXPECT_EQ(recording.database.getMeasurementFile()->getPath(), (dir / "other_m.nc").string());

    // A folder that cannot be written changes nothing.
    netcdf_db* measurements = recording.database.getMeasurementFile();
    EXPECT_FALSE(recording.database.create((dir / "missing" / "x.qlf").string(), recording.ids, 0));
    EXPECT_EQ(recording.database.getMeasurementFile(), measurements);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    ASSERT_EQ(recording.reports.reports.size(), 1u);
    EXPECT_NE(recording.reports.reports[0].text.find("x.qlf: "), std::string::npos);
}

TEST(IndexFile, SwitchingKeepsTheFileObjectsAndHandsBackTheOldFilesOpen) {
    const TempFolder dir;
    Recording recording(dir, "temporary.qlf", dir.path());
    ctr_database& database = recording.database;
    netcdf_db* measurements = database.getMeasurementFile();
    Image record(measurements->getList());
    ASSERT_TRUE(measurements->appendRecord(record.stamp(packedDate(2024, 1, 1), 5).values()));

    std::optional<ctr_database::Files> old = database.switchTo((dir / "temporary2.qlf").string(), recording.ids, 250);
    ASSERT_TRUE(old);
    ASSERT_EQ(old->size(), 3u);
    // The writers keep their file objects, now on the new, empty files.
    EXPECT_EQ(database.getMeasurementFile(), measurements);
    EXPECT_EQ(measurements->getPath(), (dir / "temporary2_m.nc").string());
    EXPECT_TRUE(measurements->isEmpty());
    EXPECT_EQ(database.getEventFile()->getPath(), (dir / "temporary2_e.nc").string());
    EXPECT_EQ(database.getEventFile()->getMatchTolerance(), 250);
    Image image(database.getEventFile()->getList());
    ASSERT_TRUE(database.getEventFile()->readRecord(-1, image.data()));
    EXPECT_EQ(image.get<uint8_t>(4), 255);

    // The old files stay open with their records until they are closed.
    netcdf_db& oldMeasurements = *(*old)[1];
    EXPECT_EQ(oldMeasurements.getPath(), (dir / "temporary_m.nc").string());
    EXPECT_TRUE(oldMeasurements.isOpen());
    EXPECT_EQ(oldMeasurements.getLastIndex(), 0);
    ASSERT_TRUE(measurements->appendRecord(record.stamp(packedDate(2024, 1, 1), 6).values()));
    for (const std::unique_ptr<netcdf_db>& file : *old) {
        EXPECT_TRUE(file->flushAndClose()) << file->getPath();
        EXPECT_FALSE(file->isOpen());
    }
    netcdf_db reread((dir / "temporary_m.nc").string(), measurements->getList(), 0, recording.reports.scope);
    EXPECT_EQ(reread.getLastIndex(), 0);
    EXPECT_EQ(measurements->getLastIndex(), 0);
    EXPECT_TRUE(recording.reports.reports.empty());
}

TEST(IndexFile, ASwitchToFilesThatDoNotOpenLeavesTheFilesInUse) {
    const TempFolder dir;
    Recording recording(dir, "temporary.qlf", dir.path());
    ctr_database& database = recording.database;
    // Outside the private folder a file that is no recording is kept, and so does not open.
    const TempFolder elsewhere;
    elsewhere.write("other_m.nc", "no recording");
    EXPECT_FALSE(database.switchTo((elsewhere / "other.qlf").string(), recording.ids, 250));
    // An index file that cannot be read.
    elsewhere.write("damaged.qlf", "not an index file\n");
    EXPECT_FALSE(database.switchTo((elsewhere / "damaged.qlf").string(), recording.ids, 250));
    EXPECT_EQ(database.getMeasurementFile()->getPath(), (dir / "temporary_m.nc").string());
    EXPECT_TRUE(database.getMeasurementFile()->isOpen());
    EXPECT_EQ(elsewhere.read("other_m.nc"), "no recording");
}
