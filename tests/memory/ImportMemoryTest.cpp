#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "support/PlugInRunTest.h"
#include "tools/modelgen/ImportMeasure.h"
#include "tools/modelgen/ModelGen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ImportMemory {
    // The most memory that one import of the project's model file holds at once.
    std::size_t peak = 0;
    // What of it the model keeps afterwards as its module and element definitions and its
    // language texts: the model itself, not a copy of the file.
    std::size_t definitions = 0;
};

// One import in a run of its own.
ImportMemory importPeak(const TempFolder& project) {
    const TestProjectFolder folder(project.path());
    const PlugInRun run;
    ImportMemory memory;
    memory.peak = peakAllocationOf([] { EXPECT_EQ(importModelXml(), std::nullopt); });
    memory.definitions = releasedAllocationOf([] { modelRoots().definitionList.reset(); });
    memory.definitions += releasedAllocationOf([] { languageObjects().texts.reset(); });
    return memory;
}

TEST(ImportMemory, TheImportHoldsLessThanTheDocumentThatTheXmlLibraryBuildsOfItsModel) {
    const TempFolder project;
    const std::optional<std::uintmax_t> fileSize = writeModelProject(project.path(), 100);
    ASSERT_TRUE(fileSize.has_value());
    // A parser of the model keeps the XML library's platform up for the bare parses too.
    const XmlParser platformUser;
    // What the libraries make on first use and keep counts for neither.
    importPeak(project);
    bareDomParse(project / "modul.xml");

    const std::size_t bare = peakAllocationOf([&project] { bareDomParse(project / "modul.xml"); });
    const ImportMemory imported = importPeak(project);
    // The library's document is many times the file; the import's own is a few times it, so the
    // import holds less at its peak, with the definitions it reads, than the library's alone.
    EXPECT_GT(bare, 10 * *fileSize);
    EXPECT_GT(imported.definitions, *fileSize / 10);
    EXPECT_LE(imported.peak, bare) << "file " << *fileSize << ", bare parse " << bare << ", definitions "
                                   << imported.definitions;
}

TEST(ImportMemory, TheImportGivesItsDocumentBackOnceTheWalkIsOver) {
    const TempFolder project;
    ASSERT_TRUE(writeModelProject(project.path(), 100).has_value());
    const TestProjectFolder folder(project.path());
    const PlugInRun run;
    ASSERT_EQ(importModelXml(), std::nullopt);
    // The model's parser keeps nothing of the document it built.
    const std::size_t document = releasedAllocationOf([] { modelParser().releaseDocuments(); });
    EXPECT_LT(document, std::size_t{4096}) << "still held after the import: " << document;
}

} // namespace
