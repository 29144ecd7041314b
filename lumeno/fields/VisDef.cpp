#include "lumeno/fields/VisDef.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/charts/VisMNumDefs.h"
#include "lumeno/fields/VisNumDefs.h"

namespace {

constexpr int messageMissingName = 36;
constexpr int messageInvalidNameChars = 38;

constexpr int32_t black = 0x000000;
constexpr int32_t white = 0xFFFFFF;
constexpr int32_t yellow = 0x00FFFF;
constexpr int32_t red = 0x0000FF;
constexpr int32_t green = 0x007F00;
constexpr int32_t grey = 0x7F7F7F;

struct TextDef {
    const char* name;
    int32_t fontSize;
    int32_t textColor;
    int32_t operableBkColor;
};

// The text definitions before the pointer, in list order; all alarm in white on red.
constexpr TextDef leadingTexts[] = {
    {"VNText1", 11, black, white},    {"VNText2", 26, black, white},         {"VNText3", 11, white, black},
    {"VNText4", 26, white, black},    {"VNText5", 11, black, white},         {"VNText6", 6, black, white},
    {"VNText8", 11, black, white},    {"VNText10", 13, black, white},        {"VNText12", 15, black, white},
    {"VNText16", 19, black, white},   {"VNText32", 32, black, white},        {"VNText24", 22, black, white},
    {"VNText8x16", 19, black, white}, {"VNText8x20", 20, black, white},      {"VNText80", 26, black, white},
    {"VNText1Y", 11, black, yellow},  {"VNText7p", 11, black, yellow},       {"VNText8p", 15, black, yellow},
    {"VNText10p", 19, black, yellow}, {"VNText12p", 19, black, yellow},      {"VNText14p", 22, black, yellow},
    {"VNText16p", 24, black, yellow}, {"VNText24p", 36, black, yellow},      {"VNText36p", 48, black, yellow},
    {"VNText48p", 72, black, yellow}, {"VNTextWinFonts", 15, black, yellow},
};

std::unique_ptr<VisNumDefText> textDef(const char* name, int32_t fontSize, int32_t textColor, int32_t operableBk) {
    return std::make_unique<VisNumDefText>(name, fontSize, textColor, operableBk, white, red);
}

std::unique_ptr<VisNumDefBar> barDef(const char* name) {
    return std::make_unique<VisNumDefBar>(name, 10, green, white, red, white, black);
}

} // namespace

// --- The definitions' base operations ---------------------------------------------------------------

void VisDef::checkAll() {
    // Along the list in a loop: a model may declare many definitions.
    ErrHandler& handler = errHandler();
    for (const VisDef* definition = this; definition; definition = definition->next) {
        if (definition->name.empty()) {
            handler.sendMessage("VisDef", definition->origin, messageMissingName);
        }
        if (hasInvalidNameChar(definition->name, "")) {
            handler.sendMessage("VisDef", definition->origin, messageInvalidNameChars);
        }
    }
}

platform::Rect VisElemDef::getRect(const ViewState&, VisElem*) {
    return {};
}

void VisElemDef::drawStatic(const DrawContext&, VisElem*, int) {}

void VisElemDef::drawValue(const DrawContext&, VisElem*, int) {}

int32_t VisElemDef::emitC(CodeWriter*) {
    return 0;
}

void VisElemDef::emitJava(JavaExport*, VisElem*) {}

int VisElemDef::getKind() {
    return 0;
}

void VisElemDef::checkElemField(VisElem*) {}

void VisElemDef::onClick(const ViewState&, VisElem*, int32_t, int32_t, int, int32_t) {}

// --- The list ----------------------------------------------------------------------------------------

VisDefList::VisDefList() {
    for (const TextDef& text : leadingTexts) {
        append(textDef(text.name, text.fontSize, text.textColor, text.operableBkColor));
    }
    append(std::make_unique<VisNumDefRot>("VNRotation01"));
    append(barDef("VNBar1"));
    append(barDef("VNBar2"));
    append(textDef("VNDialog01", 11, black, white));
    append(textDef("VNList01", 11, black, white));
    append(std::make_unique<VisMNumDefSpider>("VMNSpider1", white, grey, red, black));
    append(std::make_unique<VisMNumDefHisto>("VMNHisto1", 10));
    append(std::make_unique<VisMNumDefOcx>("VMNOcxZ1", "Zeiger"));
    append(std::make_unique<VisMNumDefOcx>("VMNOcxG1", "Graph"));
    append(std::make_unique<VisBinDefRadio>("VBRadio", 6));
    append(textDef("VNComboBox01", 11, black, white));
    append(barDef("VNProgBar01"));
    append(barDef("VNSlider01"));
    append(std::make_unique<VisBinDefRadio>("VNRadioBut01", 6));
}

VisDefList::~VisDefList() {
    releaseModelDefinitions();
    // The built-in ones go in the reverse order of their making.
    while (!builtIns_.empty()) {
        builtIns_.pop_back();
    }
}

VisDef* VisDefList::head() const {
    return builtIns_.empty() ? nullptr : builtIns_.front().get();
}

void VisDefList::link(std::unique_ptr<VisDef> definition) {
    VisDef* last = !modelDefinitions_.empty() ? modelDefinitions_.back().get()
                   : !builtIns_.empty()       ? builtIns_.back().get()
                                              : nullptr;
    if (last) {
        last->next = definition.get();
    }
    (definition->ownedByList != 0 ? modelDefinitions_ : builtIns_).push_back(std::move(definition));
}

void VisDefList::releaseModelDefinitions() {
    if (!builtIns_.empty()) {
        builtIns_.back()->next = nullptr;
    }
    while (!modelDefinitions_.empty()) {
        modelDefinitions_.pop_back();
    }
}

VisDefList& visDefList() {
    return RunBinding<VisDefList>::currentPart();
}

VisDef* findVisDef(std::string_view name) {
    const std::string searched = visDefSearchName(name, customFontNames());
    for (VisDef* definition = visDefList().head(); definition; definition = definition->next) {
        if (definition->name == searched) {
            return definition;
        }
    }
    return nullptr;
}
