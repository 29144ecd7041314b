// Equation texts as the model's assignments write them, in any bytes, compiled against a module
// with a few elements and evaluated twice: the code never outgrows its limit, and the second
// evaluation of a cut equation gives what the first gave.

#include "FuzzTarget.h"

#include "lumeno/elements/Formula.h"
#include "lumeno/model/Modul.h"

#include <cmath>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::bytesOf(data, size);
    fuzz::FuzzRun run;

    Modul root("Root", nullptr);
    root.appendElement(std::make_unique<Element>("x", 4, nullptr));
    Modul* child = root.appendChild(std::make_unique<Modul>("M", &root));
    child->appendElement(std::make_unique<Element>("y", 4, nullptr));

    Formula formula(std::string(text), &root, "ctx",
                    [](const Element& element, int kind) { return element.getName().size() + kind; });
    fuzz::check(formula.getCode().size() < Formula::codeLimit, "the code outgrew its limit");
    double first = 0;
    formula.evaluate(first);
    double second = 0;
    formula.evaluate(second);
    fuzz::check(std::memcmp(&first, &second, sizeof first) == 0 || (std::isnan(first) && std::isnan(second)),
                "a second evaluation differs");
    return 0;
}
