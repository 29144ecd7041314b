/*
 * Pipes call lines into lumeno-dump --calls and compares the answers it prints, on a fresh copy of
 * the sample for each test. runCalls hands the lines over as standard input, and answers() then
 * keeps just the lines with an arrow, so that other output does not disturb the comparison.
 * Refusals leave their text on the output streams, where occurrences() counts it.
 */
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// lumeno-dump --calls on a copy of the sample, its standard input the given lines.
Outcome runCalls(const TempFolder& project, const std::string& lines) {
    return runDumpWithInput(project.path(), {"--calls"}, lines);
}

TEST(LumenoDumpServiceCalls, RatesRangeCheckAndMenuLevelsOfTheSample) {
    const TempFolder project;
    copySample(project);
    // The setpoint has two decimals, so the whole numbers count hundredths: 125 is its standard
    // value 1.25. With a high limit of 10 the check takes 999 (9.99) with 0 and refuses 1001
    // (10.01) with 1. The signed +5 is refused as well.
    const Outcome outcome = runCalls(project, "piSetRates 10 20 1 10 10 10\n"
                                              "piGetRates\n"
                                              "piElemBereichPrfg setpoint 1001\n"
                                              "piElemBereichPrfg setpoint 999\n"
                                              "piElemBereichPrfg setpoint +5\n"
                                              "piGetElemSV setpoint\n"
                                              "piGetPwdLevelMenuItem c8\n"
                                              "piGetPwdLevelMenuItem f1\n"
                                              "piGetPwdLevelMenuItem C3\n");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(answers(outcome.out), "piSetRates -> -\n"
                                    "piGetRates -> - 10 20 1 10 10 10\n"
                                    "piElemBereichPrfg -> 1\n"
                                    "piElemBereichPrfg -> 0\n"
                                    "piElemBereichPrfg -> 1\n"
                                    "piGetElemSV -> 125 \"125\"\n"
                                    "piGetPwdLevelMenuItem -> -1\n"
                                    "piGetPwdLevelMenuItem -> 2\n"
                                    "piGetPwdLevelMenuItem -> 5\n")
        << outcome.err;
    // The refusals show the standard value and the path.
    EXPECT_EQ(occurrences(outcome.out + outcome.err, "1.25\nsetpoint"), 2U) << outcome.out << outcome.err;
    // Read only after the run has ended: the rates handed to piSetRates must be found in the
    // project's settings file.
    const std::string settings = project.read("config.ini");
    for (const char* key :
         {"AcquisitionRate=10", "tGraLimit=10", "tGraCompressed=10", "DisplayRate=20", "ParameterUpdate=1"}) {
        EXPECT_NE(settings.find(key), std::string::npos) << key << "\n" << settings;
    }
}

TEST(LumenoDumpServiceCalls, AStandardValueWithoutValueIsNoNumber) {
    const TempFolder project;
    copySample(project);
    // Tank.Pressure starts without a value (SV=NOVALUE); its no-value marker is no standard value
    // a parameter set may be sent with.
    const Outcome outcome = runCalls(project, "piGetElemSV Tank.Pressure\n"
                                              "piElemBereichPrfg Tank.Pressure 9999\n");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(answers(outcome.out), "piGetElemSV -> -1 \"\"\n"
                                    "piElemBereichPrfg -> 1\n")
        << outcome.err;
    EXPECT_EQ(occurrences(outcome.out + outcome.err, "NOVALUE\nTank.Pressure"), 1U) << outcome.out << outcome.err;
    // The marker -32768 read with two decimals would show as -327.68, which must not appear as if
    // it were a value.
    EXPECT_EQ(occurrences(outcome.out + outcome.err, "-327.68"), 0U) << outcome.out << outcome.err;
}

TEST(LumenoDumpServiceCalls, WordsThatAnExportDoesNotTakeAreRefused) {
    const TempFolder project;
    copySample(project);
    // The first line has too few words and the second a word that is no number; the answer to the
    // third shows that a refused line does not end the reading.
    const Outcome outcome = runCalls(project, "piSetRates 10 20\npiGetSoftName x\npiGetSoftName 1\n");
    EXPECT_EQ(answers(outcome.out), "piGetSoftName -> \"Pumpenstation Demo\"\n");
    EXPECT_EQ(occurrences(outcome.err, "input line "), 2U) << outcome.err;
}

} // namespace
