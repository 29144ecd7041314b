#pragma once

// The syntax tree of the statement language. Each node prints itself as C; a statement body is
// printed one level deeper than the statement that holds it, four blanks a level.
//
// Printing consumes lists: every node of a list is destroyed right after its text is written and
// the list is left empty, so a tree is printed once. Nodes that are not in a list stay with their
// parent. The writer keeps the pending pieces on a stack of its own instead of recursing, so a
// deeply nested text prints without running out of C stack.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Expression;
class CTextWriter;

using ExpressionList = std::vector<std::unique_ptr<Expression>>;
// A list that a node may lack: null is "none", which prints differently from an empty list in
// some nodes.
using OptionalList = std::unique_ptr<ExpressionList>;

class Expression {
public:
    Expression() = default;
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    virtual ~Expression() = default;

    // The node's C text at its level; empties its lists.
    std::string toC();
    void setLevel(int32_t level) { level_ = level; }
    int32_t getLevel() const { return level_; }

    // Hands the writer the pieces of the node's text in order.
    virtual void writeC(CTextWriter& out) = 0;

protected:
    // Moves every child the node owns, lists emptied, into `out`.
    virtual void releaseChildren(ExpressionList& out) { static_cast<void>(out); }
    // Frees the node's subtree from a list of its own rather than by recursion, so that a deeply
    // nested tree that was never printed is freed without running out of C stack. The destructor
    // of every node with children calls it.
    void freeChildren();

    static void release(ExpressionList& out, std::unique_ptr<Expression>& child);
    static void release(ExpressionList& out, std::unique_ptr<ExpressionList>& list);
    template <typename... Children> static void releaseAll(ExpressionList& out, Children&... children) {
        (release(out, children), ...);
    }

    int32_t level_ = 0;
};

// Four blanks a level; nothing for a level of 0 or below.
std::string indent(int32_t level);
// ";" behind the statements that C ends with one: calls, assignments, declarations and RETURN.
std::string_view statementEnd(const Expression& node);

// Collects the text of a tree. A node's writeC names its pieces; the writer prints them after the
// node returns, so children are printed from the writer's own stack.
class CTextWriter {
public:
    void text(std::string piece);
    // A child that stays with its parent, printed at its own level or at `level`.
    void node(Expression& child, std::optional<int32_t> level = std::nullopt);
    // The list's nodes one after the other, destroyed as they are printed.
    void items(ExpressionList* list);
    void joined(ExpressionList* list, std::string_view separator);
    // The list as statement lines at `level`: indent, the statement, its end and a line feed.
    void lines(ExpressionList* list, int32_t level);
    // A node of a list printed on its own at `level`, destroyed once printed.
    void consumed(std::unique_ptr<Expression> child, int32_t level);

    // Prints `root` and everything it names onto the text written so far.
    void print(Expression& root);
    std::string take() { return std::move(out_); }

private:
    struct Piece {
        std::string text;
        Expression* node = nullptr;
        std::optional<int32_t> level;
        // Freed when the piece is taken from the stack, after the node's own pieces.
        std::unique_ptr<Expression> owned;
    };
    std::vector<Piece> pending_;
    std::vector<Piece> stack_;
    std::string out_;
};

// A token's text: a name, a number, a bracket or an operator word.
class SIMPLEExpression : public Expression {
public:
    explicit SIMPLEExpression(std::string text) : text_(std::move(text)) {}
    const std::string& getText() const { return text_; }
    void writeC(CTextWriter& out) override;

private:
    std::string text_;
};

// The C spelling of a token's text: the word operators, "<>" and "=" become C's operators, a quoted
// text longer than one character becomes a C string and a dereference "p^" becomes "*p".
std::string mapSimpleText(const std::string& text);

class COMMENTExpression : public Expression {
public:
    // `text` with its delimiters "(*" and "*)".
    explicit COMMENTExpression(std::string text) : text_(std::move(text)) {}
    void writeC(CTextWriter& out) override;

private:
    std::string text_;
};

// An operator and the operand after it; it brings its blanks along.
class QUERYExpression : public Expression {
public:
    QUERYExpression(std::unique_ptr<Expression> op, std::unique_ptr<Expression> operand)
        : op_(std::move(op)), operand_(std::move(operand)) {}
    ~QUERYExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, op_, operand_); }

    std::unique_ptr<Expression> op_;
    std::unique_ptr<Expression> operand_;
};

// A bracketed part of a condition or value: the brackets and what stands between them, printed as
// they came. Held as one node so that each bracket level costs the same whatever it encloses.
class BracketedExpression : public Expression {
public:
    BracketedExpression(std::unique_ptr<Expression> open, OptionalList inner, std::unique_ptr<Expression> close)
        : open_(std::move(open)), inner_(std::move(inner)), close_(std::move(close)) {}
    ~BracketedExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, open_, inner_, close_); }

    std::unique_ptr<Expression> open_;
    OptionalList inner_;
    std::unique_ptr<Expression> close_;
};

class SETExpression : public Expression {
public:
    SETExpression(std::unique_ptr<Expression> target, OptionalList values)
        : target_(std::move(target)), values_(std::move(values)) {}
    ~SETExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, target_, values_); }

    std::unique_ptr<Expression> target_;
    OptionalList values_;
};

class RETURNExpression : public Expression {
public:
    explicit RETURNExpression(OptionalList values) : values_(std::move(values)) {}
    ~RETURNExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, values_); }

    OptionalList values_;
};

class ARGUMENTExpression : public Expression {
public:
    explicit ARGUMENTExpression(std::unique_ptr<Expression> node) : node_(std::move(node)) {}
    explicit ARGUMENTExpression(OptionalList list) : list_(std::move(list)) {}
    ~ARGUMENTExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, node_, list_); }

    std::unique_ptr<Expression> node_;
    OptionalList list_;
};

class FUNCTIONExpression : public Expression {
public:
    explicit FUNCTIONExpression(std::unique_ptr<Expression> name) : name_(std::move(name)) {}
    FUNCTIONExpression(std::unique_ptr<Expression> name, OptionalList arguments)
        : name_(std::move(name)), arguments_(std::move(arguments)) {}
    ~FUNCTIONExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, name_, arguments_); }

    std::unique_ptr<Expression> name_;
    OptionalList arguments_;
};

class VariableDeclaration : public Expression {
public:
    VariableDeclaration(std::unique_ptr<Expression> name, std::unique_ptr<Expression> type,
                        std::unique_ptr<Expression> initialValue = nullptr)
        : name_(std::move(name)), type_(std::move(type)), initialValue_(std::move(initialValue)) {}
    ~VariableDeclaration() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, name_, type_, initialValue_); }

    std::unique_ptr<Expression> name_;
    std::unique_ptr<Expression> type_;
    std::unique_ptr<Expression> initialValue_;
};

// A VAR block: one declaration a line; the first takes the indent that its statement line wrote.
class VARDefExpression : public Expression {
public:
    explicit VARDefExpression(OptionalList declarations) : declarations_(std::move(declarations)) {}
    ~VARDefExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, declarations_); }

    OptionalList declarations_;
};

class ELSIFExpression : public Expression {
public:
    ELSIFExpression(OptionalList conditions, OptionalList statements)
        : conditions_(std::move(conditions)), statements_(std::move(statements)) {}
    // The text after " else if (": the brace it opens is closed by the IF.
    ~ELSIFExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, conditions_, statements_); }

    OptionalList conditions_;
    OptionalList statements_;
};

class IFExpression : public Expression {
public:
    IFExpression(OptionalList conditions, OptionalList thenStatements);
    // The fourth child holds either the ELSIF branches or the ELSE statements, told apart by the
    // class of its first node.
    IFExpression(OptionalList conditions, OptionalList thenStatements, OptionalList fourth);
    IFExpression(OptionalList conditions, OptionalList thenStatements, OptionalList elsifs,
                 OptionalList elseStatements);
    ~IFExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, conditions_, then_, elsifs_, else_); }

    OptionalList conditions_;
    OptionalList then_;
    OptionalList elsifs_;
    OptionalList else_;
};

class FORExpression : public Expression {
public:
    FORExpression(std::unique_ptr<Expression> variable, std::unique_ptr<Expression> start,
                  std::unique_ptr<Expression> end, std::unique_ptr<Expression> step, OptionalList statements);
    FORExpression(std::unique_ptr<Expression> variable, std::unique_ptr<Expression> start,
                  std::unique_ptr<Expression> end, OptionalList statements)
        : FORExpression(std::move(variable), std::move(start), std::move(end), nullptr, std::move(statements)) {}
    ~FORExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, variable_, start_, end_, step_, statements_); }

    std::unique_ptr<Expression> variable_;
    std::unique_ptr<Expression> start_;
    std::unique_ptr<Expression> end_;
    std::unique_ptr<Expression> step_;
    OptionalList statements_;
};

class WHILEExpression : public Expression {
public:
    WHILEExpression(OptionalList conditions, OptionalList statements)
        : conditions_(std::move(conditions)), statements_(std::move(statements)) {}
    ~WHILEExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, conditions_, statements_); }

    OptionalList conditions_;
    OptionalList statements_;
};

// REPEAT … UNTIL c runs its body until c holds, so the C loop goes on while c does not.
class REPEATExpression : public Expression {
public:
    REPEATExpression(OptionalList statements, OptionalList conditions)
        : statements_(std::move(statements)), conditions_(std::move(conditions)) {}
    ~REPEATExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, statements_, conditions_); }

    OptionalList statements_;
    OptionalList conditions_;
};

class CASEPHRASEExpression : public Expression {
public:
    CASEPHRASEExpression(OptionalList labels, OptionalList statements)
        : labels_(std::move(labels)), statements_(std::move(statements)) {}
    // The case lines, the body and "break;", without a line end: the CASE adds it.
    ~CASEPHRASEExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, labels_, statements_); }

    OptionalList labels_;
    OptionalList statements_;
};

class CASEExpression : public Expression {
public:
    CASEExpression(std::unique_ptr<Expression> selector, OptionalList phrases, OptionalList elseStatements = nullptr)
        : selector_(std::move(selector)), phrases_(std::move(phrases)), else_(std::move(elseStatements)) {}
    ~CASEExpression() override { freeChildren(); }
    void writeC(CTextWriter& out) override;

private:
    void releaseChildren(ExpressionList& out) override { releaseAll(out, selector_, phrases_, else_); }

    std::unique_ptr<Expression> selector_;
    OptionalList phrases_;
    OptionalList else_;
};
