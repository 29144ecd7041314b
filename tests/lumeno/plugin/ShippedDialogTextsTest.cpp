#include "interfaces/CLang.h"

#include <gtest/gtest.h>

#include <string>

// The boxes that build their lines from the shipped dialog texts put ":" behind each label
// themselves: a label missing from the table shows as a bare ":", a label that brings its own
// colon shows two.
TEST(ShippedDialogTexts, EveryLabelOfTheInformationBoxesAndTheIconTipHasATextWithoutItsOwnColon) {
    CLang table("DlgTexte.txt", VORLANE_DATA_DIR);
    const char* const labels[] = {// the element information box
                                  "ElementName", "Description", "Information", "Typ", "Asstype", "AssStr", "SimEqu",
                                  "AktWert", "Standard", "TEXT38",
                                  // the module information box
                                  "InstanzName", "ModID", "CtrID",
                                  // the box's title and the word before a module icon's information in its tool tip
                                  "ElementInfo", "Oeffne"};
    for (int32_t language : {1, 2}) {
        table.setLanguage(language);
        for (const char* key : labels) {
            const std::u16string text = table.getText(key);
            EXPECT_FALSE(text.empty()) << key << " in language " << language;
            EXPECT_FALSE(!text.empty() && text.back() == u':') << key << " in language " << language;
        }
    }
}
