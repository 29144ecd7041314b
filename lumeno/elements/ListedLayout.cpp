/*
 * Derives type, size, decimals and kind of an element's list line. The element's class is tested
 * first: strings, times and dates keep the size passed in, and the rest go through a table of
 * signedness and size, which may answer another size. The kind is an index found by name.
 */
#include "lumeno/elements/ListedLayout.h"

#include "interfaces/struct_list.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/elements/Element.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The type index and size of a numeric or binary line: these have fixed sizes per type word,
// whatever the element's own size. A numeric element of four signed bytes is the controller's
// integer, which the list writes as FLOAT.
std::pair<int, int> numberType(bool isNumeric, bool isSigned, int size) {
    if (isNumeric) {
        if (isSigned) {
            return size == 1   ? std::pair{structChar, 1}
                   : size == 2 ? std::pair{structShort, 2}
                   : size == 8 ? std::pair{structDouble, 8}
                               : std::pair{structFloat, 4};
        }
        return size == 1   ? std::pair{structByte, 1}
               : size == 2 ? std::pair{structUShort, 2}
               : size == 4 ? std::pair{structULong, 4}
                           : std::pair{structFloat, 4};
    }
    // Here four signed bytes stay a LONG, unlike in the numeric case. A size other than 1, 2 or 4
    // becomes a single byte.
    if (isSigned) {
        return size == 1   ? std::pair{structChar, 1}
               : size == 2 ? std::pair{structShort, 2}
               : size == 4 ? std::pair{structLong, 4}
                           : std::pair{structByte, 1};
    }
    return size == 2 ? std::pair{structUShort, 2} : size == 4 ? std::pair{structULong, 4} : std::pair{structByte, 1};
}

int listedKind(const Element& element) {
    const Assign* assign = element.getAssign();
    if (!assign) {
        return -1;
    }
    // The position in structKindNames is the kind itself, so reordering that table changes the
    // result. A name not found there gives -1, as does an element without an assign.
    const std::string_view name = listedKindName(*assign);
    const auto* found = std::find(structKindNames.begin(), structKindNames.end(), name);
    return found == structKindNames.end() ? -1 : static_cast<int>(found - structKindNames.begin());
}

} // namespace

// The range includes both ends: 26 and 31 are flag-like, while 17, 21 and 25 are not.
bool isFlagLikeAssign(int16_t assignType) {
    return assignType == 16 || assignType == 18 || assignType == 19 || assignType == 20 || assignType == 22 ||
           (assignType >= 26 && assignType <= 31);
}

std::string_view listedKindName(const Assign& assign) {
    return isFlagLikeAssign(assign.getType()) ? std::string_view("FLAG") : std::string_view(assign.getMemKeyword());
}

ValueLayout listedLayout(const Element& element) {
    return listedLayout(element, element.getByteSize());
}

ValueLayout listedLayout(const Element& element, int size) {
    ValueLayout layout;
    if (dynamic_cast<const EStr*>(&element)) {
        layout.type = structString;
        layout.size = size;
    } else if (dynamic_cast<const ETim*>(&element)) {
        layout.type = structTime;
        layout.size = size;
    } else if (dynamic_cast<const EDat*>(&element)) {
        layout.type = structDate;
        layout.size = size;
    } else {
        // An element that is not an ENum is treated as binary. The size is replaced along with the
        // type: a binary element of 3 bytes is listed with size 1.
        std::tie(layout.type, layout.size) =
            numberType(dynamic_cast<const ENum*>(&element) != nullptr, element.isSigned() != 0, size);
    }
    layout.forcedType = element.getForcedType();
    // Negative decimals are listed as 0.
    layout.decimals = std::max(element.getDecimals(), 0);
    layout.kind = listedKind(element);
    return layout;
}
