// The walk over the module tree that fills the communication distribution after an export.

#include "lumeno/codegen/DistribNode.h"
#include "lumeno/model/Modul.h"

namespace {

// A global access name is cut to the length the generated code has room for.
constexpr std::size_t longestGlobalAccessName = 199;

} // namespace

void Modul::collectComDistribution(DistribList& list) {
    const std::string name =
        isInIndependent() ? getGlobalAccessName().substr(0, longestGlobalAccessName) : buildCNameString();
    if (Element* first = getFirstElement()) {
        first->collectComDistribution(list, name);
    }
    for (Modul* sub = getFirstChild(); sub; sub = sub->getNext()) {
        sub->collectComDistribution(list);
    }
}

bool writeComDistribution(Modul& root) {
    DistribList list;
    root.collectComDistribution(list);
    return list.writeDistribFiles();
}
