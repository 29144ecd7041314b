#include "lumeno/behaviour/ElemReference.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

#include <string>

namespace {

constexpr int messageElementNotFound = 3;

// Resolves "[$e]" to a C index and checks a numeric index against the array's size. Answers true
// when the reference names an element of another module, whose access text then is the result.
bool expandIndex(Modul& current, std::string& reference, std::string& working, std::string& result,
                 std::string_view context) {
    const std::string written = working;
    Modul* indexed = current.findModulByPath(std::string_view(working).substr(0, working.find('[')));
    // Behind a module pointer the instance is only known at run time: the resolver packs it.
    if (indexed && indexed->isUnderModulPointer()) {
        return false;
    }
    bool finished = false;
    Modul* owner = nullptr;
    if (current.findElementRefIndexed(working, &owner, context) && owner && owner != &current) {
        working = current.getElemAccessText(reference, context, true);
        result = working;
        finished = true;
    }

    const std::size_t open = working.find('[');
    const std::size_t close = open == std::string::npos ? std::string::npos : working.find(']', open);
    const std::size_t dollar = working.find('$');
    std::string indexReference;
    if (dollar == std::string::npos) {
        if (open != std::string::npos) {
            const std::size_t end = close == std::string::npos ? working.size() : close;
            const int32_t index = platform::atoiC(std::string_view(working).substr(open + 1, end - open - 1));
            // Only an index beyond the size is reported here; whether the instance of an index equal
            // to it exists is left to the instance lookup.
            if (indexed && index > indexed->arraySize) {
                errHandler().sendMessage("VisElem(" + working + "): ArrayIndex zu gro\xDF", context,
                                         ErrHandler::freeText);
            }
        }
    } else if (open != std::string::npos && close != std::string::npos && dollar > open && dollar < close) {
        indexReference = working.substr(dollar, close - dollar);
    }
    if (!indexReference.empty()) {
        if (Element* indexElement = current.findElementRef(indexReference)) {
            std::string rewritten = written;
            if (const std::size_t at = rewritten.find(indexReference); at != std::string::npos) {
                rewritten.replace(at, indexReference.size(), indexElement->getCVariable());
            }
            working = rewritten;
            result = rewritten;
            reference = rewritten;
        } else {
            errHandler().sendMessage(indexReference, context, messageElementNotFound);
        }
    }
    return finished;
}

} // namespace

void checkElemRefLength(std::string_view reference, std::string_view context) {
    if (reference.size() > longestElemRef) {
        errHandler().sendMessage("Element reference longer than 149 characters: " + std::string(reference), context,
                                 ErrHandler::freeText);
    }
}

std::string expandElemReference(CodeWriter& writer, std::string& reference, std::string_view context) {
    Modul* current = writer.getCurrentModul();
    if (!current) {
        return {};
    }
    checkElemRefLength(reference, context);
    std::string working = reference;
    std::string result;
    bool finished = false;
    if (working.find('[') != std::string::npos) {
        finished = expandIndex(*current, reference, working, result, context);
    }
    if (finished) {
        return result;
    }
    // Only a leading "$" is a marker; an index reference that could not be resolved keeps its "$"
    // and the rest of the reference stays as written.
    if (!working.empty() && working[0] == '$') {
        working.erase(0, 1);
        result = working;
        reference = working;
    }
    if (working.find('~') == std::string::npos) {
        return resolveElemReference(writer, current, reference, context);
    }
    std::string path;
    Element* element = current->getRoot()->findElementPath(std::string_view(working).substr(1), &path);
    const std::string saved = writer.getModulPath();
    writer.setModulPath(path.empty() ? "Root" : path);
    if (element) {
        result = element->getCAddress(&writer);
    }
    writer.setModulPath(saved);
    return result;
}
