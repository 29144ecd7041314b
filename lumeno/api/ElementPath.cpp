/*
 * Narrows the search step by step: for "A.B.x" the loop enters A, then B, and x is searched there.
 */
#include "lumeno/api/ElementPath.h"

#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"

#include <string_view>

Element* findElementByPath(const char* path) {
    Modul* modul = runModel().root.get();
    if (!modul || !path) {
        return nullptr;
    }
    std::string_view rest(path);
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        modul = modul->findModulByPath(rest.substr(0, dot));
        if (!modul) {
            return nullptr;
        }
        // The dot goes too, so the next part starts right after it.
        rest.remove_prefix(dot + 1);
    }
    return modul->findElementDeep(rest);
}
