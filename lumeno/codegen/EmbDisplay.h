#pragma once

// The definition of an embedded device display: its size in pixels and characters, zoom, keys and
// colours. The system's own display has no owning module definition.

#include "lumeno/plugin/DisplayTextMetrics.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

class ModulDef;

class EmbDisplay {
public:
    void setOwner(ModulDef* owner) { owner_ = owner; }
    ModulDef* getOwner() const { return owner_; }
    // "SX", "SY", "NX", "NY", "CX", "CY", "BH", "ExpBmp", "Zoom", "FKEYS", "CURKEYS",
    // "BitsPerPixel", "TEXTLEN" as numbers, "BKCOL" and "FGCOL" as numbers (hexadecimal when they
    // hold an "x"), "FBM_PATH" and "FontAssigns" as texts; other names are ignored. Each font that
    // "FontAssigns" names is also handed to the display library as its custom face.
    void setAttribute(const std::string& name, const std::string& value);

    // The copy that a module's numbered display starts from: every setting of this definition,
    // without number, fonts and model place.
    EmbDisplay numberedCopy() const;

    // Reports, at the definition's place, a height that is no multiple of the character height
    // (message 114) and a character cell of no width or height. False when one was reported.
    bool checkSize() const;
    // Appends the display's lines of qlnum.h; the lines that divide by a character size of 0 are
    // left out (checkSize reported it).
    void writeDefines(std::string& header) const;
    // Appends the display's constants of project.tio (nothing with the embedded HMI off).
    void writeConstants(std::string& file, bool embeddedHmi) const;
    // Appends the display's part of project.io.
    static void writeIoLines(std::string& file);

    int32_t sx = 128, sy = 64, nx = 1, ny = 1, cx = 6, cy = 8, bh = 0, expBmp = 1, zoom = 2;
    int32_t fkeys = 1, curkeys = 4, bitsPerPixel = 1, textLen = 0;
    int32_t bkCol = -1, fgCol = -1;
    std::string fbmPath;
    std::string fontAssigns;
    int32_t number = -1;
    std::string context;

private:
    ModulDef* owner_ = nullptr;
};

// Puts the definition in front of the global list; one without owner becomes the system's display.
EmbDisplay& registerEmbDisplay(EmbDisplay display);

// The embedded displays of a run, newest first, and the system's own among them.
struct EmbDisplays : DisplayTextMetrics {
    // The definitions read from the model.
    std::list<EmbDisplay> list;
    const EmbDisplay* system = nullptr;
    // The display whose text length the text lookups use: the system's, until the module tables
    // make a module's own copy current while they write its data.
    const EmbDisplay* current = nullptr;
    // The numbered copies that modules got, newest first.
    std::list<EmbDisplay> displays;

    // Puts a numbered copy in front of the copies and answers it.
    EmbDisplay& addDisplay(EmbDisplay display);
    // The largest number of the copies; -1 without any.
    int32_t maxNumber() const;
    // checkSize of every definition; false when one was reported.
    bool checkAll() const;

    std::optional<int16_t> textLength() const override;
    std::optional<int16_t> charWidth() const override;
};
// The current run's.
EmbDisplays& runEmbDisplays();

// Newest first.
const std::list<EmbDisplay>& embDisplayList();
// The system's display; null while none is registered.
const EmbDisplay* globalEmbDisplay();

// The six font names that a "FontAssigns" text gives the letters A to F ("A=Arial, C=Courier"), in
// lower case; letters without an assignment get an empty name.
std::vector<std::string> fontAssignNames(std::string_view fontAssigns);
// Those of the newest definition, which the font texts of surface objects may name; six
// empty names while there is none.
std::vector<std::string> customFontNames();
