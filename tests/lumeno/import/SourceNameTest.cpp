/*
 * Checks the linked list of source names: new entries go to the head, lookup compares exact text,
 * a very long list can be released, and the error handler's current name outlives its entry.
 */
#include "lumeno/import/SourceName.h"

#include "lumeno/plugin/ErrHandler.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(SourceNames, NewNamesGoInFrontAndAreFoundByTheirExactText) {
    std::unique_ptr<SourceName> head;
    SourceName& system = findOrAddSourceName(head, "system.src");
    SourceName& types = findOrAddSourceName(head, "types.src");
    EXPECT_EQ(head.get(), &types);
    EXPECT_EQ(types.getNext(), &system);
    EXPECT_EQ(&findOrAddSourceName(head, "system.src"), &system);
    // Lookup is case-sensitive, so this spelling misses and the next call adds a third entry.
    EXPECT_EQ(head->find("System.src"), nullptr);
    SourceName& upper = findOrAddSourceName(head, "System.src");
    EXPECT_EQ(head.get(), &upper);
    EXPECT_EQ(head->find("types.src"), &types);
}

TEST(SourceNames, ALongListIsFreedWithoutNesting) {
    std::unique_ptr<SourceName> head;
    for (int n = 0; n < 200'000; ++n) {
        auto entry = std::make_unique<SourceName>("s");
        // Each entry owns the rest of the list, so a recursive release would go 200,000 calls deep
        // and could exhaust the stack.
        entry->setNext(std::move(head));
        head = std::move(entry);
    }
    head.reset();
    SUCCEED();
}

class SourceNameRun : public RunTest {};

TEST_F(SourceNameRun, TheErrorHandlerKeepsItsOwnCopyOfTheCurrentName) {
    auto head = std::make_unique<SourceName>("defs.src");
    errHandler().setSourceName(head->getName());
    head.reset();
    EXPECT_EQ(errHandler().getSourceName(), std::optional<std::string>("defs.src"));
}
