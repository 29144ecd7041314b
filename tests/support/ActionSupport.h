#pragma once

// What the suites of the actions share: an action made from its tag and attributes as the reader
// hands them over, a writer generating a module and the records that a chain writes.

#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/Modul.h"
#include "platform/Codec.h"
#include "support/BinDataBlocks.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace actiontest {

struct Attribute {
    std::string name;
    std::string value;
};

// An action of the tag with its attributes in the order given: as UTF-16 texts to the class that
// keeps wide texts, as they stand to every other.
inline std::unique_ptr<Action> actionWith(std::string_view tag, const std::vector<Attribute>& attributes) {
    auto action = makeAction(tag);
    for (const auto& [name, value] : attributes) {
        if (action->getType() == ActionACN_PROC::typeCode) {
            action->setAttributeW(name, platform::windows1252ToUtf16(value));
        } else {
            action->setAttribute(name, value);
        }
    }
    return action;
}

// The writer of a layout, after its two leading blocks, generating `current`.
inline std::unique_ptr<CodeWriter> writerGenerating(Modul* current, const visobjtest::Layout& layout) {
    auto writer = visobjtest::writerAfterTwoBlocks(layout);
    writer->setCurrentModul(current, current && current->virt != 0);
    writer->setModulPath(current->getCName());
    return writer;
}

// Writes the chain as its holder does, on a reference level of its own; answers the records
// written after the two leading blocks, the last action's first. The documentation gets the same
// bytes.
inline std::vector<std::string> chainRecords(Action& chain, CodeWriter& writer) {
    writer.pushDataRef();
    chain.writeTargetData(&writer);
    writer.popDataRef();
    const std::vector<std::string> records = recordsOf(writer.ctrBinData(), 2);
    EXPECT_NE(writer.docBinData(), nullptr);
    if (writer.docBinData()) {
        EXPECT_EQ(writer.docBinData()->bytes(), writer.ctrBinData().bytes());
        EXPECT_EQ(recordsOf(*writer.docBinData(), 2), records);
    }
    return records;
}

} // namespace actiontest
