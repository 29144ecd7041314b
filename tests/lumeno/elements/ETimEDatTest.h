#pragma once

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/ElementTestBase.h"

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
class TimeDateElementTest : public ElementTestBase {
protected:
    void SetUp() override {
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO46\r\nnot exchanged\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
    }
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    ETim& makeTim(const TimeDateShape& shape) { return make<ETim>(newDTim(), shape); }
    EDat& makeDat(const TimeDateShape& shape) { return make<EDat>(newDDat(), shape); }

    RecordingMessageBox box;

private:
    template <typename Kind, typename Template> Kind& make(Template* device, const TimeDateShape& shape) {
        const std::string id = "T" + nextNumber();
        device->setAttr("ID", id);
        device->type = shape.type;
        device->defaultText = shape.defaultText;
        ElementDef& def = newDefinition("Value" + id, id);
        def.arraySize = shape.arraySize;
        def.formatString = shape.format;
        std::unique_ptr<Assign> assign = shape.assignType >= 0 ? std::make_unique<Assign>(shape.assignType) : nullptr;
        return keep(std::make_unique<Kind>(device, &def, std::move(assign)));
    }
};

inline std::string utf8(const std::u16string& text) {
    return platform::utf16ToUtf8(text);
}
