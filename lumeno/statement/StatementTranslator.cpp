/*
 * Parses statement text into trees and renders each one as C at one indent level.
 * translateStatements puts the untouched prefix, the optional braces and the error report around
 * translateToC, which hands back failures, running out of memory included, as a result whose ok is
 * false.
 */
#include "lumeno/statement/StatementTranslator.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/statement/StatementParsing.h"

#include <new>

CTranslation translateToC(std::string_view text, int16_t indentLevel) {
    try {
        StatementTranslation translation(text, indentLevel);
        if (parseStatements(translation) != 0) {
            return {false, translation.error.value_or("memory exhausted")};
        }
        std::string c;
        for (std::unique_ptr<Expression>& statement : translation.statements) {
            statement->setLevel(indentLevel);
            c += indent(indentLevel);
            c += statement->toC();
            c += statementEnd(*statement);
            c += "\n\n";
            // Frees the tree once its text is appended, so the trees and the growing C text do not
            // both stay whole in memory.
            statement.reset();
        }
        return {true, std::move(c)};
    } catch (const std::bad_alloc&) {
        return {false, "memory exhausted"};
    }
}

std::string translateStatements(const std::string& code, const std::string& context, int16_t indentLevel, bool braces,
                                ErrHandler& errors) {
    const std::size_t mark = code.rfind("@@@");
    // For "f@@@a" the mark is at 1 and start is 4; without a mark start is 0, so the whole text is
    // translated.
    const std::size_t start = mark == std::string::npos ? 0 : mark + 3;
    CTranslation translation = translateToC(std::string_view(code).substr(start), indentLevel);
    std::string c;
    if (translation.ok) {
        c = std::move(translation.text);
    } else {
        // "syntax error, " says nothing that the message line does not.
        static constexpr std::string_view syntaxError = "syntax error, ";
        std::string_view message = translation.text;
        if (message.starts_with(syntaxError)) {
            message.remove_prefix(syntaxError.size());
        }
        errors.sendMessage(message, context, ErrHandler::freeText);
    }
    if (braces) {
        c = "{\r\n" + c + "}\r\n";
    }
    return code.substr(0, start) + c;
}
