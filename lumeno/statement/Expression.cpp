/*
 * Turns a syntax tree into C source text and frees such trees, working from explicit stacks so
 * that depth costs heap rather than call stack. Each node's writeC only queues pieces (plain text
 * or child nodes) in the writer's pending_ list; the loop in print moves them to stack_, where a
 * child is expanded in turn when it reaches the top. Nodes held in lists travel with their piece
 * and die after printing, so their text can be produced just once. The header of a FOR loop is the
 * exception: its parts are printed to strings by nested writers.
 */
#include "lumeno/statement/Expression.h"

#include <algorithm>
#include <array>
#include <utility>

std::string Expression::toC() {
    CTextWriter out;
    out.print(*this);
    return out.take();
}

// Each node is emptied into the list before it is destroyed, so its own destructor finds no
// children and the depth of calls stays constant. It has to run in the destructor of the class
// that overrides releaseChildren: by the time the base destructor runs, the virtual call would
// reach the empty base version.
void Expression::freeChildren() {
    ExpressionList pending;
    releaseChildren(pending);
    while (!pending.empty()) {
        std::unique_ptr<Expression> node = std::move(pending.back());
        pending.pop_back();
        if (node) {
            // Childless now, so freeing it frees nothing below it.
            node->releaseChildren(pending);
        }
    }
}

void Expression::release(ExpressionList& out, std::unique_ptr<Expression>& child) {
    if (child) {
        out.push_back(std::move(child));
    }
}

void Expression::release(ExpressionList& out, std::unique_ptr<ExpressionList>& list) {
    if (list) {
        for (std::unique_ptr<Expression>& child : *list) {
            release(out, child);
        }
        list->clear();
    }
}

std::string indent(int32_t level) {
    // The test also keeps a negative level from turning into a huge unsigned length. Level 2 gives
    // eight blanks.
    return level > 0 ? std::string(static_cast<std::size_t>(level) * 4, ' ') : std::string();
}

std::string_view statementEnd(const Expression& node) {
    // Blocks get nothing because they end in a brace. REPEAT writes its own semicolon, and a VAR
    // block ends each declaration itself.
    if (dynamic_cast<const FUNCTIONExpression*>(&node) || dynamic_cast<const SETExpression*>(&node) ||
        dynamic_cast<const VariableDeclaration*>(&node) || dynamic_cast<const RETURNExpression*>(&node)) {
        return ";";
    }
    return {};
}

// --- The writer ---------------------------------------------------------------------------------

void CTextWriter::text(std::string piece) {
    pending_.push_back(Piece{std::move(piece), nullptr, std::nullopt, nullptr});
}

void CTextWriter::node(Expression& child, std::optional<int32_t> level) {
    // Only a plain pointer is queued, so the parent must stay alive until the piece is printed.
    // Without a level the child keeps the one it has.
    pending_.push_back(Piece{{}, &child, level, nullptr});
}

void CTextWriter::consumed(std::unique_ptr<Expression> child, int32_t level) {
    if (child) {
        Expression* raw = child.get();
        pending_.push_back(Piece{{}, raw, level, std::move(child)});
    }
}

void CTextWriter::items(ExpressionList* list) {
    joined(list, {});
}

void CTextWriter::joined(ExpressionList* list, std::string_view separator) {
    if (!list) {
        return;
    }
    bool first = true;
    for (std::unique_ptr<Expression>& child : *list) {
        if (!child) {
            continue;
        }
        // The separator depends on whether a node was already queued, not on the position, so null
        // entries leave no stray comma: a, null, b prints as "a, b".
        if (!first && !separator.empty()) {
            text(std::string(separator));
        }
        first = false;
        Expression* raw = child.get();
        pending_.push_back(Piece{{}, raw, std::nullopt, std::move(child)});
    }
    list->clear();
}

void CTextWriter::lines(ExpressionList* list, int32_t level) {
    if (!list) {
        return;
    }
    for (std::unique_ptr<Expression>& child : *list) {
        if (!child) {
            continue;
        }
        // The ending is worked out while the list still owns the node; after the move below, child
        // is null and could not be examined.
        const std::string end = std::string(statementEnd(*child)) + "\n";
        text(indent(level));
        consumed(std::move(child), level);
        text(end);
    }
    list->clear();
}

void CTextWriter::print(Expression& root) {
    stack_.push_back(Piece{{}, &root, std::nullopt, nullptr});
    while (!stack_.empty()) {
        Piece piece = std::move(stack_.back());
        stack_.pop_back();
        // This branch also takes the pieces that merely keep a printed node alive. Their text is
        // empty, and the node is freed as the piece goes out of scope.
        if (!piece.node) {
            out_ += piece.text;
            continue;
        }
        // The level must be set before writeC, which builds its indents from it.
        if (piece.level) {
            piece.node->setLevel(*piece.level);
        }
        // pending_ is shared by all nodes, so it must hold just this node's pieces when they are
        // collected.
        pending_.clear();
        piece.node->writeC(*this);
        std::vector<Piece> pieces = std::move(pending_);
        pending_.clear();
        if (piece.owned) {
            // Below the node's pieces, so the node outlives the children it names.
            stack_.push_back(Piece{{}, nullptr, std::nullopt, std::move(piece.owned)});
        }
        // Pushed last to first, so the first piece is on top. For pieces A, B, C, everything below
        // A is written before B is touched.
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            stack_.push_back(std::move(*it));
        }
    }
}

// --- The nodes ----------------------------------------------------------------------------------

std::string mapSimpleText(const std::string& text) {
    // The whole token must match, in upper case. "=" can become "==" here because assignments
    // write their own " = " without passing through this table.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> operators = {{
        {"AND", "&&"},
        {"MOD", "%"},
        {"NOT", "!"},
        {"OR", "||"},
        {"XOR", "^"},
        {"<>", "!="},
        {"=", "=="},
    }};
    for (const auto& [word, c] : operators) {
        if (text == word) {
            return std::string(c);
        }
    }
    // 'a' stays a character constant; a longer quoted text is a string.
    if (text.find('\'') != std::string::npos && text.size() > 3) {
        // 'a' has three characters and is left alone, while 'ab' has four and becomes "ab". This
        // comes before the dereference test, so a quoted text containing a caret is never taken
        // for a pointer.
        std::string quoted = text;
        std::replace(quoted.begin(), quoted.end(), '\'', '"');
        return quoted;
    }
    if (!text.empty() && text.back() == '^') {
        return "*" + text.substr(0, text.size() - 1);
    }
    return text;
}

void SIMPLEExpression::writeC(CTextWriter& out) {
    out.text(mapSimpleText(text_));
}

void COMMENTExpression::writeC(CTextWriter& out) {
    const std::string inner = text_.size() >= 4 ? text_.substr(2, text_.size() - 4) : std::string();
    out.text("/*" + inner + "*/");
}

void QUERYExpression::writeC(CTextWriter& out) {
    // The leading blank separates the operator from whatever was printed before it: AND with
    // operand b gives " && b".
    out.text(" ");
    if (op_) {
        out.node(*op_);
    }
    out.text(" ");
    if (operand_) {
        out.node(*operand_);
    }
}

void BracketedExpression::writeC(CTextWriter& out) {
    if (open_) {
        out.node(*open_);
    }
    out.items(inner_.get());
    if (close_) {
        out.node(*close_);
    }
}

void SETExpression::writeC(CTextWriter& out) {
    if (target_) {
        out.node(*target_);
    }
    out.text(" = ");
    out.items(values_.get());
}

void RETURNExpression::writeC(CTextWriter& out) {
    out.text("return ");
    out.items(values_.get());
}

void ARGUMENTExpression::writeC(CTextWriter& out) {
    // Each constructor fills just one of the two members, so only one of these calls has something
    // to print.
    if (node_) {
        out.node(*node_);
    }
    out.items(list_.get());
}

void FUNCTIONExpression::writeC(CTextWriter& out) {
    if (name_) {
        out.node(*name_);
    }
    out.text("(");
    // A missing argument list queues nothing, which leaves "()".
    out.joined(arguments_.get(), ", ");
    out.text(")");
}

void VariableDeclaration::writeC(CTextWriter& out) {
    if (type_) {
        out.node(*type_);
    }
    out.text(" ");
    if (name_) {
        out.node(*name_);
    }
    if (initialValue_) {
        out.text(" = ");
        out.node(*initialValue_);
    }
}

void VARDefExpression::writeC(CTextWriter& out) {
    if (!declarations_) {
        return;
    }
    bool first = true;
    for (std::unique_ptr<Expression>& declaration : *declarations_) {
        if (!declaration) {
            continue;
        }
        if (!first) {
            out.text(indent(level_));
        }
        first = false;
        // Taken before the move, since the declaration is null afterwards.
        const std::string end = std::string(statementEnd(*declaration)) + "\n";
        out.consumed(std::move(declaration), level_);
        out.text(end);
    }
    declarations_->clear();
}

void ELSIFExpression::writeC(CTextWriter& out) {
    out.items(conditions_.get());
    out.text(")\n" + indent(level_) + "{\n");
    out.lines(statements_.get(), level_ + 1);
}

namespace {

bool isElsifList(const OptionalList& list) {
    // A null first entry fails the cast, so such a list counts as ELSE statements, as does an
    // empty one.
    return list && !list->empty() && dynamic_cast<const ELSIFExpression*>(list->front().get());
}

// The head, the body at one level deeper and the closing brace of a loop or branch.
void writeBlock(CTextWriter& out, std::string head, ExpressionList* body, int32_t level) {
    out.text(std::move(head) + indent(level) + "{\n");
    out.lines(body, level + 1);
    // No line feed follows the brace, so the caller can continue on the same line with " else" or
    // " while".
    out.text(indent(level) + "}");
}

// A step is a number when it is written as digits with an optional sign.
std::optional<bool> numberIsNegative(const std::string& text) {
    std::size_t digits = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        digits = 1;
    }
    // Catches both an empty text and a lone sign, so text[0] below is valid.
    if (digits == text.size()) {
        return std::nullopt;
    }
    bool zero = true;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        zero = zero && text[i] == '0';
    }
    // "-2" gives true; "+5" and "-0" give false; "1.5" or a name has already returned no value.
    // The digits are never converted, so a long number cannot overflow.
    return text[0] == '-' && !zero;
}

} // namespace

IFExpression::IFExpression(OptionalList conditions, OptionalList thenStatements)
    : conditions_(std::move(conditions)), then_(std::move(thenStatements)) {}

IFExpression::IFExpression(OptionalList conditions, OptionalList thenStatements, OptionalList fourth)
    : conditions_(std::move(conditions)), then_(std::move(thenStatements)) {
    if (isElsifList(fourth)) {
        elsifs_ = std::move(fourth);
    } else {
        else_ = std::move(fourth);
    }
}

IFExpression::IFExpression(OptionalList conditions, OptionalList thenStatements, OptionalList elsifs,
                           OptionalList elseStatements)
    : conditions_(std::move(conditions)), then_(std::move(thenStatements)), elsifs_(std::move(elsifs)),
      else_(std::move(elseStatements)) {}

void IFExpression::writeC(CTextWriter& out) {
    out.text("if (");
    out.items(conditions_.get());
    writeBlock(out, ")\n", then_.get(), level_);
    if (elsifs_) {
        // Beside an ELSE the branches print one level deeper than their closing braces.
        const int32_t branchLevel = else_ ? level_ + 1 : level_;
        for (std::unique_ptr<Expression>& branch : *elsifs_) {
            out.text(" else if (");
            out.consumed(std::move(branch), branchLevel);
            out.text(indent(level_) + "}");
        }
        elsifs_->clear();
    }
    if (else_) {
        writeBlock(out, " else \n", else_.get(), level_);
    }
}

FORExpression::FORExpression(std::unique_ptr<Expression> variable, std::unique_ptr<Expression> start,
                             std::unique_ptr<Expression> end, std::unique_ptr<Expression> step, OptionalList statements)
    : variable_(std::move(variable)), start_(std::move(start)), end_(std::move(end)), step_(std::move(step)),
      statements_(std::move(statements)) {}

void FORExpression::writeC(CTextWriter& out) {
    // Each child is printed once, before any text of it is used twice: printing a call empties
    // its argument list.
    const std::string v = variable_ ? variable_->toC() : std::string();
    const std::string start = start_ ? start_->toC() : std::string();
    const std::string end = end_ ? end_->toC() : std::string();
    std::string text = "for (" + v + " = " + start + "; ";
    if (!step_) {
        text += v + " <= " + end + "; " + v + "++)\n";
    } else {
        const std::string step = step_->toC();
        const auto* simple = dynamic_cast<const SIMPLEExpression*>(step_.get());
        // The token's text survives the printing above, so it can still be read. A step that is
        // not a single token has no known sign here.
        const std::optional<bool> negative = simple ? numberIsNegative(simple->getText()) : std::nullopt;
        if (!negative) {
            // The sign is known only when the loop runs.
            text += "((" + step + ") < 0 ? " + v + " >= " + end + " : " + v + " <= " + end + ")";
        } else {
            // With i from 10 to 1 and step -2 the header reads "for (i = 10; i >= 1; i += -2)".
            // With a step s it tests "((s) < 0 ? i >= 1 : i <= 1)" instead.
            text += v + (*negative ? " >= " : " <= ") + end;
        }
        text += "; " + v + " += " + step + ")\n";
    }
    writeBlock(out, std::move(text), statements_.get(), level_);
}

void WHILEExpression::writeC(CTextWriter& out) {
    out.text("while (");
    out.items(conditions_.get());
    writeBlock(out, ")\n", statements_.get(), level_);
}

void REPEATExpression::writeC(CTextWriter& out) {
    writeBlock(out, "do\n", statements_.get(), level_);
    // The inner brackets make the negation cover the whole condition: UNTIL a OR b becomes while
    // (!(a || b)).
    out.text(" while (!(");
    out.items(conditions_.get());
    out.text("));");
}

void CASEPHRASEExpression::writeC(CTextWriter& out) {
    if (labels_) {
        bool first = true;
        for (std::unique_ptr<Expression>& label : *labels_) {
            // The CASE has already indented the first label, so only later ones bring their own
            // indent. Labels 1 and 2 become two stacked case lines sharing one body.
            out.text(first ? std::string("case ") : indent(level_) + "case ");
            first = false;
            out.consumed(std::move(label), level_ + 1);
            out.text(":\n");
        }
        labels_->clear();
    }
    out.lines(statements_.get(), level_ + 1);
    // Written for every phrase, so control does not fall through into the next case.
    out.text(indent(level_ + 1) + "break;");
}

void CASEExpression::writeC(CTextWriter& out) {
    out.text("switch (");
    if (selector_) {
        out.node(*selector_);
    }
    out.text(") {\n");
    if (phrases_) {
        for (std::unique_ptr<Expression>& phrase : *phrases_) {
            out.text(indent(level_ + 1));
            out.consumed(std::move(phrase), level_ + 1);
            out.text("\n");
        }
        phrases_->clear();
    }
    if (else_) {
        out.text(indent(level_ + 1) + "default:\n");
        // Two levels deeper, to line up with the phrase bodies: a phrase is printed at level_ + 1
        // and indents its statements once more. In a CASE at level 0, labels stand at four blanks
        // and statements at eight.
        out.lines(else_.get(), level_ + 2);
        out.text(indent(level_ + 2) + "break;\n");
    }
    out.text(indent(level_) + "}");
}
