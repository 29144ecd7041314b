#pragma once

// Display definitions: how an element field or a chart shows its value. Fields and charts name a
// definition and hand it the sizing, drawing, clicks, checks and records of the value. All
// definitions of a run stand in one list: the built-in ones, made when the run is made, and after
// them the model's own, appended by the VISUALDEF reader and dropped with the model.

#include "lumeno/surface/ViewState.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Dc;
}

class CodeWriter;
class JavaExport;
class VisElem;

class VisDef {
public:
    VisDef(std::string_view name, int16_t userType, int32_t ownedByList)
        : name(name), userType(userType), ownedByList(ownedByList) {}
    virtual ~VisDef() = default;
    VisDef(const VisDef&) = delete;
    VisDef& operator=(const VisDef&) = delete;

    // Checks the definition for one object that uses it.
    virtual void check() {}
    // Marks the pictures the definition uses, so that the design compilation writes them.
    virtual void markUsed() {}
    // 1 for the definitions that show pictures of a list (written back as VISBINICON elements).
    virtual int usesImages() { return 0; }

    // Checks the names of this definition and of every one after it: an empty name (36) and a
    // name with other characters than letters, digits and "_" inside its blanks (38), under
    // each definition's origin.
    void checkAll();

    std::string name;
    // Not owned: the list owns every definition.
    VisDef* next = nullptr;
    // The type number of the surface-object kind that may use the definition: 11 element fields, 13 charts.
    int16_t userType;
    // 1 for the model's definitions, 0 for the built-in ones.
    int32_t ownedByList;
    // The context path where the model declared it; empty for the built-in ones.
    std::string origin;
};

// The base of the element-field definitions. Coordinates are the field's: origin at its position,
// scaled by its zoom, y growing upwards.
class VisElemDef : public VisDef {
public:
    VisElemDef(std::string_view name, int32_t ownedByList) : VisDef(name, 11, ownedByList) {}

    // The area the value occupies (left, top, right, bottom).
    virtual platform::Rect getRect(const ViewState& view, VisElem* field);
    virtual void drawStatic(const DrawContext& ctx, VisElem* field, int operable);
    virtual void drawValue(const DrawContext& ctx, VisElem* field, int operable);
    // Where drawValue is about to put the field's text straight onto the picture, painting nothing
    // under it (field coordinates, the context mapped to the field); none where it paints its own
    // background first.
    virtual std::optional<platform::Rect> bareValueArea(const DrawContext& ctx, VisElem& field);
    // Writes the definition's record in a design compilation and answers its block index.
    virtual int32_t emitC(CodeWriter* writer);
    virtual void emitJava(JavaExport* java, VisElem* field);
    virtual int getKind();
    // Checks the options of one field that uses the definition, once the field's element is known.
    virtual void checkElemField(VisElem* field);
    // A click at (x, y) relative to the field's position; event 1 is the button press.
    virtual void onClick(const ViewState& view, VisElem* field, int32_t x, int32_t y, int event, int32_t mask);
};

// The run's display definitions, in list order. The list is made empty; the run appends the
// built-in ones first (appendBuiltInVisDefs).
struct VisDefList {
    VisDefList();
    ~VisDefList();
    VisDefList(const VisDefList&) = delete;
    VisDefList& operator=(const VisDefList&) = delete;

    VisDef* head() const;
    // Appends the definition at the end of the list; the model's definitions (ownedByList 1)
    // are dropped with the model, the built-in ones live with the run.
    template <typename Kind> Kind* append(std::unique_ptr<Kind> definition) {
        Kind* added = definition.get();
        link(std::move(definition));
        return added;
    }
    // Drops the model's definitions; the built-in ones stay.
    void releaseModelDefinitions();

private:
    void link(std::unique_ptr<VisDef> definition);

    std::vector<std::unique_ptr<VisDef>> builtIns_;
    std::vector<std::unique_ptr<VisDef>> modelDefinitions_;
};
// The current run's.
VisDefList& visDefList();

// The first definition of the name; a name that speaks of a Windows font or of a custom font of
// the newest embedded display finds the built-in "VNTextWinFonts". Null when none has the name.
VisDef* findVisDef(std::string_view name);
