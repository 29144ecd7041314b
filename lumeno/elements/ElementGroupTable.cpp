// An element's rows in the embedded display's databases.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"

// Enters the element in the embedded display's database list under comTypeD_, with its C address
// and index, provided the writer's current module reports the element as accessible.
void Element::addToGroupTable(CodeWriter* writer, int16_t index) {
    if (!writer || comTypeD_ == 0) {
        return;
    }
    Modul* modul = writer->getCurrentModul();
    if (!modul || !modul->isElemAccessible(getDisplayName(), 0)) {
        return;
    }
    writer->getEmbDatabaseList().addElement(static_cast<int16_t>(comTypeD_), getCAddress(writer),
                                            static_cast<uint16_t>(index));
}
