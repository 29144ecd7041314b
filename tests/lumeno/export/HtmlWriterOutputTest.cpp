// The elements' documentation output bound to the display library's HTML writer: what the
// elements and views write reaches the writer's pages.

#include "lumeno/export/HtmlWriterOutput.h"

#include "interfaces/PagoraHtml.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The project folder with the documentation folders beside it, where the writer puts its pages
// when no environ.def names a base folder.
std::filesystem::path projectWithDocFolders(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "project");
    std::filesystem::create_directories(root / "doc");
    std::filesystem::create_directories(root / "doc2");
    return root / "project";
}

std::u16string pageText(const std::filesystem::path& path) {
    const std::string bytes = platform::readFileBytes(path).value_or("");
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << path;
    return platform::decodeUtf16Le(bytes.substr(std::min<std::size_t>(2, bytes.size())));
}

class HtmlWriterOutputTest : public ::testing::Test {
protected:
    TempFolder root;
    TestProjectFolder project{projectWithDocFolders(root.path())};
    PlugInRun run;
};

TEST_F(HtmlWriterOutputTest, ElementRowsAndTheSurfaceMenuReachTheWritersPages) {
    html_ExportHtml(1);
    {
        const HtmlWriterOutput output(docOutput());
        writeElementTableText(u"<tr><td>x \u20AC</td></tr>");
        ASSERT_NE(docOutput().visMenu, nullptr);
        docOutput().visMenu->writeVisMenuAll(u"<p>menu</p>");
    }
    EXPECT_EQ(docOutput().htmlTable, nullptr);
    EXPECT_EQ(docOutput().visMenu, nullptr);
    // Without a binding nothing more reaches the writer.
    writeElementTableText(u"<tr><td>late</td></tr>");
    html_writepar();
    EXPECT_EQ(html_delete(), 0);

    const std::u16string elemtab = pageText(root.path() / "doc" / "elemtab.htm");
    EXPECT_NE(elemtab.find(u"<tr><td>x \u20AC</td></tr>"), std::u16string::npos);
    EXPECT_EQ(elemtab.find(u"late"), std::u16string::npos);
    EXPECT_NE(pageText(root.path() / "doc" / "vismenu.htm").find(u"<p>menu</p>"), std::u16string::npos);
}

TEST_F(HtmlWriterOutputTest, AnActivitySectionReachesTheModulePageItsTableAndPicture) {
    html_ExportHtml(1);
    // The documentation type that writes the entries' texts beside their names.
    html_setDokumentationstyp(1);
    ASSERT_EQ(html_openModul("tank.htm", u"Tank", u"", u""), 0);
    {
        HtmlWriterOutput output(docOutput());
        ActivityDocWriter& writer = output.activityWriter();
        // Without a documentation picture there is nothing to draw into.
        EXPECT_EQ(writer.diagramPicture(), nullptr);
        writer.writeModulePage("<h3>Aktivit\xE4ten:</h3>");
        writer.tableTitle("Fill");
        writer.tableSection("Step", 1);
        writer.tableEntry("Code", "x = 1;");
        writer.tableEnd();
        writer.insertPicture("Fill", 200, 100);
    }
    html_closeModul();
    html_writepar();
    EXPECT_EQ(html_delete(), 0);

    const std::u16string page = pageText(root.path() / "doc2" / "tank.htm");
    const std::size_t heading = page.find(u"<h3>Aktivit\u00E4ten:</h3>");
    ASSERT_NE(heading, std::u16string::npos) << std::string(page.begin(), page.end());
    const std::size_t title = page.find(u"Fill", heading);
    const std::size_t entry = page.find(u"x = 1;", heading);
    EXPECT_NE(title, std::u16string::npos);
    EXPECT_NE(entry, std::u16string::npos);
    EXPECT_LT(title, entry);
    EXPECT_NE(page.find(u"Fill.", entry), std::u16string::npos) << "no picture after the table";
}

} // namespace
