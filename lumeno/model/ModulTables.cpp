// The module C tables of an export target: the element pointer tables of the modules whose
// instance the controller picks at run time, and per module instance its structure type, its
// descriptor and what hangs on them.

#include "lumeno/model/ModulTables.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/CommentText.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/ElementRecords.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// Names go in by value, so the caller's text is unchanged.
std::string upper(std::string text) {
    // The lambda takes an unsigned char because std::toupper is undefined for negative values,
    // which a plain char above 127 can become.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A module that gets a link and a member: it has code of its own on the controller.
bool hasDescriptor(const Modul& module) {
    // writeModulStructs asks this before it writes an initialiser row for a child, for inherited
    // and own entries alike. Where the row would carry an address, linkable is asked as well.
    return module.smType != 13 && module.virt == 0 && module.smType != 3 && module.getDefinition() != nullptr;
}

// Without the embedded HMI's links the modules inside independent modules have no descriptor head
// that others could point at.
bool linkable(Modul& module) {
    return systemSettings().embHmiRequired == 1 || !module.isInIndependent();
}

// The first module of the sibling chain from `first` that a descriptor links to as next or as
// sub-module.
Modul* firstLinkable(Modul* first) {
    // An empty chain gives nullptr, which the callers turn into a NULL link. Unlike hasDescriptor
    // this lets a module of smType 13 through, so the code for the next link tests the result for
    // that kind itself.
    for (Modul* m = first; m; m = m->getNext()) {
        if (m->virt == 0 && m->smType != 3 && m->getDefinition() && linkable(*m)) {
            return m;
        }
    }
    return nullptr;
}

// Whether an instance of `def` other than `instance`, not yet written, will keep its descriptor.
bool hasLaterDescriptor(const ModulDef& def, const Modul* instance) {
    const bool eh = systemSettings().embHmiRequired == 1;
    for (const Modul* other : def.getRegisteredInstances()) {
        // The conditions on pointer and independent modules are the negation of "hidden" in
        // writeModulStructs, so the two must change together. structuresWritten is set there
        // before this is called, and an instance that has been deferred still counts as not yet
        // written.
        if (other != instance && other->structuresWritten == 0 && other->virt == 0 && !other->isUnderModulPointer() &&
            (eh || !other->isInIndependent())) {
            return true;
        }
    }
    return false;
}

// Element kinds of direct I/O have no row in a pointer table.
bool isDirectIo(int16_t assignType) {
    return (assignType >= 6 && assignType <= 10) || assignType == 21;
}

// The row names the element's record where the module's constants will write one; the tables
// are written before them. Elsewhere the row stays, NULL, so that the numbers of the rows behind it
// hold.
void writeElementTableRow(CodeWriter& writer, Modul& module, Element& element, bool write) {
    // Both early returns come before nextElementIndex, so an element without a row uses up no
    // number. With an accessible element, a direct I/O element and an inaccessible one in the
    // chain, the first and third take numbers, the third with NULL as its address.
    if (isDirectIo(element.getAssignType()) || !write) {
        return;
    }
    const ElementDef* definition = element.getDefinition();
    if (definition && definition->notInBaseCount != 0) {
        return;
    }
    const int32_t number = writer.nextElementIndex();
    // The element keeps its row number, so the stored number and the position in the table agree
    // only as long as the row below is written for each number drawn.
    element.setPointerTableNumber(static_cast<int16_t>(number));
    const bool recorded = element.needsConstant(false) != 0 && kindHasRecord(element.getAssignType()) &&
                          module.isElemAccessible(element.getDisplayName(), 0);
    const std::string address = recorded ? element.getCAddress(&writer) : "NULL";
    writer.addElementPointerTable("\t(CElement*)" + address + "," + platform::formatC("//%3d", number) + "\r\n");
}

// The element's rows in the embedded databases: under every access number whose pointer stands
// for the module's definition, else under the module's own.
void addToGroupTables(Modul& module, Element& element, CodeWriter& writer) {
    const ModulDef* def = module.getDefinition();
    // A module without a definition is treated like one with an empty mask. A mask with the sign
    // bit set is negative and also falls back to the module's own access number, which is why the
    // loop below needs to look at 15 bits only.
    const int16_t mask = def ? def->getAccessMask() : 0;
    if (mask <= 0) {
        element.addToGroupTable(writer, module.getAccessNr());
        return;
    }
    constexpr int accessBits = 15;
    for (int bit = 0; bit < accessBits; ++bit) {
        // Bit n stands for access number n + 1: a mask of 5 has bits 0 and 2 set and puts the
        // element under access numbers 1 and 3.
        if ((mask & (1 << bit)) != 0) {
            element.addToGroupTable(writer, static_cast<int16_t>(bit + 1));
        }
    }
}

void appendShort(std::string& bytes, uint16_t value) {
    // The low byte goes first whatever the machine: 0x1234 becomes 34 12. A different order for
    // the target has to be in the value already, which is what toTargetUShort and toTargetULong
    // are called for in dmodulRecord.
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

void appendLong(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The binary description of a module: its two text indices, 16 or 32 bits wide, in the target's
// byte order or, for the documentation, the PC's.
std::string dmodulRecord(uint32_t nameIndex, uint32_t descIndex, bool longForm, bool targetOrder) {
    std::string bytes;
    // The name index comes first, then the description index, which gives 4 bytes in the short
    // form and 8 in the long one. The short form has room for indices up to 65535.
    for (const uint32_t index : {nameIndex, descIndex}) {
        if (longForm) {
            appendLong(bytes, targetOrder ? toTargetULong(index) : index);
        } else {
            const auto value = static_cast<uint16_t>(index);
            appendShort(bytes, targetOrder ? toTargetUShort(value) : value);
        }
    }
    return bytes;
}

// The number after the first "s" or "S" of the second controller id; none when it has no "s".
bool nodeNumberOfSecondId(const std::string& secondId, long& number) {
    // When there is no "s" the number is left untouched, so the caller must go by the return
    // value. "S12" gives 12; an "s" with no digits behind it gives 0 and still counts as found.
    const std::size_t at = secondId.find_first_of("sS");
    if (at == std::string::npos) {
        return false;
    }
    number = std::strtol(secondId.c_str() + at + 1, nullptr, 10);
    return true;
}

// The NodeID of the descriptor: with an "s<n>" second controller id the node n in the high byte.
std::string nodeIdText(const Modul& module) {
    // An empty controller id wins over the other cases, even for a module with global data.
    if (module.ctrId.empty()) {
        return "0";
    }
    long node = 0;
    if (!nodeNumberOfSecondId(module.secondCtrId, node)) {
        return module.globalData != 0 ? "0xff" : module.ctrId;
    }
    // Base 0 lets strtol read the id as decimal, as hexadecimal after "0x" or as octal after a
    // leading 0. Controller id "5" with second id "s2" gives (2 << 8) + 5, written as 0x205; with
    // global data the low byte is ff and the result 0x2ff.
    const long low = module.globalData != 0 ? 0xff : std::strtol(module.ctrId.c_str(), nullptr, 0);
    return platform::formatC("0x%lx", static_cast<unsigned long>((node << 8) + low));
}

} // namespace

// --- Element tables -------------------------------------------------------------------------------

void Modul::writeElementTables(ModulTablePass& pass) {
    CodeWriter& writer = pass.writer;
    const SystemSettings& settings = systemSettings();
    if (definition_) {
        if (FunctionList* groups = definition_->getFirstFunctionList()) {
            groups->addBaseDefinitionCode(*this);
        }
    }
    // The children write their complete tables first. They share the writer, so the current
    // module, the module path and the element index are set only after this loop; set earlier,
    // they would be left at the values of the last child.
    for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
        child->writeElementTables(pass);
    }
    writer.setCurrentModul(this, virtualBase != 0, isInIndependent());
    const std::string cName = getCName();
    writer.setModulPath(cName);

    // Array instances and modules of smType 3 get no table of their own. Their elements still run
    // through the loop below, where writeElementTableRow returns at once and the group tables are
    // served separately.
    const bool table = arraySize == 0 && smType != 3;
    DataSegmenter* data = writer.dataSegmenter(true);
    if (table) {
        int32_t count = 0;
        for (const Element* e = firstElement_.get(); e; e = e->getNext()) {
            ++count;
        }
        writer.resetElementIndex();
        if (data && settings.rssOption != 0) {
            // The count takes in the whole element chain, also elements that get no row. Ten
            // elements, two of them direct I/O, still give 40 here.
            writer.addElementPointerTable(data->segmentText(DataSegmenter::begin, count * 4));
        }
        writer.addElementPointerTable("\r\nQL_MROM CElement * QL_MROM Elemente_" + getDisplayName() + "[] = {\r\n");
        writer.addElementTableListEntry("\t&Elemente_" + getDisplayName() + "[0],\r\n");
    }
    // The copies behind a module pointer are reached through the pointer, not the databases.
    const bool databases = smType != 3 && !isUnderModulPointer();
    for (Element* e = firstElement_.get(); e; e = e->getNext()) {
        writeElementTableRow(writer, *this, *e, table);
        if (databases) {
            addToGroupTables(*this, *e, writer);
        }
    }
    if (table) {
        writer.addElementPointerTable("};\r\n");
        if (data && settings.rssOption != 0) {
            writer.addElementPointerTable(data->segmentText(DataSegmenter::end, 0));
        }
    }
    // The number is written as a define for the generated C and kept in the module for
    // getElemTableNr. A module that fails this test keeps the number it had.
    if (hasGlobalData() && !isUnderModulPointer() && !isUnderIndependent()) {
        const int16_t number = writer.addUndeterminedModule(cName);
        writer.addElementPtrTable("#define\tUNBESTIMMT_" + cName + "\t" + std::to_string(number) + "\r\n");
        elementTableNumber = number;
    }
    // The tables visit every module of the target, each checking its own surfaces.
    checkOwnDisplayElements();
}

int16_t Modul::getElemTableNr() const {
    // A negative number means that none was assigned, and 0 is a valid one. A module without its
    // own number borrows that of the first registered instance of its definition that has one; 255
    // is the answer when there is none. The numbers are assigned in writeElementTables, so ask
    // after that pass.
    if (elementTableNumber >= 0) {
        return elementTableNumber;
    }
    if (definition_) {
        for (const Modul* instance : definition_->getRegisteredInstances()) {
            if (instance->elementTableNumber >= 0) {
                return instance->elementTableNumber;
            }
        }
    }
    return 255;
}

std::string Modul::getSubModulDecl(std::string_view name) {
    // An empty name asks for the default member name, "p" followed by the short C name.
    const std::string member = name.empty() ? "p" + getShortCName() : std::string(name);
    return "\r\n\t\tQL_CONST struct S_Modul" + (definition_ ? definition_->getName() : std::string()) + "\t QL_MROM *" +
           member + ";\r\n";
}

// --- Structures and descriptors -------------------------------------------------------------------

void Modul::writeModulStructs(ModulTablePass& pass, int16_t mode) {
    CodeWriter& writer = pass.writer;
    const SystemSettings& settings = systemSettings();
    const bool eh = settings.embHmiRequired == 1;

    // Entry conditions.
    writer.setModulPath("");
    // The change to 12 lets the module pass this test when it is emitted later from the deferred
    // list. It returns before structuresWritten is set, so until then it still counts as an
    // instance to come. Type 12 also matters further down, for the surface reference and for the
    // name text.
    if (pass.simulationPhase && smType == 10) {
        smType = 12;
        pass.deferred.push_back(this);
        return;
    }
    if (smType == 13 && pass.exportStart && pass.exportStart == getRoot()) {
        return;
    }
    if (smType == 2) {
        smType = 11;
    }
    ModulDef* def = definition_;
    // The code below uses def without further checks. Returning here also leaves out the children,
    // as they are written from this function.
    if (!def || virt != 0) {
        return;
    }
    structuresWritten = 1;
    def->markInstanceGenerated(this);
    const std::string defName = def->getName();
    // An instance whose descriptor is dropped declares no element members. When a later instance
    // of the definition keeps its descriptor, that one writes the definition's structure: its
    // initialisers would otherwise run past the members of a structure written without them.
    const bool hidden = isUnderModulPointer() || (isInIndependent() && !eh);
    // With a hidden instance A written before a visible instance B, A gets false and
    // generatedMarkB stays 0; B gets true, writes the structure and sets the mark. A third
    // instance then gets false and discards its member declarations. If A is the sole instance, it
    // writes the structure itself.
    const bool writesDefinition = def->generatedMarkB == 0 && !(hidden && hasLaterDescriptor(*def, this));

    // Preparation.
    const bool globalMode = (arraySize == 0 && smType != 3) || isIndependent();
    // What is opened here is closed under the same flag near the end, by endGlobalStruct or
    // discardGlobalStruct. A module without elements starts its offsets at 0.
    if (globalMode) {
        writer.setGlobalStructName(getDisplayName());
        writer.setGlobalStructMode(true);
        writer.beginGlobalStruct();
        writer.startGlobalStructOffsets(firstElement_ ? firstElement_->sumDataSize(0) : 0);
    }
    // Children are written before their parent, and the recursion must be over before the level
    // loop: a child uses the same pass and leaves its own level and definition in it. Where the
    // children are skipped, the sub-module rows and the sub-module link below are NULL for the
    // same reason.
    if (smType != 3 && mode != 3) {
        writer.lastElementRecord = "NULL";
        for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
            child->writeModulStructs(pass, mode);
        }
    }
    writeBaseInstances(*this, pass);
    // The texts of this module's own data are looked up for its display; it stays current after.
    if (embDisplay) {
        runEmbDisplays().current = embDisplay;
    }
    writer.setCurrentModul(this, virtualBase != 0, isInIndependent());
    const std::string cName = getCName();
    writer.setModulPath(cName);

    // The first instance of an array writes the access function for the whole array. It walks the
    // sibling chain from itself, so the instances must follow each other there in index order.
    // With arraySize 3 the cases are 0, 1 and 2; another index reaches the default, which returns
    // 0.
    if (smType == 0 && arraySize > 1 && instanceIndex == 0) {
        std::string function = "\r\nCModul QL_MROM* getModul" + cName + "(short ind)\r\n{\r\n\tswitch(ind)\r\n\t{\r\n";
        int i = 0;
        for (Modul* m = this; m && i < arraySize; m = m->next_.get(), ++i) {
            function +=
                platform::formatC("\tcase %d: return \t(struct S_Modul QL_MROM *)&%s;\r\n", i, m->getCName().c_str());
        }
        function += "\tdefault:\r\n\t\t#ifdef QL_ERROR_CHECK\r\n\t\t\tQlSystemErrorA(NULLPTR_MODTAB, ind);\r\n"
                    "\t\t#endif\r\n\t\treturn 0;\r\n\t}\r\n}\r\n";
        writer.addEldefCode(function);
        writer.addElementPtrTable("\r\nCModul QL_MROM* getModul" + cName + "(short ind);\r\n");
    }
    if (writesDefinition) {
        writer.addElementPtrTable("\r\n// Module " + defName + "\r\n");
    }
    // This define is made per instance, while the MODUL_ define below is written with the
    // definition's structure.
    writer.addElementPtrTable("\r\n#define\tMINST_" + upper(cName) + "\t1\r\n");
    // Reset once more, because the children written above have used the same field.
    writer.lastElementRecord = "NULL";

    // The base levels, then the definition's own members, each level's texts in one pass.
    std::string links;
    // The counter lives in the pass because the member emitters read the level from there. A
    // derivation depth of 2 runs levels 2, 1 and 0, the deepest base first; a definition without a
    // base runs once, at level 0.
    for (pass.level = def->derivationDepth; pass.level >= 0; --pass.level) {
        if (writesDefinition) {
            pass.currentDef = def;
            if (pass.level == 0) {
                writer.addElementPtrTable("\r\n#define\tMODUL_" + upper(defName) + "\t1\r\n");
                writer.addElementPtrTable("\r\nstruct S_Modul" + defName + "\r\n\t{\r\n");
            }
            writeSubModulTable(firstChild_.get(), pass, 1);
        }
        if (def->generatedMarkB == 0 || !def->allFunctionsMarked()) {
            writer.writeModuleCode("\r\n\r\n\r\n");
            writer.writeLabelLine(defName);
            writer.writeModuleCode("// code of module \"" + commentLineText(def->getInfoText()) + "\"\r\n");
        }
        if (writesDefinition) {
            for (FunctionList* group = def->getFirstFunctionList(); group; group = group->getNext()) {
                // codeWritten stops a group's code from being written a second time, and the level
                // test places it in the round of the level it belongs to.
                if (group->derivationLevel == pass.level && !group->codeTaken && !group->codeWritten) {
                    writer.writeModuleCode(group->getCode());
                    writer.writeModuleCode("\r\n");
                    group->codeWritten = true;
                }
            }
        }
        bool inheritedEntries = false;
        for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
            inheritedEntries = inheritedEntries || child->entryMark != 0;
        }
        if (inheritedEntries) {
            writer.addElementDefCode("\t\t\r\n");
            writer.addElementDefCode("\t\t// Submodules\r\n");
        }
        const SubModulDef* entries = def->getFirstSubModul();
        const auto entryOf = entries ? entries->firstByName() : std::unordered_map<std::string, const SubModulDef*>();
        for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
            // A child is matched by name with the definition's sub-module entries, and its row
            // goes out in the round of the entry's level. Children with entry mark 0 are left for
            // the loop after the levels, so inherited rows stand before the module's own.
            const auto found = entryOf.find(child->getName());
            const SubModulDef* entry = found == entryOf.end() ? nullptr : found->second;
            if (!entry || entry->derivationDepth != pass.level || child->entryMark != 1 || !hasDescriptor(*child)) {
                continue;
            }
            if (smType == 3 || mode == 3) {
                writer.addElementDefCode(subModulRow(*child, "NULL"));
            } else if (linkable(*child)) {
                writer.addElementDefCode(subModulRow(*child, "&" + child->getCName()));
            }
        }
        writeFunctionTable(*this, pass, 1);

        // The three link lines. The text grows as long as the names need: a cut would leave C that
        // does not compile.
        links.clear();
        // The module the export starts from ends the chain: its siblings are not in the target.
        if (!next_ || this == pass.exportStart) {
            links += "\t\t\tNULL,// next\r\n";
        } else if (smType == 13) {
            const std::string start = pass.exportStart ? pass.exportStart->getCName() : std::string("NULL");
            writer.setModulPath(start);
            links += "\t\t\t(struct S_Modul QL_MROM *)&" + start + ",// next\r\n";
        } else if (Modul* sibling = firstLinkable(next_.get()); sibling && sibling->smType != 13) {
            const std::string name = sibling->getCName();
            writer.setModulPath(name);
            links += "\t\t\t(struct S_Modul QL_MROM*)&" + name + ",// next\r\n";
        } else {
            links += "\t\t\tNULL,// next\r\n";
        }
        // A base instance's sub-modules are never written: a link to them would name nothing.
        Modul* sub = smType == 3 || mode == 3 ? nullptr : firstLinkable(firstChild_.get());
        if (sub) {
            const std::string name = sub->getCName();
            writer.setModulPath(name);
            links += "\t\t\t(struct S_Modul QL_MROM *)&" + name + ",// Submodule\r\n";
        } else {
            links += "\t\t\tNULL,// Submodule\r\n";
        }
        if (outer_ && this != pass.exportStart) {
            const std::string name = outer_->getCName();
            writer.setModulPath(name);
            links += "\t\t\t(struct S_Modul QL_MROM *)&" + name + ",// Topmodule\r\n";
        } else {
            links += "\t\t\tNULL,// Topmodule\r\n";
        }
        // The link lines above set the path to each linked module in turn; the text that follows
        // belongs to this module again.
        writer.setModulPath(cName);

        writer.addEldefCode("// " + getNumberedText(10) + " " + cName + "\r\n");
        writer.addParamStructLine("/* Parameter of module " + cName + " */\r\n");
        writer.addMeasuredDataLine("// " + getNumberedText(12) + " " + cName + "\r\n");
        writer.clearElInitTab();
        writer.addElInitTab("\r\nvoid* elInitTab" + cName + "[] = {\r\n\t");
        // The opening line belongs to the first round, so that it stands once and ahead of the
        // rows. A hidden module has no opening line, and the switch below turns off definitions
        // for what follows.
        if (!hidden && pass.level == def->derivationDepth) {
            writer.addModulDefCode("\r\n\r\n\r\n\tQL_CONST CModul" + defName + " QL_MROM " + cName + " =\r\n\t{\r\n");
        }
        if (hidden) {
            writer.setEmitDefinitions(false);
        }
        if (globalMode) {
            writer.setGlobalStructHeadPart(true);
        }
        elemIdxState().registry.selectModul(ctrId);
        writeElementPtrDecls(pass, *this, 1);
    }
    // The loop leaves the level at -1, but the own members are emitted at level 0.
    pass.level = 0;

    // Own members.
    writer.statistics().countElement();
    if (writesDefinition) {
        writeSubModulTable(firstChild_.get(), pass, 0);
    }
    for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
        if (child->entryMark != 0 || !hasDescriptor(*child)) {
            continue;
        }
        if (smType == 3 || mode == 3) {
            writer.addElementDefCode(subModulRow(*child, "NULL"));
        } else if (linkable(*child)) {
            writer.addElementDefCode(subModulRow(*child, "&" + child->getCName()));
        }
    }
    writeFunctionTable(*this, pass, 0);
    writeElementPtrDecls(pass, *this, 0);
    if (globalMode) {
        writer.setGlobalStructHeadPart(false);
    }
    // The closing NULL also gives the table of a module without elements one entry, as standard C
    // does not allow an empty initialiser list here.
    writer.addElInitTab("NULL};\r\n");
    writer.addEldefCode("\r\n");

    // The descriptor.
    writer.addModulDefCode("\t\t{\r\n");
    // The links are rebuilt in each round, so this is the text of level 0. C fills the descriptor
    // by position: a value that does not apply is written as a NULL line, since leaving the line
    // out would shift the values behind it.
    writer.addModulDefCode(links);
    const bool underPointer = isUnderModulPointer() != 0;
    if (firstElement_ && (eh || settings.eaOption == 1) && !underPointer) {
        writer.addModulDefCode("\t\t\t(CElement QL_MROM *)" + writer.lastElementRecord + ",// element\r\n");
    } else {
        writer.addModulDefCode("\t\t\tNULL,// element\r\n");
    }
    writer.lastElementRecord = "NULL";
    writer.resetVisObjNumber();
    writer.addVisCode("// " + getNumberedText(13) + " " + getDisplayName() + "\r\n");

    if (!underPointer && mode != 3) {
        cText = "\r\n\r\n#ifndef NO_EMB_HMI\r\n\r\n// " + getNumberedText(14) + cName + "\r\nlong QL_MROM CModul" +
                cName + "elemtab(short ind)\r\n{\r\n\t";
        cTableText =
            "\r\n\r\n#ifdef USE_INSTANCE_ARRAY\r\n\r\nQL_CONST short QL_MROM elAccessTab" + cName + "[] = {\r\n";
        writer.addHmiCode("extern QL_CONST short QL_MROM elAccessTab" + cName + "[];\r\n");
        CodeWriterSink sink(writer);
        std::string surfaceRef;
        // The first instance to come here stores the reference in the definition, and later ones
        // reuse it and emit just their tables. Without surfaces the stored text is "NULL", which
        // is not empty and so counts as settled too. Type 12 and esmOption force a fresh reference
        // each time.
        if (def->surfaceRef.empty() || smType == 12 || settings.esmOption != 0) {
            surfaceRef = "NULL";
            if (surfaces_) {
                surfaces_->emitC(sink, surfaceRef);
            }
            def->surfaceRef = surfaceRef;
        } else {
            std::string tables = "NULL";
            if (surfaces_) {
                surfaces_->emitCTables(sink, tables);
            }
            surfaceRef = def->surfaceRef;
        }
        writer.setModulPath(cName);
        cText += "\r\n";
        // The text itself records whether a switch was opened while the surfaces were emitted. If
        // so, it gets its default case and closing brace here; if not, the function is not written
        // at all, and the elementtab line below names NULL by the same search.
        if (cText.find("switch(ind)") != std::string::npos) {
            cText += "\tdefault:\r\n\t\t#ifdef QL_ERROR_CHECK\r\n\t\t\tQlSystemErrorA(NULLPTR_ELEMTAB, ind);\r\n"
                     "\t\t#endif\r\n\t\treturn 0;\r\n\t};\r\n";
        }
        cText += "}\r\n";
        if (cText.find("switch") != std::string::npos) {
            writer.addModuleData(cText);
            writer.addModuleData("#endif\r\n\r\n");
        }
        // The 0 at the end keeps the array from being empty when no surface has added a row.
        cTableText += "\t\t0,\r\n};\r\n";
        writer.addModuleData(cTableText);
        writer.addModuleData("#endif\r\n\r\n");
        writer.addModulDefCode(eh ? "\t\t\t(CSurface QL_MROM *)" + surfaceRef + ",// surface\r\n"
                                  : std::string("\t\t\tNULL,// surface\r\n"));
    } else {
        writer.addModulDefCode("\t\t\tNULL,// surface\r\n");
    }
    if (eh && !underPointer && cText.find("switch") != std::string::npos) {
        writer.addModulDefCode("\t\t\t&CModul" + cName + "elemtab,// elementtab\r\n");
    } else {
        writer.addModulDefCode("\t\t\t(long (*)(short))NULL,// elementtab\r\n");
    }

    const bool longForm = settings.ulong4Offsets != 0;
    // Index 0 is entered when the name or description is not stored on the controller. The
    // documentation gets both texts in any case, from its own text store, so its indices differ
    // and a second record is built for it.
    const uint32_t nameIndex = getDisplayName() == "Root" || smType == 12 ? writer.addCtrText(getDisplayName()) : 0;
    const uint32_t descIndex = usesModuleName == 1 ? writer.addCtrTextW(getDesc()) : 0;
    const int32_t block = writer.writeCtrBinData(dmodulRecord(nameIndex, descIndex, longForm, true));
    const uint32_t docName = writer.addDocText(cutToNameLength(getDisplayName()));
    const uint32_t docDesc = writer.addDocTextW(getDesc());
    writer.writeDocBinData(dmodulRecord(docName, docDesc, longForm, false));
    writer.addModulDefCode(eh ? platform::formatC("\t\t\tKSML_BIN_DATA(DModul, %d),// Def in binary memory\r\n", block)
                              : std::string("\t\t\t(DModul QL_MBIN *)NULL,// def\r\n"));
    writer.addModulDefCode("\t\t\t" + nodeIdText(*this) + ",// NodeID\r\n");
    writer.addModulDefCode("\t\t\t#ifdef USE_INSTANCE_ARRAY\r\n");
    writer.addModulDefCode(smType == 3 ? "\t\t\tPnt_" + cName + ",// PointerArray\r\n"
                                       : std::string("\t\t\tNULL,// PointerArray\r\n"));
    // A base instance writes no access table: its descriptor must not name one.
    writer.addModulDefCode(eh && !underPointer && mode != 3 ? "\t\t\telAccessTab" + cName + ",// accesstab\r\n"
                                                            : std::string("\t\t\tNULL,// accesstab\r\n"));
    writer.addModulDefCode("\t\t\t#endif // USE_INSTANCE_ARRAY\r\n");
    writer.addModulDefCode("\t\t},\r\n");
    // The member initialisers follow the closed block for the CModul part, inside the braces of
    // the whole instance.
    writer.flushElementDefCode();
    writer.flushElementDefCode2();
    writer.addModulDefCode("\r\n\t};\r\n");
    writer.clearModulAuxCode();
    writer.addVisCode("\r\n");

    // The structure type, with the first instance.
    if (writesDefinition) {
        // _pMod is declared ahead of the collected members because the initialiser writes its
        // braced block before the member rows. The two orders have to change together.
        writer.addElementPtrTable("\t\tCModul _pMod;\r\n");
        writer.flushElementDefs();
        writer.addElementPtrTable("\t};\r\n");
        const int32_t instances = def->getRegisteredInstanceCount();
        const std::array<int16_t, 5>& counts = def->codeCounters;
        errHandler().send(ErrHandler::Severity::Log, platform::formatC("module %s (%d instances):\r\n", defName.c_str(),
                                                                       static_cast<int>(instances)));
        errHandler().send(ErrHandler::Severity::Log, platform::formatC("#SM: %d, #Signal: %d, #CFunc: %d\r\n\r\n",
                                                                       counts[1], counts[0], counts[2]));
        ModulStatistics& statistics = writer.statistics();
        // The counters are multiplied by the number of registered instances, since this block runs
        // with the definition's structure and not per instance: 3 instances with a counter of 4
        // add 12.
        statistics.addSignalebenen(static_cast<int16_t>(instances * counts[0]));
        statistics.addCFuncs(static_cast<int16_t>(instances * counts[2]));
        statistics.addStateMachines(static_cast<int16_t>(instances * counts[1]));
        statistics.addActivities(static_cast<int16_t>(instances * counts[4]));
        statistics.addSeqDiagrams(static_cast<int16_t>(instances * counts[3]));
        writer.addElementPtrTable("\r\ntypedef struct S_Modul" + defName + " CModul" + defName + ";\r\n");
    } else {
        // A further instance declares its members again; the structure has them already.
        writer.discardElementDefs();
    }

    // Closing.
    if (arraySize == 0 || isIndependent()) {
        writer.setGlobalStructMode(false);
    }
    if (smType == 3 || isIndependent()) {
        writer.setEmitDefinitions(true);
    }
    if (smType == 3) {
        const std::string maxLen = "MAXLEN_" + cName;
        addOrReplaceDefine(maxLen, std::to_string(arraySize));
        writer.addInstanceArrayRows(cName);
        writer.addModulDefCode("\r\nPnt_Array Pnt_" + cName + "[" + maxLen + "];\r\n\r\n");
        writer.addElementPtrTable("\r\nextern Pnt_Array Pnt_" + cName + "[" + maxLen + "];\r\n\r\n");
        writer.addElementPtrTable("\r\nextern short Index_" + cName + ";\r\n");
        writer.addModulDefCode("\r\n\r\nshort Index_" + cName + " = 0;\r\n");
        // This define switches on the parts of the generated C that stand under
        // USE_INSTANCE_ARRAY, among them the access tables and the PointerArray line, which names
        // the Pnt_ array declared just above.
        addOrReplaceDefine("USE_INSTANCE_ARRAY", "1");
    }
    if (globalMode) {
        // functionMark is separate from generatedMarkB: a hidden instance can write the global
        // structure although it leaves the definition's structure to a later instance.
        if (def->functionMark == 0) {
            writer.endGlobalStruct(defName);
            def->functionMark = 1;
        } else {
            writer.discardGlobalStruct();
        }
    }
    CodeWriter::ModulInstance instance;
    instance.underModulPointer = underPointer;
    instance.modulPointer = smType == 3;
    instance.independent = isIndependent() != 0;
    instance.inIndependent = isInIndependent();
    instance.instanceIndex = instanceIndex;
    instance.cName = cName;
    instance.ctrId = ctrId;
    // The rows are passed by address and stay with the module.
    instance.sdoRows = &sdoRows;
    writer.writeModulInstances(instance, defName, dataOwnerName, arraySize);
    // The mark is set this late because the level loop still reads it to decide on the label and
    // heading of the module's code.
    if (writesDefinition) {
        def->generatedMarkB = 1;
    }
    if (ModuleSplitter* splitter = writer.moduleSplitter()) {
        splitter->closeModul();
    }
}
