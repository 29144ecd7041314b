#include "lumeno/import/ImportXml.h"
#include "support/PlugInRunTest.h"
#include "tools/modelgen/ImportMeasure.h"
#include "tools/modelgen/ModelGen.h"

#include <gtest/gtest.h>

namespace {

// The most memory that one import of the project's model file holds at once, in a run of its own.
std::size_t importPeak(const TempFolder& project) {
    const TestProjectFolder folder(project.path());
    const PlugInRun run;
    return peakAllocationOf([] { EXPECT_EQ(importModelXml(), std::nullopt); });
}

TEST(ImportMemory, TheImportHoldsLittleMoreThanTheDocumentThatTheXmlLibraryBuildsOfItsModel) {
    const TempFolder project;
    const std::optional<std::uintmax_t> fileSize = writeModelProject(project.path(), 100);
    ASSERT_TRUE(fileSize.has_value());
    // A parser of the model keeps the XML library's platform up for the bare parses too.
    const XmlParser platformUser;
    // What the libraries make on first use and keep counts for neither.
    importPeak(project);
    bareDomParse(project / "modul.xml");

    const std::size_t bare = peakAllocationOf([&project] { bareDomParse(project / "modul.xml"); });
    const std::size_t imported = importPeak(project);
    // The document is many times the file, which the import holds once while it is parsed.
    EXPECT_GT(bare, 10 * *fileSize);
    EXPECT_LE(imported, bare + bare / 10) << "file " << *fileSize << ", bare parse " << bare;
}

} // namespace
