/*
 * Prints functions of the module definitions as UTF-8 lines. printMethods goes through
 * definitions, groups and functions and leaves each function to printFunction. printTaskFunctions
 * marks instances before ModelCodeTree builds its texts, and printMethodDoc registers a
 * HeldElementTable in the shared docOutput before the function group writes, so in both the order
 * of steps matters.
 */
#include "MethodDump.h"

#include "lumeno/elements/Element.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModelCodeTree.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"

#include <iostream>
#include <string>

namespace {

// Every line of the text behind `prefix`, its CRs dropped; a final line end ends the last line and
// starts none.
void printLines(std::string_view prefix, std::string_view text) {
    // Collects one line at a time. With the prefix "| ", the text "a\r\n\nb" prints "| a", "| "
    // and "| b"; an empty text prints nothing.
    std::string line;
    for (const char c : text) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            std::cout << prefix << platform::windows1252ToUtf8(line) << '\n';
            line.clear();
        } else {
            line += c;
        }
    }
    // What is left here is a last line without a line end.
    if (!line.empty()) {
        std::cout << prefix << platform::windows1252ToUtf8(line) << '\n';
    }
}

std::string shown(std::string_view text) {
    return platform::windows1252ToUtf8(text);
}

// The element table of the documentation, kept as one text for the view.
class HeldElementTable : public HtmlElementTable {
public:
    // The object registers itself for as long as it lives. The earlier pointer is not kept and the
    // destructor sets null, so only one such table may exist at a time.
    HeldElementTable() { docOutput().htmlTable = this; }
    ~HeldElementTable() override { docOutput().htmlTable = nullptr; }
    // A copy's destructor would clear the registration while the first object is still in use.
    HeldElementTable(const HeldElementTable&) = delete;
    HeldElementTable& operator=(const HeldElementTable&) = delete;

    void writeass(std::u16string_view piece) override { text += piece; }

    std::u16string text;
};

} // namespace

void printFunction(ModulDef& def, Function& f) {
    std::cout << "FUNCTION " << shown(def.getName()) << '.' << shown(f.name) << " kind=" << f.getKind()
              << " TYP=" << shown(f.typ) << " RET=" << shown(f.ret) << " ARGS=" << shown(f.args)
              << " inherited=" << f.inherited << " overrides=" << f.overriding << " fptr=" << f.needsFunctionPointer
              << " depth=" << f.derivationDepth << " translated=" << f.translated << '\n';
    // Builds the comment only when there is none yet. This changes the function, so callers must
    // pass one that may be modified.
    if (f.headerComment.empty()) {
        f.setHeaderComment(def);
    }
    printLines("| ", f.headerComment);
    // Nothing is put between name and arguments, so `args` must bring its own brackets: "int", "f"
    // and "(void)" give "int f(void)".
    printLines("| ", f.ret + " " + f.name + f.args + "\n");
    printLines("| ", f.getCode());
}

void printMethods() {
    for (ModulDef* def = modulDefList(); def; def = def->getNext()) {
        // Group numbers start again at 1 for each definition.
        int number = 0;
        for (FunctionList* group = def->getFirstFunctionList(); group; group = group->getNext()) {
            std::cout << "GROUP " << shown(def->getName()) << ' ' << ++number << " LANG=" << shown(group->lang)
                      << " level=" << group->derivationLevel << '\n';
            printLines("< ", group->getDeclarations());
            printLines("= ", group->getCode());
            for (Function* f = group->getFirstFunction(); f; f = f->getNext()) {
                printFunction(*def, *f);
            }
        }
    }
}

void printTaskFunctions() {
    ModulDef* definitions = modulDefList();
    if (!definitions) {
        return;
    }
    // The module tables mark the instances whose structures they write; the view writes none and
    // takes every instance, then builds the functions as the export does.
    for (ModulDef* def = definitions; def; def = def->getNext()) {
        // Nothing here takes the marks back, so code that runs later in the same process may find
        // them set. The loop must finish for all definitions before the tree below builds the
        // functions.
        for (Modul* instance : def->getRegisteredInstances()) {
            def->markInstanceGenerated(instance);
        }
    }
    ModelCodeTree tree;
    const CodeWriterTree::TaskFunctions tasks = tree.taskFunctions();
    // The empty prefix leaves the lines as they were built, apart from dropped CRs.
    printLines("", tasks.declarations);
    printLines("", tasks.definitions);
}

bool printMethodDoc(std::string_view name) {
    ModulDef* def = findModulDef(name);
    if (!def) {
        std::cerr << "lumeno-dump: no module definition \"" << name << "\"\n";
        return false;
    }
    const FunctionList* groups = def->getFirstFunctionList();
    // A definition without function groups counts as success and prints nothing.
    if (!groups) {
        return true;
    }
    // Must be created before the write calls below, because its constructor is what makes their
    // pieces arrive in `table.text`. It is unregistered when the function returns.
    HeldElementTable table;
    std::string instanceName;
    Modul* first = def->getFirstInstance(instanceName);
    // A definition without an instance passes an empty module name.
    groups->writeHtmlTable("PUBLIC", first ? first->getFullNameNarrow(5) : std::string());
    if (groups->countFunctions(Function::cFunction) > 0) {
        groups->writeHtmlCode();
    }
    // Converted as one text after the last piece has arrived, so a surrogate pair split over two
    // pieces is joined again.
    std::cout << platform::utf16ToUtf8(table.text);
    if (!table.text.empty() && table.text.back() != u'\n') {
        std::cout << '\n';
    }
    return true;
}
