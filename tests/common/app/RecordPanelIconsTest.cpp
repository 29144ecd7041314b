// The pictures of the record panel's icon buttons: every icon its control table names has one of
// its own, drawn on a transparent ground, and the cursor mode's two states look apart.

#include "common/app/dialogs/RecordPanelIcons.h"
#include "common/record/CConPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

std::vector<std::uint32_t> pixelsOf(const platform::Bitmap& picture) {
    return {picture.data(), picture.data() + picture.width() * picture.height()};
}

TEST(RecordPanelIcons, EveryIconOfThePanelHasAPictureOfItsOwn) {
    std::set<int> resources{179}; // the cursor mode's icon while the mode is on
    for (const PanelControlRow& row : panelControlRows()) {
        if (row.icon != 0) {
            resources.insert(row.icon);
        }
    }
    ASSERT_EQ(resources.size(), 17u);
    std::map<std::vector<std::uint32_t>, int> seen;
    for (int resource : resources) {
        const platform::Bitmap picture = recordpanel::icon(resource);
        ASSERT_EQ(picture.width(), recordpanel::iconSize) << resource;
        ASSERT_EQ(picture.height(), recordpanel::iconSize) << resource;
        int opaque = 0;
        for (std::uint32_t pixel : pixelsOf(picture)) {
            opaque += (pixel >> 24) == 0xFF;
        }
        // A sign, not a filled square and not nothing.
        EXPECT_GT(opaque, 12) << resource;
        EXPECT_LT(opaque, recordpanel::iconSize * recordpanel::iconSize * 3 / 4) << resource;
        const auto [at, added] = seen.emplace(pixelsOf(picture), resource);
        EXPECT_TRUE(added) << resource << " looks like " << at->second;
    }
}

TEST(RecordPanelIcons, AnIconThePanelDoesNotNameHasNoPicture) {
    for (int resource : {0, 140, 148, 177, 181}) {
        EXPECT_TRUE(recordpanel::icon(resource).isEmpty()) << resource;
    }
}

} // namespace
