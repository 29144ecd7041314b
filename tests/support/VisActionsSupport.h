#pragma once

// What the tests of the surface objects that carry actions or read attributes share: an action
// whose target data is one fixed block, and the checks of what an attribute reader reports.

#include "lumeno/behaviour/Action.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace visactionstest {

// An action whose target data is one fixed block. It takes its link before writing, as every
// action record does, so the object's record can name the block.
class BlockAction : public Action {
public:
    explicit BlockAction(std::string block) : block_(std::move(block)) {}

    std::unique_ptr<Action> clone() const override { return std::make_unique<BlockAction>(block_); }
    void writeTargetData(CodeWriter* writer) override {
        Action::writeTargetData(writer);
        writer->takeDataRef();
        writer->writeCtrBinData(block_);
        writer->writeDocBinData(block_);
    }

private:
    std::string block_;
};

// An attribute read outside any object speaks under the reader's place: expects the free text
// `message` alone there, or no message at all for an empty one.
inline void expectReaderMessage(const std::string& message) {
    const std::vector<std::string> lines = sentMessages();
    if (message.empty()) {
        EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
    } else {
        EXPECT_EQ(lines, std::vector<std::string>{"???\tSDL/|" + message});
    }
}

// A surface name with a blank at either end is kept, with a warning under the reader's place:
// expects that warning (message 169 naming `surfaceName`) alone when `warns`, else no message.
inline void expectBlankSurfaceNameWarning(const std::string& surfaceName, bool warns) {
    const std::vector<std::string> lines = sentMessages();
    ASSERT_EQ(lines.size(), warns ? 1U : 0U) << testing::PrintToString(lines);
    if (warns) {
        EXPECT_EQ(lines[0], "???\tSDL/|w: " + errHandler().formatMessage(169, surfaceName));
    }
}

} // namespace visactionstest
