/*
 * Checks how the VISUALDEF section of a model becomes entries in the list of display definitions.
 * walk() wraps a section in a small document, parses it and hands the root to the importer; the
 * tests then read the list, the sent messages and the log. Pictures have to be in their list
 * before the walk, because the definitions refer to them by name and an unknown name is reported.
 */
#include "lumeno/import/VisualdefReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/shapes/VisPict.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class VisualdefReaderTest : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    void walk(const std::string& visualdef, bool withPictures = true) {
        // The importer stays in a member so that a test can still call checkModel() on it after
        // the walk.
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        if (withPictures) {
            visPictures().append(std::make_unique<VisPict>("Back", platform::Point{}, 0));
            visPictures().append(std::make_unique<VisPict>("Needle", platform::Point{}, 0));
        }
        const auto parsed = parser.parse("<MODEL><VISUALDEF>" + visualdef + "</VISUALDEF></MODEL>", "modul.xml");
        // If the text does not parse, the helper returns here and the importer is not given a null
        // root.
        ASSERT_TRUE(parsed.root);
        importer->importSections(parsed.root);
    }

    // The definitions after the built-in ones.
    static std::vector<VisDef*> modelDefinitions() {
        std::vector<VisDef*> out;
        for (VisDef* d = visDefList().head(); d; d = d->next) {
            // Definitions read from the model have a value other than 0 here, which tells them
            // from the built-in ones.
            if (d->ownedByList != 0) {
                out.push_back(d);
            }
        }
        return out;
    }

    static int listLength() {
        int count = 0;
        for (const VisDef* d = visDefList().head(); d; d = d->next) {
            ++count;
        }
        return count;
    }

    // The parsed nodes live only as long as their parser. As a member declared before the
    // importer, it outlasts both the walk and the importer.
    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};

// The question marks stand where the source file is named once a DEBUG tag has given one. The
// VISBINICON step is part of the path for VISLINE and VISROT definitions too; the DID follows it.
const std::string sectionContext = "???\tSDL/VISUALDEF/VISBINICON/";

TEST_F(VisualdefReaderTest, DefinitionsFollowTheBuiltInsInDocumentOrder) {
    walk(R"(<VISLINE DID="1" ID="Level" BKImg="Back" RotLinImg="Needle"/><COMMENT>c</COMMENT>)"
         R"(<VISROT DID="2" ID="Level" BKImg="Back" RotLinImg="Needle"/>)"
         R"(<VISBINICON DID="3" ID="Lamp" BKImg="Back" DelImg="Back" count="2" ImgList="Needle Back"/>)");
    const std::vector<VisDef*> list = modelDefinitions();
    ASSERT_EQ(list.size(), 3u);
    // The 3 definitions of the section come on top of 40 built-in ones, so this number changes
    // with the built-in set.
    EXPECT_EQ(listLength(), 43);
    auto* line = dynamic_cast<VisDefLine*>(list[0]);
    auto* rot = dynamic_cast<VisDefRot*>(list[1]);
    auto* icon = dynamic_cast<VisBinDefIcon*>(list[2]);
    ASSERT_TRUE(line && rot && icon);
    EXPECT_EQ(dynamic_cast<VisDefRot*>(list[0]), nullptr);
    EXPECT_EQ(line->getKind(), 36);
    EXPECT_EQ(rot->getKind(), 37);
    // Both definitions are called Level and both stay in the list: an equal name neither replaces
    // nor refuses the later one.
    EXPECT_EQ(line->name, rot->name);
    EXPECT_EQ(line->bkImage, rot->bkImage);
    EXPECT_EQ(line->movingImage, rot->movingImage);
    EXPECT_EQ(line->movingImage, visPictures().find("Needle"));
    EXPECT_EQ(icon->name, "Lamp");
    EXPECT_EQ(icon->imageCount, 2);
    // The images keep the order of the names in ImgList, apart from the order of the picture list,
    // where Back comes first.
    EXPECT_EQ(icon->images[0], visPictures().find("Needle"));
    EXPECT_EQ(icon->images[1], visPictures().find("Back"));
    EXPECT_EQ(icon->delImage, visPictures().find("Back"));

    EXPECT_EQ(line->origin, sectionContext + "DID 1/");
    EXPECT_EQ(rot->origin, sectionContext + "DID 2/");
    EXPECT_EQ(icon->origin, sectionContext + "DID 3/");
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    EXPECT_EQ(dir.read("Common.log").find("Unbekanntes"), std::string::npos);
    // After the section the context is back at its outer level, so later messages do not carry the
    // place of the last definition.
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(VisualdefReaderTest, AttributeErrorsCarryTheSectionAndDidContext) {
    walk(R"(<VISLINE DID="7" ID="Level" BKImg="Missing"/><VISBINICON DID="8" ImgList="Back Gone"/>)");
    // A recorded message is the context, a bar and the text. In the list of two images only the
    // unknown Gone is reported, not Back.
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{sectionContext + "DID 7/|Picture Missing not found",
                                                        sectionContext + "DID 8/|Picture Gone not found"}));
    // A refused value leaves the definition in the list with its other values.
    ASSERT_EQ(modelDefinitions().size(), 2u);
    EXPECT_EQ(modelDefinitions()[0]->name, "Level");
}

TEST_F(VisualdefReaderTest, UnknownTagsAreLoggedAndCreateNothing) {
    walk(R"(<DEBUG File="defs.src"/><PICT DID="1"/><VISLINE DID="2" ID="L"/><OTHER/>)");
    ASSERT_EQ(modelDefinitions().size(), 1u);
    // DEBUG creates no definition, but its file name replaces the question marks in the origin of
    // the definition after it.
    EXPECT_EQ(modelDefinitions()[0]->origin, "defs.src\tSDL/VISUALDEF/VISBINICON/DID 2/");
    const std::string log = dir.read("Common.log");
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: PICT\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: OTHER\r\n"), std::string::npos) << log;
}

TEST_F(VisualdefReaderTest, TheModelCheckChecksTheNames) {
    walk(R"(<VISLINE DID="1" ID="a-b"/><VISROT DID="2"/><VISBINICON DID="3" ID="Fine_1"/>)", false);
    // The hyphen in the first name is refused and a missing ID counts as a missing name, while
    // letters, a digit and an underscore pass. Each message carries the place of its definition
    // although the walk is long over.
    importer->checkModel();
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{sectionContext + "DID 1/|Name contains invalid characters",
                                                        sectionContext + "DID 2/|Missing name"}));
}

} // namespace
