/*
 * Checks the text listing of use case diagrams, both as the file left after a model import and as
 * the string that useCaseListing() returns. The import tests write a small model, read it in and
 * have the listing written from modelRoots(); the mode flags and the diagrams decide whether a
 * file appears. The direct test builds one diagram by hand and passes the day to compare with.
 * Texts, language and clock are set up first, because the headings and the marks on passed end
 * dates depend on them.
 */
#include "fundel/Fundel.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/UseCases.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

class UseCaseListing : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        // Each key carries a single text, which is enough because the tests run with system
        // language 1.
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":UseCaseDiagram_Name\r\nDiagramm\r\n"
                                                          u":UseCaseDiagram_UseCaseName\r\nAnwendungsfall\r\n"
                                                          u":UseCaseDiagram_Fortschritt\r\nFortschritt\r\n"
                                                          u":UseCaseDiagram_Endtermin\r\nEndtermin\r\n",
                                                          true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        errHandler().setSystemLanguage(1);
        // Friday, 3 May 2024.
        clock.time = {2024, 5, 3, 9, 5, 7, 0, 5, 124};
        platform::setClock(&clock);
    }
    // The clock was handed over by address, so it has to be withdrawn before the fixture and its
    // member are destroyed.
    void TearDown() override { platform::setClock(nullptr); }

    // The text becomes the content of the requirements section of a minimal model. Mode flags have
    // to be set before the call, since they decide whether a listing file is written.
    void import(const std::string& requirements) {
        dir.write("modul.xml",
                  "<?xml version=\"1.0\"?><SDL><REQUIREMENTDEF>" + requirements + "</REQUIREMENTDEF></SDL>");
        // A failure here leaves only this helper; the calling test goes on with its own checks.
        ASSERT_FALSE(importModelXml().has_value());
        closeModelXml();
        // As the factory of a compilation does after the model's import.
        writeUseCaseListing(modelRoots().useCaseDiagrams);
    }

    std::u16string listingFile() const {
        const std::string bytes = dir.read("UseCaseDiagrams.txt");
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        // With fewer than two bytes substr() throws, which gtest reports as a failure of the test.
        return platform::decodeUtf16Le(bytes.substr(2));
    }

    platform::FakeClock clock;
};

// The head and its rule, as every listing starts.
const std::u16string head =
    u"Diagramm\n\tAnwendungsfall   \t\t\t\tFortschritt             \t\t\t\tEndtermin\n" + std::u16string(78, u'-');

TEST_F(UseCaseListing, AControllerExportListsDiagramsUseCasesAndReferencesInModelOrder) {
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    import("<USECASEDIAGRAM DID=\"1\" Name=\"Filling\" ProgProgress=\"50%\" EndDate=\"1.6.2024\">"
           "<USECASE DID=\"2\" Name=\"Start\" EndDate=\"2.5.2024\"><SCENARIO DID=\"3\" Name=\"Normal\"/></USECASE>"
           "<COMMENT>planned</COMMENT>"
           "<USECASE DID=\"4\" Name=\"Stop\" EndDate=\"3.5.24\"/>"
           "<SUBUSECASEDIAGRAM DID=\"5\" RefName=\"Cleaning\"/></USECASEDIAGRAM>"
           "<USECASEDIAGRAM DID=\"6\" Name=\"Cleaning\" EndDate=\"4.5.2024\"/>");
    const std::u16string blanks24(24, u' ');
    // Name and progress are padded to 20 and 24 characters, with four tabs between the columns.
    // Against 3 May 2024 the date 2.5.2024 has passed and is marked, while 3.5.24 is the day
    // itself and is not. The reference Cleaning is listed by name although its diagram comes later
    // in the document, and the comment element leaves no line.
    EXPECT_EQ(listingFile(), head + u"\nFilling             \t\t\t\t50%                     \t\t\t\t1.6.2024" +
                                 u"\n\tStart               \t\t\t\t" + blanks24 + u"\t\t\t\t2.5.2024 !!!!!" +
                                 u"\n\tStop                \t\t\t\t" + blanks24 + u"\t\t\t\t3.5.24" +
                                 u"\n\t>>Cleaning" + u"\nCleaning            \t\t\t\t" + blanks24 +
                                 u"\t\t\t\t4.5.2024");
    const UseCaseDiagram& filling = modelRoots().useCaseDiagrams.front();
    // The test has to stop on a wrong count, because the accesses by index below rely on it.
    ASSERT_EQ(filling.useCases.size(), 2U);
    EXPECT_EQ(filling.useCases[0].scenarios.at(0).name, u"Normal");
    EXPECT_NE(filling.context.find("DID 1"), std::string::npos) << filling.context;
}

// Tries the two conditions one at a time: first a diagram without the controller export, then the
// export without a diagram.
TEST_F(UseCaseListing, NoListingOutsideAControllerExportOrWithoutDiagrams) {
    setModeFlag(MODE_IMPORT_XML);
    import("<USECASEDIAGRAM DID=\"1\" Name=\"Filling\"/>");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "UseCaseDiagrams.txt"));
    // The first import left Filling in the model, which would otherwise be listed by the second
    // part.
    modelRoots().useCaseDiagrams.clear();
    setModeFlag(MODE_EXPORT_CTR);
    import("<OTHER/>");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "UseCaseDiagrams.txt"));
}

// One line of a use case whose fields are these, against today, 3 May 2024.
std::u16string useCaseLine(const std::u16string& name, const std::string& progress, const std::string& endDate,
                           bool hasEndDate = true) {
    UseCaseDiagram diagram;
    UseCase useCase;
    useCase.name = name;
    // An empty progress text means no value at all. For the end date a separate flag decides, so
    // that a missing date does not have to be expressed by an empty one.
    if (!progress.empty()) {
        useCase.progress = progress;
    }
    if (hasEndDate) {
        useCase.endDate = endDate;
    }
    diagram.useCases.push_back(useCase);
    // The day is packed as year, month and day, with month and day counted from 0: 4 and 2 stand
    // for 3 May.
    const std::u16string text = useCaseListing({diagram}, {}, 2024 << 16 | 4 << 8 | 2);
    // The diagram has one use case, so the last line break followed by a tab starts its line;
    // adding 2 skips both characters.
    return text.substr(text.rfind(u"\n\t") + 2);
}

TEST_F(UseCaseListing, FieldsAreFittedAndPassedEndDatesMarked) {
    const std::u16string twenty = u"abcdefghijklmnopqrst";
    const std::string thirty(30, 'p');
    const std::u16string blanks24(24, u' ');
    struct Case {
        std::u16string name;
        std::string progress;
        std::string endDate;
        bool hasEndDate;
        std::u16string line;
    };
    // A name of 20 characters fits, one of 21 keeps 19 and ends in an angle sign; 30 characters of
    // progress become 23 and the sign. The end date is neither padded nor cut. The day itself is
    // not marked, the day before is, also with a two-digit year, and so are a missing date and one
    // that is no date.
    const Case cases[] = {
        {twenty, "", "3.5.2024", true, twenty + u"\t\t\t\t" + blanks24 + u"\t\t\t\t3.5.2024"},
        {twenty + u"u", "", "4.5.2024", true, u"abcdefghijklmnopqrs>\t\t\t\t" + blanks24 + u"\t\t\t\t4.5.2024"},
        {u"a", thirty, "2.5.2024", true,
         u"a                   \t\t\t\t" + std::u16string(23, u'p') + u">\t\t\t\t2.5.2024 !!!!!"},
        {u"a", "", "", false, u"a                   \t\t\t\t" + blanks24 + u"\t\t\t\t !!!!!"},
        {u"a", "", "soon", true, u"a                   \t\t\t\t" + blanks24 + u"\t\t\t\tsoon !!!!!"},
        {u"a", "", "2.5.24", true, u"a                   \t\t\t\t" + blanks24 + u"\t\t\t\t2.5.24 !!!!!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(useCaseLine(c.name, c.progress, c.endDate, c.hasEndDate), c.line) << platform::utf16ToUtf8(c.line);
    }
}

TEST_F(UseCaseListing, UnknownChildrenAreLoggedAndSkipped) {
    setModeFlag(MODE_IMPORT_XML);
    import("<USECASEDIAGRAM DID=\"1\" Name=\"A\" PROGSTATE=\" 12x\" TESTSTATE=\"-3\"><DRAWING/>"
           "<USECASE DID=\"2\" Name=\"B\" Colour=\"red\"><STEP/></USECASE></USECASEDIAGRAM><NOTE/>");
    ASSERT_EQ(modelRoots().useCaseDiagrams.size(), 1U);
    const UseCaseDiagram& diagram = modelRoots().useCaseDiagrams.front();
    // Reading the number skips the leading blank and stops at the x, so the attribute gives 12.
    EXPECT_EQ(diagram.progState, 12);
    EXPECT_EQ(diagram.testState, -3);
    ASSERT_EQ(diagram.useCases.size(), 1U);
    EXPECT_TRUE(diagram.useCases[0].scenarios.empty());
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The three tags lie inside a diagram, inside a use case and beside the diagrams, so the
    // message is checked at each of these levels.
    for (const char* tag : {"DRAWING", "STEP", "NOTE"}) {
        EXPECT_NE(log.find(std::string("Unbekanntes Xml-Tag: ") + tag), std::string::npos) << tag;
    }
}

} // namespace
