// The compiled sample says what its model says: a name that cannot stand in the generated C stops
// the compilation with a message that names it and its place, and the generated texts read as the
// model reads.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The sample's model with every `from` made `to`; the model must hold `from`.
void replaceInModel(const TempFolder& project, const std::string& from, const std::string& to) {
    std::string model = project.read("modul.xml");
    std::size_t at = model.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    for (; at != std::string::npos; at = model.find(from, at + to.size())) {
        model.replace(at, from.size(), to);
    }
    project.write("modul.xml", model);
}

// The compilation of the sample with every `from` of its model made `to`.
Outcome compileEditedSample(const std::string& from, const std::string& to) {
    const TempFolder sample;
    copySample(sample);
    replaceInModel(sample, from, to);
    const TempFolder out;
    return runDump(sample.path(), {"--compile", out.path().string()});
}

// The lines for the modelling tool that stand at `place` (the context after the source name).
std::vector<std::string> linesAt(const Outcome& run, const std::string& place) {
    std::vector<std::string> lines;
    std::copy_if(run.toolLines.begin(), run.toolLines.end(), std::back_inserter(lines),
                 [&](const std::string& line) { return line.find("\t" + place + "\t") != std::string::npos; });
    return lines;
}

TEST(CompileTruth, ANameThatIsNoCIdentifierEndsTheRunNamedAtItsPlace) {
    struct Case {
        std::string from;
        std::string to;
        std::string place;
        std::string message; // empty: the name is a C identifier and the run succeeds
    };
    const std::string pressure = "Name=\"Pressure\" ID=\"TPressure\"";
    const std::string pressurePlace = "SDL/MODULDEF/MODUL/ID TankDef/ELEMENT/DID 62/";
    const std::string station = "Name=\"Station\" ID=\"StationDef\"";
    const std::string stationPlace = "SDL/MODULDEF/MODUL/ID System/SUBMODUL/DID 37/";
    const std::string stop = "NAME=\"Stop\" TYP=\"LOCAL\" RET=\"void\" ARGS=\"(void)\"><![CDATA[{\n\t$Mode";
    const std::vector<Case> cases = {
        {pressure, "Name=\"2ndLevel\" ID=\"TPressure\"", pressurePlace, "Name contains invalid characters: 2ndLevel"},
        {pressure, "Name=\"int\" ID=\"TPressure\"", pressurePlace, "int is a reserved elementID"},
        {pressure, "Name=\"Max-Level\" ID=\"TPressure\"", pressurePlace, "Name contains invalid characters: Max-Level"},
        // The model file is UTF-8; the compilation reads the name as Windows-1252 and the lines for
        // the modelling tool come back in UTF-8.
        {pressure, "Name=\"Z\xC3\xA4hler\" ID=\"TPressure\"", pressurePlace,
         "Name contains invalid characters: Z\xC3\xA4hler"},
        {station, "Name=\"2ndStation\" ID=\"StationDef\"", stationPlace,
         "Name contains invalid characters: 2ndStation"},
        {station, "Name=\"struct\" ID=\"StationDef\"", stationPlace, "struct is a reserved elementID"},
        {stop, "NAME=\"Sto-p\" TYP=\"LOCAL\" RET=\"void\" ARGS=\"(void)\"><![CDATA[{\n\t$Mode",
         "SDL/MODULDEF/MODUL/ID DoserDef/FUNCTION/DID 7900/PROC/DID 7901/", "Name contains invalid characters: Sto-p"},
        {"StationDef", "Station-Def", "SDL/MODULDEF/MODUL/ID Station-Def/",
         "Name contains invalid characters: Station-Def"},
        // Names that merely look like keywords or hold digits are C identifiers.
        {pressure, "Name=\"Int\" ID=\"TPressure\"", pressurePlace, ""},
        {station, "Name=\"Station2\" ID=\"StationDef\"", stationPlace, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const Outcome run = compileEditedSample(c.from, c.to);
        const std::vector<std::string> lines = linesAt(run, c.place);
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(lines, std::vector<std::string>{});
            continue;
        }
        EXPECT_NE(run.exitCode, 0);
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("[COMMON]\t") && line.ends_with("\t" + c.message);
        });
        EXPECT_TRUE(named) << ::testing::PrintToString(run.toolLines);
    }
}

// After a model error the run says only what is wrong in the model: nothing about the task
// functions or the export that an error ending the run left unmade. Renaming the doser's Reserve
// leaves its equation and its settings entry naming an element the model no longer has, whether
// the new name is bad or good; a bad name nothing refers to is the only error.
TEST(CompileTruth, AModelErrorIsFollowedOnlyByErrorsOfTheModelItself) {
    struct Case {
        std::string from;
        std::string to;
        std::vector<std::string> errors;
    };
    const std::string reserve = "Name=\"Reserve\" ID=\"TLevel\"";
    const std::string unboundReserve = "unbound Element \"Reserve\" in Formula";
    const std::string reserveMissing = "Element Reserve not found";
    const std::string pumps = "<SUBMODUL DID=\"30\" Name=\"Pump[2]\" ID=\"PumpDef\" SmType=\"0\" CtrID=\"1 PTL=PERM\" "
                              "Desc=\"F\xC3\xB6rderpumpe\"/>";
    const std::string pumpClash = "Multiple name of submodule instance Pump2 (the first 8 characters are identical)";
    const std::vector<Case> cases = {
        {reserve,
         "Name=\"Re-serve\" ID=\"TLevel\"",
         {"Name contains invalid characters: Re-serve", unboundReserve, reserveMissing}},
        {reserve, "Name=\"Re_serve\" ID=\"TLevel\"", {unboundReserve, reserveMissing}},
        {"Name=\"Site\" ID=\"TName\"", "Name=\"Si-te\" ID=\"TName\"", {"Name contains invalid characters: Si-te"}},
        // A sub-module named as the second pump of the array before it; and a model without the
        // root's definition, which is one error, however many steps miss it.
        {pumps, pumps + "\n      <SUBMODUL DID=\"9030\" Name=\"Pump2\" ID=\"TankDef\" SmType=\"0\"/>", {pumpClash}},
        {"<MODUL ID=\"System\"", "<MODUL ID=\"Anlage\"", {"Module System not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const Outcome run = compileEditedSample(c.from, c.to);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        std::vector<std::string> errors;
        for (const std::string& line : run.toolLines) {
            if (line.starts_with("[COMMON]\t")) {
                errors.push_back(line.substr(line.rfind('\t') + 1));
            }
            for (const char* followOn : {"PTL names", "Perm-Function"}) {
                EXPECT_EQ(line.find(followOn), std::string::npos) << line;
            }
        }
        EXPECT_EQ(errors, c.errors) << ::testing::PrintToString(run.toolLines);
    }
}

TEST(CompileTruth, TheSamplesGeneratedTextsHoldNoEmptyAccessNorTheSettingsPlace) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"module.c", "source.c"}) {
        const std::string code = out.read(name);
        ASSERT_FALSE(code.empty()) << name;
        EXPECT_EQ(code.find("(&)"), std::string::npos) << name;
    }
    // The pumps' asynchronous Stop is dispatched on their event elements; an instance whose event
    // element the code cannot reach (Doser's, in its independent module, is not in use) gets no
    // dispatch line rather than one that tests no event.
    EXPECT_GE(occurrences(out.read("module.c"), "\tif (QLEvtGetByte(&"), 1u);
    // What the communication tables cannot copy is reported where the element is defined, not at
    // the model's settings.
    bool reportedAtElement = false;
    for (const std::string& line : run.toolLines) {
        if (line.find("not copied by the communication tables") == std::string::npos) {
            continue;
        }
        EXPECT_EQ(line.find("SYSTEMDEF/SETTINGS"), std::string::npos) << line;
        reportedAtElement = reportedAtElement || line.find("/ELEMENT/DID ") != std::string::npos;
    }
    EXPECT_TRUE(reportedAtElement) << ::testing::PrintToString(run.toolLines);
}

// DoserDef derives from PumpDef and so holds its Motor: the motor's consumption reaches the
// doser's group sum, as it reaches the pump's.
TEST(CompileTruth, ADerivedDefinitionsEnergySumHoldsWhatItInherits) {
    const TempFolder sample;
    copySample(sample);
    const Outcome run = runDump(sample.path(), {"--energy"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto sumOf = [&](const std::string& definition) {
        const std::string head = definition + "\tEnergy_Sum_Foerderung\t";
        const std::size_t at = run.out.find(head);
        if (at == std::string::npos) {
            return std::string("(no sum)");
        }
        const std::size_t formula = run.out.find("as=", at);
        return run.out.substr(formula + 3, run.out.find('\n', formula) - formula - 3);
    };
    EXPECT_EQ(sumOf("MotorDef"), "Energy_Pumpenmotor_Run");
    EXPECT_EQ(sumOf("PumpDef"), "Motor.Energy_Sum_Foerderung");
    EXPECT_EQ(sumOf("DoserDef"), "Motor.Energy_Sum_Foerderung");
}

} // namespace
