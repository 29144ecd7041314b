// A stimulation sequence file, read in both its forms (CSV and text), as piOpenSequence reads the
// file that the operator chose.

#include "FuzzTarget.h"

#include "lumeno/run/StimSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::bytesOf(data, size);
    std::size_t skipped = 0;
    const SequenceLineReport report = [&skipped](int, std::string_view) { ++skipped; };
    std::size_t entries = 0;
    for (const std::vector<SequenceStep>& steps :
         {readCsvSequence(text, report), readTextSequence(text, 100, report)}) {
        for (const SequenceStep& step : steps) {
            entries += step.size();
        }
    }
    fuzz::keep(entries + skipped);
    return 0;
}
