#pragma once

// One module instance of the module tree, whose top is "Root". A module owns its elements, its
// copies of its definition's surfaces and its sub-modules; the sub-modules are chained through
// their next-sibling links, each owning the siblings after it.

#include "lumeno/elements/Element.h"
#include "lumeno/elements/Head.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCustomView;
class CWnd;
class EmbDisplay;
class ModulDef;
class PlugInSystem;
class Surface;
class VisObj;

class Modul : public Head {
public:
    // Not linked into the tree: the caller does that. Counts the module in the run and registers it
    // with its definition when one is given.
    Modul(std::string_view name, std::u16string_view desc, std::u16string_view info, Modul* outer, ModulDef* def);
    // A module without texts and definition; `outer` is the module that will hold it, null for
    // "Root".
    Modul(std::string name, Modul* outer);
    ~Modul();
    Modul(const Modul&) = delete;
    Modul& operator=(const Modul&) = delete;

    Modul* getOuter() const { return outer_; }
    Element* getFirstElement() const { return firstElement_.get(); }
    Modul* getFirstChild() const { return firstChild_.get(); }
    Modul* getNext() const { return next_.get(); }
    Surface* getFirstSurface() const { return surfaces_.get(); }
    ModulDef* getDefinition() const { return definition_; }

    // Appends at the end of the element chain and answers the element; takes the same time however
    // long the chain is.
    Element* appendElement(std::unique_ptr<Element> element);
    // Appends at the end of the sub-module list and answers the sub-module.
    Modul* appendChild(std::unique_ptr<Modul> child);
    // Appends after the last surface of the module's list.
    Surface* appendSurface(std::unique_ptr<Surface> surface);
    void setSurfaces(std::unique_ptr<Surface> first);

    // --- Instances: the module tree ----------------------------------------------------------------

    // The modules of SmType 2 or 11 (export targets) in this module's tree, this one included.
    int countSmType2And11() const;

    // --- Path and name resolution ------------------------------------------------------------------

    Element* findOwnElement(std::string_view name) const;
    // "" and "this" name this module, a leading "Root" the root; the names of sub-modules follow
    // one another joined by points.
    Modul* findModulByPath(std::string_view path);
    // Module path, point, element name; a name alone is an own element.
    Element* findElementRef(std::string_view reference);
    // With a module path: the element there; otherwise, or when that module does not exist, the
    // first element of the name in the tree order of this module, its sub-modules and the
    // following siblings.
    Element* findElementInTree(std::string_view name);

    // --- Names -------------------------------------------------------------------------------------

    // --- Tree walks --------------------------------------------------------------------------------

    // --- The module's data, as the model and the tree passes set them ------------------------------

    CWnd* tooltipWindow = nullptr;
    int32_t cStructuresMark = 1;
    // 1 when a surface of the module shows the module name ("$DM").
    int16_t usesModuleName = 0;
    // Code texts and value-case tables collected by the module C tables.
    std::string cText;
    std::string cTableText;
    std::map<int, std::string> valueCases;
    std::map<int, std::string> valueCaseCodes;
    // 1 on the extra "V_" instances of base definitions.
    uint8_t virtualBase = 0;
    // The windows of the numbered surfaces "1" to "10" of a debug-view module.
    std::array<CWnd*, 10> numberedViews{};
    std::map<std::string, CWnd*> signalViews;
    std::map<std::string, CCustomView*> views;
    VisObj* clickedObject = nullptr;
    std::array<int16_t, 4> scrollOffsets{};
    int16_t virt = 0;
    // 1 when the sub-module entry was inherited from a base definition.
    int16_t entryMark = 0;
    int16_t accessNumber = 0;
    // The module's own debug-view module.
    std::unique_ptr<Modul> debugView;
    uint8_t isDebugView = 0;
    EmbDisplay* embDisplay = nullptr;
    CCustomView* mainView = nullptr;
    // 0 a global-data module, 1 a single instance, n > 1 an instance of an array of n.
    int16_t arraySize = 1;
    int16_t elementTableNumber = -1;
    // 0 ordinary, 1 independent, 2 export target, 3 module pointer, 10, 11, 12, 13 "GloSysInfo".
    int16_t smType = 0;
    std::string ownCtrId;
    std::string ctrDir;
    std::string ctrId;
    std::string secondCtrId;
    int16_t structuresWritten = 0;
    int16_t underIndependent = 0;
    int16_t globalData = 0;
    int16_t globalIndex = 0;
    int16_t underModulPointer = 0;
    std::string dataOwnerName;
    PlugInSystem* system = nullptr;
    int16_t cloneCounter = 0;
    // 0 for the first (or only) instance, i for the instance named with the number i+1.
    int16_t instanceIndex = 0;
    int16_t valueCaseCounter = 0;
    // Where the sub-module entry stands in the model.
    std::string entryContext;
    uint8_t skipDisplays = 0;
    std::vector<std::string> ptlEntries;
    std::string ptl;

private:
    Modul* root();

    Modul* outer_;
    ModulDef* definition_ = nullptr;
    std::unique_ptr<Surface> surfaces_;
    std::unique_ptr<Element> firstElement_;
    // The end of the element chain, where the next element goes. Only appendElement changes the
    // chain, which keeps this right.
    Element* lastElement_ = nullptr;
    std::unique_ptr<Modul> firstChild_;
    std::unique_ptr<Modul> next_;
};
