#include "lumeno/codegen/UserCodeTranslator.h"

#include "fundel/Fundel.h"

void UserCodeTranslator::translateAndWrite() {
    FDaddToFile(file_, code_);
    code_.clear();
    code_.shrink_to_fit();
}
