// What the methods hand the controller export and the documentation: the call lines of the task
// functions, the task names, the rows of the public-function table and the method code blocks.

#include "lumeno/elements/Element.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/TaskFunctionSet.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SystemSettings.h"

#include <algorithm>
#include <string>

namespace {

constexpr int methodDescriptionText = 35;
constexpr char inheritedMark = '\xBB';

// A text of the model with its markup characters escaped: names, types and argument lists go
// into the page as they are read, and a "<" in them would open a tag.
std::u16string escaped(std::string_view text) {
    return escapeHtml(string2wstring(text));
}

std::u16string described(std::string_view text) {
    return toHtmlText(string2wstring(text));
}

std::string shownName(const Function& f) {
    return f.inherited ? inheritedMark + f.name : f.name;
}

// The code of a method as its block shows it: without the origin marker in front, tabs as the
// model's TAB blanks.
std::u16string codeForHtml(const std::string& code) {
    std::string_view shown = code;
    const std::size_t first = shown.find("@@@");
    const std::size_t second = first == std::string_view::npos ? first : shown.find("@@@", first + 3);
    if (second != std::string_view::npos) {
        shown.remove_prefix(second + 3);
    }
    const std::u16string html = escaped(shown);
    const std::u16string blanks(static_cast<std::size_t>(std::max<int16_t>(systemSettings().tabWidth, 0)), u' ');
    std::u16string out;
    out.reserve(html.size());
    for (const char16_t c : html) {
        if (c == u'\t') {
            out += blanks;
        } else {
            out += c;
        }
    }
    return out;
}

bool runsTask(const Modul& instance, const std::string& typ) {
    return instance.ptlEntries.empty() ||
           std::find(instance.ptlEntries.begin(), instance.ptlEntries.end(), typ) != instance.ptlEntries.end();
}

// The call lines of one function for every instance of `def` that runs its task. Only the
// instances of the export's tree are in its sources: another target's module is not called.
void writeCallLines(const Function& f, TaskFunctionSet& tasks, ModulDef& def) {
    for (Modul* instance : def.getRegisteredInstances()) {
        if (instance->isUnderModulPointer() != 0 || instance->isInBaseInstance() || !runsTask(*instance, f.typ) ||
            !def.isInstanceGenerated(instance)) {
            continue;
        }
        // The call stays in the source for the reader.
        const bool commented = TaskFunctionSet::callStaysCommented(*instance);
        if (!commented) {
            tasks.taskCallMade = true;
        }
        std::string& text = tasks.callText();
        if (commented) {
            text += "/*";
        }
        text += "\t" + f.cName + "(";
        const ModulDef* instanceDef = instance->getDefinition();
        const bool derived = instanceDef && instanceDef->derivationMember != 0;
        if (def.getRegisteredInstanceCount() > 1 || derived) {
            if (derived && f.inherited && !f.overriding) {
                if (const ModulDef* defining = instanceDef->findDefiningBase(f.name)) {
                    text += "(CModul" + defining->getName() + "*)";
                }
            }
            text += "&" + instance->getCName();
        }
        text += ");";
        if (commented) {
            text += "*/";
        }
        text += "\r\n";
    }
}

} // namespace

void FunctionList::writeCallCode(TaskFunctionSet& tasks, ModulDef& def) const {
    for (const FunctionList* group = this; group; group = group->getNext()) {
        for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
            if (tasks.isCurrentName(f->typ)) {
                writeCallLines(*f, tasks, def);
                f->writeDispatchLines(tasks, def);
            }
        }
    }
}

void FunctionList::collectTyps(TaskFunctionSet& tasks) const {
    for (const FunctionList* group = this; group; group = group->getNext()) {
        for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
            tasks.add(f->typ);
        }
    }
}

void FunctionList::writeHtmlTable(std::string_view typ, std::string_view label) const {
    for (const FunctionList* group = this; group; group = group->getNext()) {
        for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
            if (f->typ != typ) {
                continue;
            }
            std::u16string row = u"<tr> \n<td width=\"50%\" rowspan=2>";
            row += escaped(f->ret) + u" <font color=\"red\">" + escaped(shownName(*f)) + u"</font> " + escaped(f->args);
            row += u"<br>" + escaped(label) + u" (" + escaped(f->name) + u")";
            row +=
                u"</td> \n<td>" + described(f->desc) + u"</td></tr> \n<tr><td>" + described(f->args) + u"</td></tr> \n";
            writeElementTableText(row);
        }
    }
}

void FunctionList::writeHtmlCode() const {
    for (const FunctionList* group = this; group; group = group->getNext()) {
        for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
            if (f->getKind() != Function::cFunction) {
                continue;
            }
            std::u16string block =
                escaped(f->typ) + u" <font color=\"red\">" + escaped(shownName(*f)) + u"</font><br>\r\n";
            block += string2wstring(getNumberedText(methodDescriptionText)) + u" " + described(f->desc) + u"<br>\r\n";
            block += u"<pre>" + escaped(f->ret + " " + f->name + f->args) + u"\r\n";
            block += codeForHtml(f->getCode()) + u"</pre>";
            writeElementTableText(block);
        }
    }
}
