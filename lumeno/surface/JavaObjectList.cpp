/*
 * Exports a surface's objects to Java as a separate list, by emptying the writer's two chains for
 * the run and giving them back to the surrounding export at the end.
 */
#include "lumeno/surface/JavaObjectList.h"

#include "lumeno/codegen/JavaExport.h"
#include "lumeno/surface/VisObj.h"

namespace {

constexpr std::string_view none = "null";

} // namespace

std::string emitJavaObjectList(JavaExport& writer, VisObj* first) {
    const std::string outerObjects = writer.getObjectChain();
    const std::string outerParts = writer.getPartChain();
    writer.resetObjectChain();
    writer.setPartChain(none);
    for (VisObj* object = first; object; object = object->getNext()) {
        object->emitJava(&writer);
        if (writer.getPartChain() != none) {
            // Parts belong to a picture: outside one they would hang on no object at all.
            writer.addPicture("", none);
            const std::string picture = writer.getLastObject();
            writer.addSizeObject("v_" + std::to_string(writer.nextObjectNumber()), picture);
            // Without this the next object would look as if it had left parts too.
            writer.setPartChain(none);
        }
    }
    // Must be read before the next line overwrites the chain.
    std::string last = writer.getObjectChain();
    writer.setObjectChain(outerObjects);
    writer.setPartChain(outerParts);
    return last;
}
