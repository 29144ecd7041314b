%{
// The grammar of the statement language. It has no error rules: the first syntax error ends the
// parse, and every value still held is freed on the way out.
%}

%code requires {
#include "lumeno/statement/Expression.h"

#include <string>

struct StatementTranslation;
}

%code {
#include "lumeno/statement/StatementParsing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

// Deep enough for any hand-written text; beyond it the parse fails instead of growing without end.
#define YYMAXDEPTH 10000

namespace {

int yylex(YYSTYPE* value, StatementTranslation& translation);
void yyerror(StatementTranslation& translation, const char* message);

template <typename T> std::unique_ptr<T> own(T* pointer) {
    return std::unique_ptr<T>(pointer);
}

std::unique_ptr<Expression> simple(std::string* text) {
    return std::make_unique<SIMPLEExpression>(std::move(*own(text)));
}

OptionalList listOf(std::unique_ptr<Expression> node) {
    auto list = std::make_unique<ExpressionList>();
    list->push_back(std::move(node));
    return list;
}

ExpressionList* append(ExpressionList* list, std::unique_ptr<Expression> node) {
    list->push_back(std::move(node));
    return list;
}

// The value of a case label as C reads a leading number: an optional sign and digits; a label that
// starts otherwise counts as 0. Held at 2^40 at most, far past any label, so that no range overflows.
int64_t labelValue(const std::string& text) {
    std::size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT64_C(1) << 40);
    }
    return !text.empty() && text[0] == '-' ? -value : value;
}

} // namespace
}

%define api.pure full
%define api.token.prefix {TOK_}
%define parse.error custom
%param {StatementTranslation& translation}

%union {
    std::string* text;
    Expression* node;
    ExpressionList* list;
}

// The order of the tokens is the order in which a syntax error lists the ones it expected.
%token RETURN SET SEMILICON DOT SEPERATOR COLON CASE ELSIF REPEAT IF ELSE WHILE FOR UNTIL THEN DO TO BY OF
%token ENDIF ENDFOR ENDWHILE ENDCASE ENDREPEAT VAR ENDVAR
%token <text> NOT BOPERATORS OPENRBRAK CLOSERBRAK NUMBER VARIABLE OPERATORS COMMENT

%type <node> STATEMENT IDENTIFIER FUNCTION ARGUMENT VARDEF IFCLAUSE ELSIFCLAUSE WHILECLAUSE FORCLAUSE
%type <node> REPEATCLAUSE CASEPHRASE CASECLAUSE QUERY
%type <list> ARGUMENTS VARDEFS ELSIFCLAUSES CASEVALUES CASEPHRASES STATEMENTS QUERYS

%destructor { delete $$; } <text> <node> <list>

%start line

%%

line
    : %empty
    | line STATEMENT {
        $2->setLevel(translation.indentLevel);
        translation.statements.emplace_back($2);
    }
    ;

STATEMENT
    : VARIABLE SET QUERYS SEMILICON { $$ = new SETExpression(simple($1), own($3)); }
    | VARIABLE SEMILICON { $$ = simple($1).release(); }
    | FUNCTION SEMILICON { $$ = $1; }
    | VAR VARDEFS ENDVAR { $$ = new VARDefExpression(own($2)); }
    | IFCLAUSE
    | WHILECLAUSE
    | FORCLAUSE
    | REPEATCLAUSE
    | CASECLAUSE
    | COMMENT { $$ = new COMMENTExpression(std::move(*own($1))); }
    | RETURN QUERYS SEMILICON { $$ = new RETURNExpression(own($2)); }
    ;

IDENTIFIER
    : VARIABLE { $$ = simple($1).release(); }
    | NUMBER { $$ = simple($1).release(); }
    | FUNCTION
    ;

FUNCTION
    : VARIABLE OPENRBRAK CLOSERBRAK {
        delete $2;
        delete $3;
        $$ = new FUNCTIONExpression(simple($1));
    }
    | VARIABLE OPENRBRAK ARGUMENTS CLOSERBRAK {
        delete $2;
        delete $4;
        $$ = new FUNCTIONExpression(simple($1), own($3));
    }
    ;

ARGUMENT
    : VARIABLE SET QUERYS {
        // C passes arguments by position: the parameter's name goes.
        delete $1;
        $$ = new ARGUMENTExpression(own($3));
    }
    | QUERYS { $$ = new ARGUMENTExpression(own($1)); }
    ;

ARGUMENTS
    : ARGUMENT { $$ = listOf(own($1)).release(); }
    | ARGUMENTS SEPERATOR ARGUMENT { $$ = append($1, own($3)); }
    ;

VARDEF
    : VARIABLE COLON VARIABLE SEMILICON { $$ = new VariableDeclaration(simple($1), simple($3)); }
    | VARIABLE COLON VARIABLE SET IDENTIFIER SEMILICON {
        $$ = new VariableDeclaration(simple($1), simple($3), own($5));
    }
    ;

VARDEFS
    : VARDEF { $$ = listOf(own($1)).release(); }
    | VARDEFS VARDEF { $$ = append($1, own($2)); }
    | VARDEFS COMMENT { $$ = append($1, std::make_unique<COMMENTExpression>(std::move(*own($2)))); }
    | COMMENT { $$ = listOf(std::make_unique<COMMENTExpression>(std::move(*own($1)))).release(); }
    ;

IFCLAUSE
    : IF QUERYS THEN STATEMENTS ENDIF { $$ = new IFExpression(own($2), own($4)); }
    | IF QUERYS THEN STATEMENTS ELSE STATEMENTS ENDIF { $$ = new IFExpression(own($2), own($4), own($6)); }
    | IF QUERYS THEN STATEMENTS ELSIFCLAUSES ENDIF { $$ = new IFExpression(own($2), own($4), own($5)); }
    | IF QUERYS THEN STATEMENTS ELSIFCLAUSES ELSE STATEMENTS ENDIF {
        $$ = new IFExpression(own($2), own($4), own($5), own($7));
    }
    ;

ELSIFCLAUSE
    : ELSIF QUERYS THEN STATEMENTS { $$ = new ELSIFExpression(own($2), own($4)); }
    ;

ELSIFCLAUSES
    : ELSIFCLAUSE { $$ = listOf(own($1)).release(); }
    | ELSIFCLAUSES ELSIFCLAUSE { $$ = append($1, own($2)); }
    ;

WHILECLAUSE
    : WHILE QUERYS DO STATEMENTS ENDWHILE { $$ = new WHILEExpression(own($2), own($4)); }
    ;

FORCLAUSE
    : FOR VARIABLE SET IDENTIFIER TO IDENTIFIER DO STATEMENTS ENDFOR {
        $$ = new FORExpression(simple($2), own($4), own($6), own($8));
    }
    | FOR VARIABLE SET IDENTIFIER TO IDENTIFIER BY IDENTIFIER DO STATEMENTS ENDFOR {
        $$ = new FORExpression(simple($2), own($4), own($6), own($8), own($10));
    }
    ;

REPEATCLAUSE
    : REPEAT STATEMENTS UNTIL QUERYS ENDREPEAT { $$ = new REPEATExpression(own($2), own($4)); }
    ;

CASEVALUES
    : CASEVALUES DOT DOT NUMBER {
        // a..b stands for every value from a to b; b below a gives none, a included.
        const auto* last = $1->empty() ? nullptr : dynamic_cast<const SIMPLEExpression*>($1->back().get());
        const int64_t from = last ? labelValue(last->getText()) : 0;
        const int64_t to = labelValue(*$4);
        const int64_t count = to >= from ? to - from + 1 : 0;
        if (count > static_cast<int64_t>(maxRangeLabels - translation.rangeLabels)) {
            reportParseError(translation, "case range " + (last ? last->getText() : std::string()) + ".." + *$4 +
                                              " has more values than a CASE may list");
            // An abort leaves the values of the rule that asks for it to that rule.
            delete $1;
            delete $4;
            YYABORT;
        }
        translation.rangeLabels += static_cast<std::size_t>(count);
        if (!$1->empty()) {
            $1->pop_back();
        }
        for (int64_t value = from; value <= to; ++value) {
            $1->push_back(std::make_unique<SIMPLEExpression>(std::to_string(value)));
        }
        delete $4;
        $$ = $1;
    }
    | CASEVALUES SEPERATOR NUMBER { $$ = append($1, simple($3)); }
    | NUMBER { $$ = listOf(simple($1)).release(); }
    ;

CASEPHRASE
    : CASEVALUES COLON STATEMENTS {
        // Its only range ran backwards: the branch would stand in the switch without a label, as
        // code that never runs.
        if ($1->empty()) {
            reportParseError(translation, "CASE branch without a value");
            delete $1;
            delete $3;
            YYABORT;
        }
        $$ = new CASEPHRASEExpression(own($1), own($3));
    }
    ;

CASEPHRASES
    : CASEPHRASE { $$ = listOf(own($1)).release(); }
    | CASEPHRASES CASEPHRASE { $$ = append($1, own($2)); }
    ;

CASECLAUSE
    : CASE IDENTIFIER OF CASEPHRASES ENDCASE { $$ = new CASEExpression(own($2), own($4)); }
    | CASE IDENTIFIER OF CASEPHRASES ELSE STATEMENTS ENDCASE {
        $$ = new CASEExpression(own($2), own($4), own($6));
    }
    ;

STATEMENTS
    : STATEMENT { $$ = listOf(own($1)).release(); }
    | STATEMENTS STATEMENT { $$ = append($1, own($2)); }
    ;

QUERY
    : OPERATORS IDENTIFIER { $$ = new QUERYExpression(simple($1), own($2)); }
    | NOT IDENTIFIER { $$ = new QUERYExpression(simple($1), own($2)); }
    | IDENTIFIER
    | COMMENT { $$ = new COMMENTExpression(std::move(*own($1))); }
    ;

QUERYS
    : QUERY { $$ = listOf(own($1)).release(); }
    | OPENRBRAK QUERYS CLOSERBRAK {
        $$ = listOf(std::make_unique<BracketedExpression>(simple($1), own($2), simple($3))).release();
    }
    | QUERYS OPERATORS OPENRBRAK QUERYS CLOSERBRAK {
        append($1, simple($2));
        $$ = append($1, std::make_unique<BracketedExpression>(simple($3), own($4), simple($5)));
    }
    | QUERYS QUERY { $$ = append($1, own($2)); }
    | QUERYS BOPERATORS QUERY { $$ = append($1, std::make_unique<QUERYExpression>(simple($2), own($3))); }
    | QUERYS BOPERATORS OPENRBRAK QUERYS CLOSERBRAK {
        append($1, simple($2));
        $$ = append($1, std::make_unique<BracketedExpression>(simple($3), own($4), simple($5)));
    }
    ;

%%

namespace {

// Our own names of the symbols, in token-number order, so that no version of the parser generator
// changes a message.
constexpr std::array<std::string_view, 37> symbolNames = {
    "$end",      "error",    "$undefined", "RETURN",    "SET",        "SEMILICON", "DOT",     "SEPERATOR",
    "COLON",     "CASE",     "ELSIF",      "REPEAT",    "IF",         "ELSE",      "WHILE",   "FOR",
    "UNTIL",     "THEN",     "DO",         "TO",        "BY",         "OF",        "ENDIF",   "ENDFOR",
    "ENDWHILE",  "ENDCASE",  "ENDREPEAT",  "VAR",       "ENDVAR",     "NOT",       "BOPERATORS",
    "OPENRBRAK", "CLOSERBRAK", "NUMBER",   "VARIABLE",  "OPERATORS",  "COMMENT",
};
static_assert(symbolNames.size() == YYNTOKENS, "one name for each token");

std::string_view symbolName(yysymbol_kind_t kind) {
    return kind >= 0 && kind < YYNTOKENS ? symbolNames[static_cast<std::size_t>(kind)] : std::string_view("$undefined");
}

// "syntax error, unexpected T", and the tokens that could have come instead when they are at
// most four.
std::string formatSyntaxError(const yypcontext_t* context) {
    std::string message = "syntax error, unexpected ";
    message += symbolName(yypcontext_token(context));
    std::array<yysymbol_kind_t, 4> expected{};
    const int count = yypcontext_expected_tokens(context, expected.data(), static_cast<int>(expected.size()));
    for (int i = 0; i < count; ++i) {
        message += i == 0 ? ", expecting " : " or ";
        message += symbolName(expected[static_cast<std::size_t>(i)]);
    }
    return message;
}

int yylex(YYSTYPE* value, StatementTranslation& translation) {
    StatementScanner::Token token = translation.scanner.nextToken();
    if (translation.scanner.failed()) {
        reportParseError(translation, "memory exhausted");
        return TOK_YYerror;
    }
    switch (token.code) {
    case TOK_NOT:
    case TOK_BOPERATORS:
    case TOK_OPENRBRAK:
    case TOK_CLOSERBRAK:
    case TOK_NUMBER:
    case TOK_VARIABLE:
    case TOK_OPERATORS:
    case TOK_COMMENT:
        value->text = new std::string(std::move(token.text));
        break;
    default:
        break;
    }
    return token.code;
}

void yyerror(StatementTranslation& translation, const char* message) {
    // The parser says "memory exhausted" when its stack is full: the statement nests too deep.
    if (std::string_view(message) == "memory exhausted") {
        reportParseError(translation, "statement nested too deep: its brackets and blocks fill the parser's stack of " +
                                          std::to_string(YYMAXDEPTH) + " entries");
        return;
    }
    reportParseError(translation, message);
}

} // namespace

static int yyreport_syntax_error(const yypcontext_t* context, StatementTranslation& translation) {
    reportParseError(translation, formatSyntaxError(context));
    return 0;
}

std::string_view tokenName(int code) {
    if (code == 0) {
        return symbolNames[0];
    }
    return symbolName(YYTRANSLATE(code));
}

int parseStatements(StatementTranslation& translation) {
    return yyparse(translation);
}

void reportParseError(StatementTranslation& translation, const std::string& message) {
    if (!translation.error) {
        translation.error = message + ", line: " + std::to_string(translation.scanner.lineCount());
    }
}
