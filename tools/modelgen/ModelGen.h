#pragma once

// Large model files for measuring the import, made from a sample model: the sample's root, its
// DEBUG element and its SYSTEMDEF section stay, the DEFINE elements of the section are repeated
// under new names, and sections of module definitions, texts and settings instances are added,
// as a project of that many modules would hold them. Only what the importer reads is exact; the
// rest is realistic bulk that the parser builds and the walk passes over.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The model of `scale` times the sample's bulk (scale 1 is the sample with one module added).
// Each module has a definition name of its own, or with `namesRepeatAfter` above 0 only that
// many names are given, each to every namesRepeatAfter-th definition, as a model of many copies
// of a plant's definitions has them. Nothing when the sample has no SYSTEMDEF section in its
// root element.
std::optional<std::string> generateModel(std::string_view sample, int scale, int namesRepeatAfter = 0);

// The sample model with a surface "Refresh" of `viewWidth` x `viewHeight` added to its root: `objects`
// objects of the kinds surfaces hold (number fields, bars, lamps, lines, circles, rectangles,
// texts, pictures) in its upper part and a trend chart of the ten elements "trend0" ... "trend9"
// below them. Each number field and bar shows an element of its own, "field0", "field1" ..., so
// that one changed value redraws one object. Nothing when the sample has no root module.
inline constexpr const char* refreshSurfaceName = "Refresh";
std::optional<std::string> addRefreshSurface(std::string_view sample, int viewWidth, int viewHeight, int objects);

// The sample project of this source tree.
std::filesystem::path sampleProjectFolder();

// Makes `folder` a project of the sample project's files whose model file is the generated one of
// `scale`. Answers the model file's size, nothing when the sample has no model to grow or the
// folder cannot be written.
std::optional<std::uintmax_t> writeModelProject(const std::filesystem::path& folder, int scale,
                                                const std::filesystem::path& sample = sampleProjectFolder(),
                                                int namesRepeatAfter = 0);

// Makes `folder` a project of the sample project's files whose model file is `model`; false when
// the folder cannot be written.
bool writeProject(const std::filesystem::path& folder, const std::string& model,
                  const std::filesystem::path& sample = sampleProjectFolder());

// A model that holds every assign type with every form of assign text that the type takes (a
// text on the controller "CTR...", a CANopen entry, a text of the model, a communication number
// given by CF, none), every element kind at every size the images hold (numbers of 1, 2, 4 and 8
// bytes, signed and unsigned, forced float and double; selections, multiselections of 1, 2 and 4
// bytes; strings, times, dates), arrays, an asynchronous message of a sequence diagram, methods
// that reach every kind of value through the run-time's calls, sub-modules under module pointers
// and two further controller targets. The embedded-HMI variant (EH=1, with the analysis header
// FVS=1) has an embedded display, a controller surface on the root and a PERM task; the plain one
// has neither, and no PERM method, so its program runs INIT and PARAMUPD alone.
enum class AllFormsVariant { embeddedHmi, plain };
std::string generateAllFormsModel(AllFormsVariant variant);

// Makes `folder` a project of the sample project's files whose model file is that model; false
// when the folder cannot be written.
bool writeAllFormsProject(const std::filesystem::path& folder, AllFormsVariant variant,
                          const std::filesystem::path& sample = sampleProjectFolder());

// The shapes in which a model grows beyond what a plant of the sample's kind holds, each added to
// the sample's root "System" under the definition "GrowLeaf" (one element "Value"):
// - instances: an array "Many[n]" of GrowLeaf, n entries of one definition;
// - userCode: one GrowLeaf whose methods "Work0", "Work1" ... hold n bytes of lines that read and
//   write Value;
// - sequenceSteps: one GrowLeaf whose sequence diagram "Steps" holds n code steps;
// - treeDepth: a chain of n definitions "GrowLevel1" ... each holding the next as "d";
// - submachineChain: one GrowLeaf with n state machines "Chain0" ..., each of two states and a
//   reference to the next, so that the first takes in 2 n states;
// - submachineEntryChain: the same chain entered through entry points: Chain1 ... each have the
//   entry point "E" and the exit point "X", and each machine refers to the next as "In" and leads
//   into "In.E".
// - tableLines: one GrowLeaf whose methods "Table0", "Table1" ... hold tables of n lines in all,
//   each line a number ending in ",", at most 24,000 lines a method;
// - commentBlocks: one GrowLeaf whose methods "Note0", "Note1" ... hold n bytes of block comments
//   in all, each method at most 256 KB;
// - nestedIfs: one GrowLeaf whose statement-language method "Deep" holds IF nested n deep.
enum class GrowthShape {
    instances,
    userCode,
    sequenceSteps,
    treeDepth,
    submachineChain,
    submachineEntryChain,
    tableLines,
    commentBlocks,
    nestedIfs
};
// Nothing when the sample has no root definition "System" or no MODULDEF section.
std::optional<std::string> generateGrownShape(std::string_view sample, GrowthShape shape, long n);
// The shape's name on modelgen's command line ("instances", "user-code", "sequence-steps",
// "tree-depth", "submachine-chain", "submachine-entry-chain", "table-lines", "comment-blocks",
// "nested-ifs"); nothing for another text.
std::optional<GrowthShape> growthShapeNamed(std::string_view name);
