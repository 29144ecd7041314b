#pragma once

#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "tests/support/PlugInRunTest.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A fresh run in which elements are built from definitions of the test's making; the definitions
// and the elements live until the test ends.
class ElementTestBase : public RunTest {
protected:
    // A definition of an element named `name` that uses the template `deviceId`.
    ElementDef& newDefinition(const std::string& name, const std::string& deviceId) {
        auto definition = std::make_unique<ElementDef>();
        definition->name = name;
        definition->deviceName = deviceId;
        definition->contextPath = "MODULDEF/M/" + name;
        definitions_.push_back(std::move(definition));
        return *definitions_.back();
    }

    template <typename Kind> Kind& keep(std::unique_ptr<Kind> element) {
        Kind& kept = *element;
        elements_.push_back(std::move(element));
        return kept;
    }

    // A number for the next template's id.
    std::string nextNumber() const { return std::to_string(elements_.size() + 1); }

    // Whether a line of the error handler holds `text`.
    bool reported(const std::string& text) const {
        return std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // Whether message `number` was reported about a standard value.
    bool reportedStdVal(int number) const { return reported(errHandler().formatMessage(number, "setStdVal")); }

private:
    std::vector<std::unique_ptr<ElementDef>> definitions_;
    // After the definitions: the elements go first.
    std::vector<std::unique_ptr<Element>> elements_;
};
