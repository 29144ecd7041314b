// The memory images that lumeno-dump --compile writes into source.h for the sample project: their
// defines, heads, checksums and end lines in order, at the offsets that the controller's compiler
// gives them for each target data alignment.

#include "support/StructOffsets.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LumenoDumpCompile, TheSamplesImagesStandInOrderAtTheCompilersOffsets) {
    for (const int alignment : {1, 2, 4}) {
        const TempFolder sample;
        copySample(sample);
        // The target data alignment is a desk setting of the model.
        std::string model = sample.read("modul.xml");
        const std::string desk = "Desk=\"";
        const std::size_t at = model.find(desk);
        ASSERT_NE(at, std::string::npos);
        model.insert(at + desk.size(), "AL=" + std::to_string(alignment) + ", ");
        sample.write("modul.xml", model);

        const TempFolder out;
        const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string sourceH = out.read("source.h");
        // The communicated flags end with the time and date elements' longs, placed at the alignment.
        const std::string flagBytes = "#define NUM_FLAGCOM_BYTES\t" +
                                      std::string(alignment == 1 ? "23" : "24") +
                                      "\r\n";
        std::size_t last = 0;
        for (const std::string& part : std::vector<std::string>{
                 "#define NUM_IO_BYTES\t", flagBytes, "\r\n/* All parameters */\r\ntypedef struct {\r\n",
                 "    /* 0x0000 */ short         \tsize;\r\n", "    /* 0x0006 */ short         \tpar_align_corr;\r\n",
                 "\tchecksum;\r\n} PARAM; /* For assign PARAM */\r\n", "// All flags\r\ntypedef struct {\r\n",
                 "} FLAG; /* For assign Flag */\r\n", "/* All procs */\r\ntypedef struct {\r\n",
                 "    /* From here on procs that are not communicated */\r\n",
                 "\tchecksum;\r\n} QL_PROC; /* For assign type PROC */\r\n",
                 "/* All system data */\r\ntypedef struct {\r\n", "    /* 0x0004 */ short         \tstruct_vers;\r\n",
                 "\tchecksum;\r\n} SYSTEM; /* For assign type SYS */\r\n", "\r\n#endif /* _source_h_ */\r\n"}) {
            const std::size_t found = sourceH.find(part, last);
            ASSERT_NE(found, std::string::npos) << "AL " << alignment << ": " << part << "\n" << sourceH;
            last = found;
        }
        const std::vector<structoffsets::Member> members = structoffsets::commentedMembers(sourceH);
        // Four heads and checksums of parameters and process data, three and one of the system data.
        EXPECT_GE(members.size(), 14u);
        const structoffsets::Outcome check =
            structoffsets::checkOffsets(out.path(), alignment, std::string(FIXTURES_DIR) + "/target-runtime", members);
        EXPECT_TRUE(check.built) << check.output;
        EXPECT_EQ(check.exitCode, 0) << "AL " << alignment << "\n" << check.output << sourceH;
    }
}

// A flag of several values is declared with its count in the flag image, at the compiler's offsets.
TEST(LumenoDumpCompile, AFlagArrayStandsWithItsCountInTheFlagImage) {
    const TempFolder sample;
    copySample(sample);
    const std::string anchor = "<ELEMENT DID=\"26\" Name=\"level\"";
    editModel(sample, anchor,
              "<ELEMENT DID=\"9720\" Name=\"flagRow\" ID=\"TLevel\" AssignType=\"FLAG\" AssignString=\"1\" "
              "Array=\"3\" CF=\"V1\" Desc=\"Zeile\"/>\n      " +
                  anchor);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string sourceH = out.read("source.h");
    const std::size_t flags = sourceH.find("// All flags\r\ntypedef struct {\r\n");
    const std::size_t local = sourceH.find("    /* From here on flags that are not communicated */\r\n", flags);
    ASSERT_NE(local, std::string::npos) << sourceH;
    const std::string communicated = sourceH.substr(flags, local - flags);
    EXPECT_NE(communicated.find(" */ short         \tflagRow[3];\r\n"), std::string::npos) << communicated;
    std::vector<structoffsets::Member> members;
    for (const structoffsets::Member& member : structoffsets::commentedMembers(sourceH)) {
        if (member.structName == "FLAG") {
            members.push_back(member);
        }
    }
    const structoffsets::Outcome check =
        structoffsets::checkOffsets(out.path(), 2, std::string(FIXTURES_DIR) + "/target-runtime", members);
    EXPECT_TRUE(check.built) << check.output;
    EXPECT_EQ(check.exitCode, 0) << check.output << sourceH;
}

} // namespace
