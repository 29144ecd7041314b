#include "lumeno/statement/StatementTranslator.h"

#include "lumeno/plugin/ErrHandler.h"

std::string translateStatements(const std::string& code, const std::string& /*context*/, int16_t /*indentLevel*/,
                                bool /*braces*/, ErrHandler& /*errors*/) {
    return code;
}
