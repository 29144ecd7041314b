// The memory images that lumeno-dump --compile writes into source.h for the sample project: their
// defines, heads, checksums and end lines in order, at the offsets that the controller's compiler
// gives them for each target data alignment.

#include "support/StructOffsets.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// The generated headers pack what they declare and nothing after them: a system header that a
// program built from the generated sources includes after them lays out its structures as it does
// without them (a packed FILE is shorter than the C library's).
TEST(LumenoDumpCompile, ASystemHeaderIncludedAfterTheGeneratedHeadersKeepsItsLayout) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const TempFolder probe;
    probe.write("plain.c", "#include <stdio.h>\nint main(void) { printf(\"%zu\", sizeof(FILE)); return 0; }\n");
    const Outcome built = runTool("/usr/bin/gcc", {(probe / "plain.c").string(), "-o", (probe / "plain").string()});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const Outcome plain = runTool((probe / "plain").string(), {});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::string check = "#include <stdio.h>\n_Static_assert(sizeof(FILE) == " + plain.out +
                              ", \"FILE is laid out as without the generated headers\");\n";
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"qlnum.h", "#include \"qlnum.h\"\n"},
        {"the sources' headers", "#include \"stdafx.h\"\n#include \"include_all.h\"\n#include \"source.h\"\n"
                                 "#include \"module.h\"\n#include \"distrib.h\"\n"},
    };
    for (const auto& [name, includes] : headers) {
        SCOPED_TRACE(name);
        probe.write("after.c", includes + check);
        const Outcome gcc = runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-I", out.path().string(),
                                                     "-I", std::string(FIXTURES_DIR) + "/target-runtime",
                                                     (probe / "after.c").string(), "-o", (probe / "after.o").string()});
        EXPECT_EQ(gcc.exitCode, 0) << gcc.err << gcc.out;
    }
}

} // namespace
