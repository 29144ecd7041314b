#pragma once

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"
#include "tests/support/PlugInRunTest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a test's time or date element is built from: its template and its definition.
struct TimeDateShape {
    // The template's Type and Default.
    int16_t type = 0;
    std::string defaultText{};
    std::u16string format{};
    int16_t arraySize = 1;
    // Below 0: no assign.
    int16_t assignType = 1;
};

// A fresh run in which time and date elements are built from their own templates; they live until
// the test ends. Run-time messages are recorded in `box`; message 30046 reads "not exchanged".
class TimeDateElementTest : public RunTest {
protected:
    void SetUp() override {
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO46\r\nnot exchanged\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
    }
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    ETim& makeTim(const TimeDateShape& shape) { return make<ETim>(newDTim(), shape); }
    EDat& makeDat(const TimeDateShape& shape) { return make<EDat>(newDDat(), shape); }

    bool reported133() const {
        const std::string text = errHandler().formatMessage(133, "setStdVal");
        return std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    RecordingMessageBox box;

private:
    template <typename Kind, typename Template> Kind& make(Template* device, const TimeDateShape& shape) {
        const std::string id = "T" + std::to_string(elements_.size() + 1);
        device->setAttr("ID", id);
        device->type = shape.type;
        device->defaultText = shape.defaultText;
        auto def = std::make_unique<ElementDef>();
        def->name = "Value" + id;
        def->deviceName = id;
        def->arraySize = shape.arraySize;
        def->formatString = shape.format;
        def->contextPath = "MODULDEF/M/" + def->name;
        std::unique_ptr<Assign> assign = shape.assignType >= 0 ? std::make_unique<Assign>(shape.assignType) : nullptr;
        auto element = std::make_unique<Kind>(device, def.get(), std::move(assign));
        Kind& made = *element;
        elements_.push_back(std::move(element));
        definitions_.push_back(std::move(def));
        return made;
    }

    std::vector<std::unique_ptr<ElementDef>> definitions_;
    // After the definitions: the elements go first.
    std::vector<std::unique_ptr<Element>> elements_;
};

inline std::string utf8(const std::u16string& text) {
    return platform::utf16ToUtf8(text);
}
