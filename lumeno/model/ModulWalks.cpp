// Passes over the module tree that the design compilation runs once the tree is built.

#include "lumeno/model/Modul.h"

#include "lumeno/model/ModulDef.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/surface/Surface.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

// A null `first` gives false, so a module without sub-modules ends the recursion.
bool treeHoldsModulPointer(const Modul* first) {
    for (const Modul* m = first; m; m = m->getNext()) {
        if (m->smType == 3 || treeHoldsModulPointer(m->getFirstChild())) {
            return true;
        }
    }
    return false;
}

} // namespace

Modul::PointerNumbering Modul::numberModulPointers() {
    PointerNumbering numbering;
    numberModulPointers(numbering);
    return numbering;
}

// Only the outermost module pointer of a branch draws a number. Everything below it, nested
// pointers included, takes that same number through setAccessNumber, because this walk doesn't
// descend there. So `walked` leaves out the modules below a pointer, which are counted in
// `numbered` instead.
void Modul::numberModulPointers(PointerNumbering& numbering) {
    // Siblings in a loop: a level may hold thousands of modules.
    for (Modul* m = this; m; m = m->next_.get()) {
        ++numbering.walked;
        if (m->smType == 3) {
            printLaufzeit("ModulPointer gefunden");
            const int16_t number = numbering.nextNumber++;
            m->accessNumber = number;
            if (m->definition_) {
                m->definition_->setAccessBit(number);
            }
            if (m->firstChild_) {
                m->firstChild_->setAccessNumber(number, &numbering.numbered);
            }
            printLaufzeit("Zugriffsnummer des ModulPointer gesetzt");
        } else if (m->firstChild_) {
            m->firstChild_->numberModulPointers(numbering);
        }
    }
}

// Covers this module, its later siblings and all their sub-modules, so a call on a first child
// numbers the whole level and what lies below it. `visited` may be null when no count is wanted.
void Modul::setAccessNumber(int16_t number, int32_t* visited) {
    for (Modul* m = this; m; m = m->next_.get()) {
        m->accessNumber = number;
        if (m->definition_) {
            m->definition_->setAccessBit(number);
        }
        if (visited) {
            ++*visited;
        }
        if (m->firstChild_) {
            m->firstChild_->setAccessNumber(number, visited);
        }
    }
}

void Modul::bindIconDisplays() {
    for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
        child->bindIconDisplays();
    }
    // A module whose surfaces hold no icon display keeps the `iconDisplay` it had.
    if (surfaces_) {
        if (VisObj* display = surfaces_->findIconDisplay()) {
            iconDisplay = display;
        }
    }
}

bool Modul::treeUsesDefinition(const Modul* module, std::string_view name) {
    for (const Modul* m = module; m; m = m->getNext()) {
        if (m->definition_ && m->definition_->getName() == name) {
            return true;
        }
        if (treeUsesDefinition(m->getFirstChild(), name)) {
            return true;
        }
    }
    return false;
}

// Returns the number of the case that yields `expression`, either a matching earlier one or a new
// one. An empty expression adds nothing and returns 0, which can also be the number of a real
// case.
int Modul::addValueCase(std::string_view expression, int code) {
    if (expression.empty()) {
        return 0;
    }
    // The switch is opened once, with the first case; its brace stays open here so that later
    // cases can be appended.
    if (cText.find("switch(ind)") == std::string::npos) {
        cText += "switch(ind)\r\n\t{ ";
    }
    std::string text(expression);
    // A trailing comma turns into the semicolon that ends the return statement: "p.v" and "p.v,"
    // both become "p.v;" and so can share a case.
    if (text.find(',') == std::string::npos) {
        text += ';';
    } else {
        std::replace(text.begin(), text.end(), ',', ';');
    }
    if (text.find("(long)") == std::string::npos) {
        text = "\t\t(long)" + text;
    }
    // The access table holds shorts: a code above 0x7fff (the "none" code -1 among them) keeps its
    // 16 bits with a cast, which the controllers' compilers take without an overflow.
    const auto bits = static_cast<uint16_t>(code);
    // Code 5 gives "0x5", code -1 gives "(short)0xffff".
    const std::string codeText = bits > 0x7fff ? platform::formatC("\t\t(short)0x%x,\r\n", static_cast<unsigned>(bits))
                                               : platform::formatC("\t\t0x%x,\r\n", static_cast<unsigned>(bits));
    // Instances behind a module pointer share one value function, so each needs its own case.
    if (!treeHoldsModulPointer(root())) {
        // Text and code must both match: the same expression with another code needs its own table
        // row, hence its own number.
        for (const auto& [number, caseText] : valueCases) {
            const auto codeOfCase = valueCaseCodes.find(number);
            if (caseText == text && codeOfCase != valueCaseCodes.end() && codeOfCase->second == codeText) {
                return number;
            }
        }
    }
    // The case and its table row are appended together, which keeps the rows in the order of the
    // case numbers.
    const int number = valueCaseCounter++;
    valueCases[number] = text;
    valueCaseCodes[number] = codeText;
    cText += platform::formatC("\r\n\tcase %d: return %s", number, text.c_str());
    cTableText += codeText;
    return number;
}

void Modul::noteOuterDefinitions() {
    for (Modul* m = this; m; m = m->next_.get()) {
        ModulDef* def = m->definition_;
        if (m->outer_ && def && m->outer_->definition_) {
            const std::string outerName = m->outer_->definition_->getName();
            if (def->outerDefName.empty()) {
                def->outerDefName = outerName;
            } else if (def->outerDefName != outerName) {
                // Counts instances, not distinct names: outer definitions A, B, B, A in walk order
                // leave A as the name and add 2. A second pass over the same tree would add them
                // again.
                ++def->outerDefCount;
            }
        }
        if (m->firstChild_) {
            m->firstChild_->noteOuterDefinitions();
        }
    }
}
