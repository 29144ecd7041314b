// The diagram library's C exports called without a run: before the plug-in's run binds the
// library, or after it ended.

#include "interfaces/DomElement.h"
#include "platform/DcTypes.h"
#include "stavio/objviewer/ObjBox.h"
#include "support/ExportGuardTable.h"

#include <string>
#include <vector>

namespace {

// A state machine without nodes: enough for the library to build a diagram if it had a run.
class Machine : public DomElement {
public:
    std::u16string_view name() const override { return u"STATEMACHINE"; }
    std::size_t childCount() const override { return 0; }
    const DomElement& child(std::size_t) const override { return *this; }
    std::optional<std::u16string_view> attribute(std::u16string_view) const override { return std::nullopt; }
    std::u16string_view cdataText() const override { return {}; }
};

const Machine machine;
int number = 0;
int activity = static_cast<int>(0x80000001u);
int size[2] = {7, 8};
platform::Size drawn{7, 8};
std::vector<std::u16string> path;
std::vector<std::u16string> users;
std::vector<CodeRef> refs;
const DomElement* hit = nullptr;
platform::Rect rect;
// Not a viewer the library made: every export must refuse it without reading it.
void* strangeViewer = &number;

const std::vector<ExportCall> stavioExports = {
    {"generateVisSM", callAs<int, int*, const DomElement*, int>(&number, &machine, 0), -1},
    {"generateVisSM", callAs<int, int*, const DomElement*, int>(&activity, &machine, 0), -1},
    {"layoutVisSM", callAs<int, int>(1), -1},
    {"drawVisSM", callAs<void, int, void*, int*, int>(1, nullptr, size, 0)},
    {"setActVisNode", callAs<void, int, const DomElement*, int>(1, &machine, 1)},
    {"setActVisNode2", callAs<void, int, const DomElement*>(1, &machine)},
    {"SMCleanup", callAs<void>()},
    {"transHitTest2", callAs<void*, int, int, int>(1, 0, 0)},
    {"drawArrow", callAs<void, void*, int, int, int, int>(nullptr, 0, 0, 10, 10)},
    {"getStateRect", callAs<platform::Rect>()},
    {"stateHitTest", callAs<int>(), -1},
    {"SetZoomFactor", callAs<void>()},
    {"Get_dXY0", callAs<void>()},
    {"createObjViewer", callAs<void*, const DomElement*, std::vector<const DomElement*>>(&machine, {&machine})},
    {"destroyObjViewer", callAs<void, void*>(strangeViewer)},
    {"isObjViewerNode", callAs<int, void*, const DomElement*>(strangeViewer, &machine)},
    {"getObjDepth", callAs<int, void*>(strangeViewer)},
    {"drawObjects",
     callAs<int, void*, void*, int, int, int, platform::Size*, int>(strangeViewer, nullptr, 0, 0, 3, &drawn, 1)},
    {"drawClass",
     callAs<int, void*, void*, int, int, int, platform::Size*, int>(strangeViewer, nullptr, 0, 0, 3, &drawn, 1)},
    {"objectHitTest", callAs<int, void*, int, int, std::vector<std::u16string>*, const DomElement**, platform::Rect*,
                             int, std::vector<std::u16string>*, std::vector<CodeRef>*>(strangeViewer, 0, 0, &path, &hit,
                                                                                       &rect, 0, &users, &refs)},
    {"objectHitTestOnly",
     callAs<int, void*, int, int, const DomElement**, platform::Rect*>(strangeViewer, 0, 0, &hit, &rect)},
};

} // namespace

TEST(StavioExports, WithoutARunEveryCExportDoesNothingAndAnswersAsForAnUnknownHandle) {
    expectEveryExportQuietWithoutRun(std::string(TEST_BIN_DIR) + "/libstavio.so", stavioExports, {});
    // A refused build leaves the caller's number as it was; nothing was written for a drawing.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(activity, static_cast<int>(0x80000001u));
    EXPECT_EQ(size[0] * 10 + size[1], 78);
    EXPECT_EQ(drawn.cx * 10 + drawn.cy, 78);
}
