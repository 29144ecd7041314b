#include "lumeno/api/PlugInRun.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"

#include <gtest/gtest.h>

namespace {

// The text store of a run reads the text length of the system's own display, which chooses the
// short language block, and the character width of the newest display.
TEST(EmbDisplayMetrics, TheRunsTextStoreFollowsTheModelsDisplays) {
    const PlugInRun run;
    LanguageTexts& texts = *languageTexts();
    texts.setLanguage(2);
    EXPECT_EQ(texts.getLanguage(), 2) << "no display: the language stays as chosen";
    EXPECT_EQ(runEmbDisplays().charWidth(), std::nullopt);

    ModulDef pump("Pump", u"");
    EmbDisplay owned;
    owned.setOwner(&pump);
    owned.setAttribute("TEXTLEN", "1");
    owned.setAttribute("CX", "5");
    registerEmbDisplay(owned);
    texts.setLanguage(2);
    EXPECT_EQ(texts.getLanguage(), 2) << "a module's display does not choose the block";
    EXPECT_EQ(runEmbDisplays().charWidth(), 5);

    EmbDisplay system;
    system.setAttribute("TEXTLEN", "1");
    system.setAttribute("CX", "8");
    registerEmbDisplay(system);
    EXPECT_EQ(runEmbDisplays().textLength(), 1);
    EXPECT_EQ(runEmbDisplays().charWidth(), 8);
    texts.setLanguage(2);
    EXPECT_EQ(texts.getLanguage(), 102);
}

} // namespace
