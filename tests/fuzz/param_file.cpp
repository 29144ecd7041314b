// A parameter set saved as XML, as piImportParXml reads it: the file either parses, and every value
// read belongs to an entry with a name, or it is refused whole.

#include "FuzzTarget.h"

#include "lumeno/import/ParamFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::keepXmlLibraryReady();
    const fuzz::FuzzRun run;
    parHeader header;
    std::vector<parValue> values;
    const ParamFileResult result = readParamText(fuzz::bytesOf(data, size), "fuzz.xml", header, values);
    fuzz::check(result == ParamFileResult::Read || result == ParamFileResult::Broken, "a text that is not found");
    fuzz::check(result == ParamFileResult::Read || (values.empty() && header.paramLength.empty()),
                "a refused file gave values");
    for (const parValue& value : values) {
        fuzz::check(value.kind == parValue::parameterKind || value.kind == parValue::processKind ||
                        value.kind == parValue::systemKind,
                    "an unknown kind");
        fuzz::keep(value.path.size() + value.value.size());
    }
    return 0;
}
