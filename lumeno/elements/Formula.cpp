/*
 * Compiles an equation's text once into a compact byte code and evaluates that code on request.
 * The constructor checks the brackets and compiles; constants and referenced elements go into
 * tables of limited size, and the code names them by slot. evaluate walks the code through
 * evaluateGroup, which calls itself for nested brackets, joins operands from left to right and
 * fetches element values through readValue at that moment. Errors in the text are reported, yet
 * leave a code that evaluation can walk to its end. Evaluation is not read-only, since cutGroup
 * may shorten the code.
 */
#include "lumeno/elements/Formula.h"

#include "lumeno/elements/Element.h"

#include "lumeno/run/FatalError.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Codes of the names; an equation's code holds them as single bytes.
enum NameCode : unsigned char {
    // The codes start at 1 and stay below the printable characters, so they cannot be mistaken for
    // an operator, a bracket or the letters C and V in the code. Those from codeSqr to codeLog
    // take an argument in brackets; compile and evaluateGroup both rely on that range.
    codeSqr = 1,
    codePow,
    codeSin,
    codeCos,
    codeTan,
    codeAsin,
    codeAcos,
    codeAtan,
    codeExp,
    codeLog,
    codePi,
    codeE,
    codeMin,
    codeMax,
};

// Stands in the order of NameCode, since compile takes a name's index plus 1 as its code: "sqr" at
// index 0 is 1, "max" at index 13 is 14. A new name has to go to the same place in both.
constexpr std::array<std::string_view, 14> names{"sqr",  "pow", "sin", "cos", "tan", "asin", "acos",
                                                 "atan", "exp", "log", "pi",  "e",   "min",  "max"};

// The brackets are in this list because compile copies them into the code just like operators;
// evaluateGroup has to treat them separately.
constexpr std::string_view operatorChars = "+-*/<>=^%&()|!";
constexpr std::size_t maxPathSegment = 90;
constexpr int16_t fatalUnknownModule = 1;
constexpr int16_t fatalUnboundElement = -16;
constexpr int16_t fatalCodeTooLong = -21;
constexpr int16_t fatalTooManyRefs = -22;
constexpr int16_t fatalTooManyConstants = -23;
constexpr int16_t fatalFormulaError = -24;
constexpr int messageTooLong = 71;
constexpr int messageInvalidChar = 92;
constexpr int messageNeedsBrackets = 93;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isBlank(char c) {
    // A NUL inside the text counts as a blank, so that it can never stop the compiler's progress.
    return static_cast<unsigned char>(c) <= 32;
}
// Letters and the minus belong to the run so that an exponent such as in "1e-5" stays in one
// piece.
bool isNumberChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.';
}
bool isReferenceChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '@' || c == '\\' || c == '~';
}
// Unlike isReferenceChar this leaves out the backslash and the tilde, which can stand only in the
// first name of a reference.
bool isPathChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '@';
}

// Brackets outside comments: positive when "(" are left open, negative when ")" have no "(".
int bracketBalance(std::string_view text) {
    int balance = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                break;
            }
            // Stops on the comment's closing slash; the loop's own step then moves past it.
            i = end + 1;
        } else if (text.compare(i, 2, "//") == 0) {
            const std::size_t end = text.find('\n', i + 2);
            if (end == std::string_view::npos) {
                break;
            }
            i = end;
        } else if (text[i] == '(') {
            ++balance;
        } else if (text[i] == ')') {
            --balance;
        }
    }
    return balance;
}

// Truncation toward zero into 32 bits; what does not fit becomes the lowest value, as the
// controller's conversion gives it.
int32_t truncate32(double value) {
    // The negated test also catches NaN, for which both comparisons are false. The bounds are open
    // so that 2147483647.9 still becomes 2147483647.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

double combine(unsigned char op, double a, double r) {
    switch (op) {
    case '+':
        return a + r;
    case '-':
        return a - r;
    case '*':
        return a * r;
    case '/':
        return a / r;
    case '^':
        return std::pow(a, r);
    case '%': {
        // Both sides lose their fraction first: 7.9 % 3.2 is 7 % 3, which is 1. A divisor that
        // truncates to 0, such as 0.5, gives 0 instead of an integer division by zero.
        const int32_t left = truncate32(a);
        const int32_t right = truncate32(r);
        if (right == 0 || (right == -1)) {
            // x % -1 is 0 for every x, and the lowest value's division would overflow.
            return 0;
        }
        return left % right;
    }
    case '<':
        return a < r ? 1 : 0;
    case '>':
        return a > r ? 1 : 0;
    case '=':
        return a == r ? 1 : 0;
    case '&':
        return a != 0 && r != 0 ? 1 : 0;
    case '|':
        return a != 0 || r != 0 ? 1 : 0;
    case '!':
        // A prefix operator: only the operand to its right counts, and a is not read.
        return r == 0 ? 1 : 0;
    case codeMin:
        return r <= a ? r : a;
    case codeMax:
        return r >= a ? r : a;
    default:
        return a;
    }
}

double applyFunction(unsigned char code, double x) {
    switch (code) {
    case codeAsin:
        return x >= -1 && x <= 1 ? std::asin(x) : Formula::noValue;
    case codeAcos:
        return x >= -1 && x <= 1 ? std::acos(x) : Formula::noValue;
    case codeAtan:
        return std::atan(x);
    case codePow:
        // Has no two-argument syntax; reported when the equation is built.
        return Formula::noValue;
    default:
        break;
    }
    if (!(x >= 0)) {
        return Formula::noValue;
    }
    switch (code) {
    case codeSqr:
        // Despite its name this is the square root: sqr(9) gives 3.
        return std::sqrt(x);
    case codeSin:
        return std::sin(x);
    case codeCos:
        return std::cos(x);
    case codeTan:
        return std::tan(x);
    case codeExp:
        return std::exp(x);
    // Only codeLog can arrive here, as evaluateGroup passes codes from codeSqr to codeLog and the
    // others have returned before.
    default:
        return std::log(x);
    }
}

} // namespace

Formula::Formula(std::string text, Modul* module, std::string context, ElementValueReader reader)
    : module_(module), text_(std::move(text)), context_(std::move(context)), reader_(std::move(reader)) {
    // A text that is too long is replaced by a small equation with the value 2, so that the object
    // still has a code to evaluate.
    if (text_.size() >= codeLimit) {
        errHandler().sendMessage("Math", context_, messageTooLong);
        compile("(1+1)");
        return;
    }
    // Only reports; the text is compiled whatever the balance is.
    checkBrackets();
    compile(text_);
}

void Formula::checkBrackets() const {
    const int balance = bracketBalance(text_);
    if (balance > 0) {
        errHandler().sendMessage("missing closing round brackets in equation (" + text_ + ")", context_,
                                 ErrHandler::freeText);
    } else if (balance < 0) {
        errHandler().sendMessage("missing opening round brackets in equation (" + text_ + ")", context_,
                                 ErrHandler::freeText);
    }
}

void Formula::compile(const std::string& text) {
    // The two extra bytes are the brackets that compile puts around the whole text. The
    // replacement "()" evaluates to 0.
    if (text.size() + 2 >= codeLimit) {
        reportFatalError(fatalCodeTooLong, text, context_, false);
        code_ = "()";
        return;
    }
    // evaluateGroup begins by stepping over an opening bracket, so the whole equation is wrapped
    // in one pair.
    code_ = "(";
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (pos < end) {
        while (pos < end && isBlank(text[pos])) {
            ++pos;
        }
        while (pos < end && operatorChars.find(text[pos]) != std::string_view::npos) {
            // A minus directly before a digit belongs to the constant. "x-2" compiles to V00C0 in
            // brackets, and as no operator lies between them, the '+' that evaluateGroup starts
            // with joins both to x + (-2).
            if (text[pos] == '-' && pos + 1 < end && isDigit(text[pos + 1])) {
                break;
            }
            code_ += text[pos++];
        }
        if (pos >= end || isBlank(text[pos])) {
            continue;
        }
        const char c = text[pos];
        if (isDigit(c) || c == '-') {
            if (constantCount_ == maxConstants) {
                reportFatalError(fatalTooManyConstants, text.substr(pos), context_, false);
                // Leaves the loop but not the method, so the closing bracket is still added and
                // the part compiled so far can be evaluated.
                break;
            }
            std::size_t runEnd = pos;
            while (runEnd < end && isNumberChar(text[runEnd])) {
                ++runEnd;
            }
            // The value is the longest prefix that reads as a number; the rest of the run is
            // ignored, so "10-2" is the number 10.
            double value = 0;
            const auto [stop, error] =
                std::from_chars(text.data() + pos, text.data() + runEnd, value, std::chars_format::general);
            if (error == std::errc::result_out_of_range) {
                // from_chars leaves the value untouched when it is out of range, so strtod
                // supplies the limit: infinity for "1e999", zero for "1e-999".
                value = std::strtod(std::string(text.data() + pos, stop).c_str(), nullptr);
            }
            constants_[constantCount_] = value;
            code_ += 'C';
            // The slot is one character counted from '0', and evaluateGroup subtracts '0' again:
            // the first constant is C0, the second C1.
            code_ += static_cast<char>('0' + constantCount_);
            ++constantCount_;
            pos = runEnd;
            continue;
        }
        std::size_t nameEnd = pos;
        while (nameEnd < end && (isLetter(text[nameEnd]) || isDigit(text[nameEnd]))) {
            ++nameEnd;
        }
        const std::string_view run(text.data() + pos, nameEnd - pos);
        std::size_t nameIndex = 0;
        while (nameIndex < names.size() && names[nameIndex] != run) {
            ++nameIndex;
        }
        // The whole run has to match, with case: "sinus" and "Sin" are not names and go on as
        // references. The run is empty when the text stands on a character such as '$' or '_'.
        if (!run.empty() && nameIndex < names.size()) {
            const auto code = static_cast<unsigned char>(nameIndex + 1);
            code_ += static_cast<char>(code);
            pos = nameEnd;
            if (code <= codeLog) {
                std::size_t next = pos;
                while (next < end && isBlank(text[next])) {
                    ++next;
                }
                // A function without its bracket is only reported; its code is already written and
                // compiling goes on.
                if (next >= end || text[next] != '(') {
                    errHandler().report(run, messageNeedsBrackets);
                }
            }
            if (code == codePow) {
                errHandler().sendMessage("pow cannot be evaluated in equation (" + text + ")", context_,
                                         ErrHandler::freeText);
            }
            continue;
        }
        if (!compileReference(text, pos)) {
            break;
        }
    }
    code_ += ')';
    // Short names and numbers compile into more bytes than they take in the text.
    if (code_.size() >= codeLimit) {
        reportFatalError(fatalCodeTooLong, text, context_, false);
        code_ = "()";
    }
}

// Expects pos on a character that is neither blank nor operator and moves it past the reference.
// False means the table is full and ends the compilation; a name that does not bind still returns
// true and takes a slot.
bool Formula::compileReference(const std::string& text, std::size_t& pos) {
    const std::size_t end = text.size();
    if (refCount_ == maxRefs) {
        reportFatalError(fatalTooManyRefs, text.substr(pos), context_, false);
        return false;
    }
    const std::size_t start = pos;
    if (text[pos] == '$') {
        ++pos;
    }
    std::size_t nameEnd = pos;
    while (nameEnd < end && isReferenceChar(text[nameEnd])) {
        ++nameEnd;
    }
    if (nameEnd == pos) {
        // A lone '$' at the end of the text is itself the invalid character; otherwise it is the
        // one at pos. Stepping behind it makes sure that compile's loop moves on.
        const std::size_t bad = pos < end ? pos : start;
        errHandler().report(text.substr(bad, 1), messageInvalidChar);
        pos = bad + 1;
        return true;
    }
    std::string name = text.substr(pos, nameEnd - pos);
    pos = nameEnd;
    Element* element = nullptr;
    if (pos < end && text[pos] == '.') {
        Modul* found = module_ ? module_->findModulByPath(name) : nullptr;
        if (!found) {
            reportFatalError(fatalUnknownModule, name, context_, false);
        }
        ++pos;
        // Every segment followed by a dot is a module and the last one is the element: in
        // "Pump.Motor.speed", Motor is looked up in Pump and speed in Motor. Once a module is not
        // found the rest is still read, without further reports, so that pos ends behind the whole
        // reference.
        while (true) {
            std::size_t segmentEnd = pos;
            while (segmentEnd < end && isPathChar(text[segmentEnd])) {
                ++segmentEnd;
            }
            // A longer segment is cut for the lookup only; pos still moves past all of it.
            std::string segment = text.substr(pos, std::min(segmentEnd - pos, maxPathSegment));
            pos = segmentEnd;
            if (pos < end && text[pos] == '.') {
                ++pos;
                if (found) {
                    found = found->findModulByPath(segment);
                    if (!found) {
                        reportFatalError(fatalUnknownModule, segment, context_, false);
                    }
                }
                continue;
            }
            if (found) {
                element = bindElement(found, segment);
            }
            break;
        }
    } else {
        element = bindElement(module_, name);
    }
    int kind = 0;
    if (pos < end && text[pos] == '[') {
        // The character after '[' is the kind of value and three characters are skipped: "x[2]" as
        // the first reference compiles to V02. Without a bracket the kind is 0.
        kind = pos + 1 < end ? text[pos + 1] - '0' : 0;
        pos = std::min(pos + 3, end);
    }
    // A null element is stored as well, so that the slot numbers in the code keep matching the
    // table; readValue answers it with noValue.
    refs_[refCount_] = element;
    code_ += 'V';
    code_ += static_cast<char>('0' + refCount_);
    code_ += static_cast<char>('0' + kind);
    ++refCount_;
    return true;
}

Element* Formula::bindElement(Modul* module, const std::string& name) const {
    // The module's reference syntax: steps outwards, the system elements, the own elements.
    Element* element = module ? module->findLinkTarget(name) : nullptr;
    if (!element) {
        reportFatalError(fatalUnboundElement, name, context_, false);
    }
    return element;
}

// The result is 1 in every case, so it does not tell a missing value from a real 0; both put 0
// into out.
int Formula::evaluate(double& out) {
    std::size_t pos = 0;
    const double value = evaluateGroup(pos);
    out = value == noValue ? 0 : value;
    return 1;
}

double Formula::readValue(int slot, int kind) const {
    // A reference whose name never bound has no value to read.
    Element* element = refs_[slot];
    if (!element) {
        return noValue;
    }
    // Without a reader of its own the equation reads what the element keeps of its history.
    return reader_ ? reader_(*element, kind) : element->getHistoryValue(kind);
}

// Reports just once per equation, then writes a closing bracket over the byte that could not be
// read. Later evaluations end the group there in silence.
void Formula::cutGroup(std::size_t pos) {
    if (reportPending_) {
        reportPending_ = 0;
        const std::string rest = code_.substr(pos);
        reportFatalError(fatalFormulaError, rest.empty() ? "closing brackets missing !!!" : rest, context_, false);
    }
    if (pos < code_.size()) {
        code_[pos] = ')';
    }
}

// There is no operator precedence: "1+2*3" gives (1+2)*3 = 9. The start value 0 with a pending '+'
// takes over the first operand unchanged, and "(-x)" becomes 0 - x. pos has to stand on the
// opening bracket and is left behind the closing one.
double Formula::evaluateGroup(std::size_t& pos) {
    double accumulator = 0;
    unsigned char pending = '+';
    bool sawNoValue = false;
    // Steps over the opening bracket without looking at it.
    ++pos;
    while (true) {
        if (pos >= code_.size()) {
            // The end of the code closes every open group; the terminator is never overwritten.
            cutGroup(pos);
            break;
        }
        const auto b = static_cast<unsigned char>(code_[pos]);
        double operand = 0;
        bool ready = false;
        if (b == ')') {
            ++pos;
            break;
        }
        if ((b >= codeSqr && b <= codeLog)) {
            ++pos;
            // pos is shared by reference, so after the nested call reading goes on behind the
            // argument's closing bracket.
            operand = applyFunction(b, evaluateGroup(pos));
            ready = true;
        } else if (b == codePi) {
            ++pos;
            operand = 3.141592653589793;
            ready = true;
        } else if (b == codeE) {
            ++pos;
            operand = 2.718281828459045;
            ready = true;
        } else if (b == codeMin || b == codeMax) {
            ++pos;
            // min and max stand between their operands like an operator: "3 min 5" gives 3.
            pending = b;
        } else if (b != '(' && b != ')' && operatorChars.find(static_cast<char>(b)) != std::string_view::npos) {
            ++pos;
            pending = b;
        } else if (b == '(') {
            operand = evaluateGroup(pos);
            ready = true;
        } else if (b == 'C' && pos + 1 < code_.size() && code_[pos + 1] >= '0' &&
                   code_[pos + 1] < '0' + constantCount_) {
            operand = constants_[code_[pos + 1] - '0'];
            pos += 2;
            ready = true;
        } else if (b == 'V' && pos + 2 < code_.size() && code_[pos + 1] >= '0' && code_[pos + 1] < '0' + refCount_) {
            // Reads the element anew on each evaluation; the kind is the third byte of the entry.
            operand = readValue(code_[pos + 1] - '0', static_cast<unsigned char>(code_[pos + 2]) - '0');
            pos += 3;
            ready = true;
        } else {
            cutGroup(pos);
            // Steps over the bracket that cutGroup has just written, as the branch for ')' does.
            ++pos;
            break;
        }
        if (ready) {
            // One missing operand leaves the whole group without a value, whatever is computed
            // after it. The walk goes on all the same, because pos has to reach the end of the
            // group for the caller.
            if (operand == noValue) {
                sawNoValue = true;
            }
            accumulator = combine(pending, accumulator, operand);
        }
    }
    return sawNoValue ? noValue : accumulator;
}
