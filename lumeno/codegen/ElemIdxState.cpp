/*
 * Looks up the export state bound to the current run and counts its text languages.
 */
#include "lumeno/codegen/ElemIdxState.h"

#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/RunBinding.h"

#include <algorithm>

ElemIdxState& elemIdxState() {
    return RunBinding<ElemIdxState>::current();
}

int32_t indexTextLanguageCount() {
    const LanguageTexts* texts = languageTexts();
    // A count of 0 also becomes 1.
    return std::max<int32_t>(texts ? texts->getLanguageCount() : 0, 1);
}
