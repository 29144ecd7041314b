#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class Element;
class Modul;

// How an equation reads a value of an element it names: the element and the value kind (0 is the
// current value). Elements without a value answer the no-value marker.
using ElementValueReader = std::function<double(Element& element, int kind)>;

// One equation of an assignment, compiled once into byte code and evaluated strictly from left to
// right: there is no operator precedence, and parentheses are the only grouping.
class Formula {
public:
    static constexpr std::size_t codeLimit = 1000;
    static constexpr int maxConstants = 50;
    static constexpr int maxRefs = 50;
    // The marker of "no value" in every numeric value.
    static constexpr double noValue = 9223372036854775808.0;

    // Element names are bound in `module` (may be null: then no name binds). `context` is the
    // error context of the assignment that owns the equation.
    Formula(std::string text, Modul* module, std::string context, ElementValueReader reader = {});

    // Stores the value in `out`, 0 for no value. Always answers 1.
    int evaluate(double& out);

    const std::string& getText() const { return text_; }
    // The compiled code, without its terminating NUL.
    const std::string& getCode() const { return code_; }

private:
    void checkBrackets() const;
    void compile(const std::string& text);
    // Answers false when compiling cannot go on.
    bool compileReference(const std::string& text, std::size_t& pos);
    Element* bindElement(Modul* module, const std::string& name) const;
    double evaluateGroup(std::size_t& pos);
    // Ends the group at an unknown byte, reporting it once per equation.
    void cutGroup(std::size_t pos);
    double readValue(int slot, int kind) const;

    std::string code_;
    std::array<Element*, maxRefs> refs_{};
    std::array<double, maxConstants> constants_{};
    int refCount_ = 0;
    int constantCount_ = 0;
    Modul* module_;
    std::string text_;
    std::string context_;
    ElementValueReader reader_;
    int16_t reportPending_ = 1;
};
