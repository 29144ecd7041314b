#pragma once

// Resolves the "$" references of the model's code against the module tree and writes the C text
// that stands for each: which module a reference means (the code's own, an outer one, a
// sub-module, an instance of a module array, a module pointer, the root), whether its name is an
// element, a method or a state machine, and how the code reaches it. Code is generated once per
// module definition, so a reference is resolved for the definition's first instance and its text
// must hold for every instance: it addresses the element directly (its own C texts) when that is
// so, else through the module structure that the code receives as `_pMod`. Reads and writes of IO,
// string, event, RTOS, SDO and communication elements then take the forms of the access templates
// (ReferenceTemplates.cpp).

#include "lumeno/codegen/UserCodeModel.h"
#include "lumeno/model/ElementCodeTexts.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Element;
class ElementDef;
class Function;
class Modul;
class ModulDef;

class ReferenceResolver : public UserCodeModel {
public:
    // `texts` (not owned) give the elements' C texts; null takes ModelElementTexts.
    explicit ReferenceResolver(ElementCodeTexts* texts = nullptr);

    std::size_t translateReference(UserCodeTranslator& translator, std::size_t start) override;
    std::optional<ValueType> valueType(const ElementDef& definition) override;

    // --- The access templates: each works on the statement around the reference -------------
    // Each answers -1 when the reference was translated, else the number of the message to report.

    struct Span {
        std::size_t start;
        std::size_t end;
    };
    // Reads through `read`, writes through `write` (either may be empty) on the text of the
    // element of data type `type`; not `writable`: a write gives 184 and changes nothing.
    int expandElementWrite(std::string& text, Span& span, std::string& access, std::string_view write,
                           std::string_view read, bool writable, int16_t type);
    int expandEventAccess(std::string& text, Span& span, std::string& access, int16_t type);
    int expandObjectAccess(std::string& text, Span& span, std::string& access, std::string_view kind);
    // Where the statement that holds the reference at `start` begins: after the last "{", "}", ";",
    // CR or LF before it.
    static std::size_t statementStart(const std::string& text, std::size_t start);

private:
    // The working state of one reference.
    struct Reference {
        Reference(UserCodeTranslator& translator, std::size_t start);
        UserCodeTranslator& translator;
        std::string& text;
        // The "$", and the position after what was read of the reference.
        std::size_t start;
        std::size_t pos = 0;
        // The module whose code is translated, and the module and definition that hold the name.
        Modul* code = nullptr;
        Modul* current = nullptr;
        ModulDef* currentDef = nullptr;
        // Elements are reached through their own C texts rather than the module structure.
        bool direct = true;
        // 0 none; 1 the code module's data lie in the global structure; 2 they do, but the
        // module reached by "_\" steps does not.
        int global = 0;
        bool system = false;
        unsigned prefixes = 0;
        std::string modAccess = "_pMod";
        std::string indexText = "0";
        // The module of the last indexed path step.
        Modul* reached = nullptr;
        bool arrayFlag = false;
        std::string result;
    };
    int resolveModulPath(Reference& ref);
    // The steps of an element or a method; false after a reported failure.
    bool elementSteps(Reference& ref, Element* element);
    bool methodSteps(Reference& ref, const Function& function);
    bool specialAccess(Reference& ref, Element& element, std::string& descriptor);
    int expandSdoAccess(Reference& ref, std::string& access, Element& element);
    int expandEventWrite(Reference& ref, std::string& access, const std::string& descriptor, Element& element);
    void fail(Reference& ref, std::string_view argument, int number);
    // Reports the number that an access template answered.
    void failWith(Reference& ref, std::string_view name, int answer);

    ElementCodeTexts* texts_;
    std::unique_ptr<ModelElementTexts> ownTexts_;
    bool namesAssigned_ = false;
};
