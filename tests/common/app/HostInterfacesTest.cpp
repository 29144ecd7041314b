/*
 * Checks the host's objects through the base classes a plug-in sees: the system pointer, id lists
 * and view creation. The system and view objects forward to a callable given at construction and
 * answer null without one, while id lists need a project folder with a struct.lst set first.
 */
#include "common/app/start/HostObjects.h"

#include "fundel/Fundel.h"
#include "interfaces/gid_vec.h"
#include "platform/Codec.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

TEST(HostInterfaces, TheSystemIsNullUntilTheMainProgramHasOne) {
    std::unique_ptr<CGetSystem> none = std::make_unique<HostSystem>();
    EXPECT_EQ(none->getSystem(), nullptr);

    CSystemSetup* setup = nullptr;
    HostSystem later([&] { return setup; });
    EXPECT_EQ(later.getSystem(), nullptr);
    // The cast pointer is only compared, never dereferenced. The lambda captures setup by
    // reference, so the same HostSystem reports the later assignment.
    setup = reinterpret_cast<CSystemSetup*>(&later);
    EXPECT_EQ(later.getSystem(), setup);
}

TEST(HostInterfaces, IdListsAreMadeOverTheRunsElementList) {
    TempFolder project;
    std::ifstream in(std::string(FIXTURES_DIR) + "/structlst/struct.lst", std::ios::binary);
    project.write("struct.lst", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    FDsetProjectFolder(project.path());
    struct_tables tables;

    // The plug-in frees what it got through the base class.
    std::unique_ptr<CGidVec> lists = std::make_unique<HostGidVec>();
    gid_vec* ids = lists->create();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(lists->add(ids, 17), 1);
    EXPECT_EQ(lists->add(ids, 18), 2);
    EXPECT_EQ(lists->add(ids, 99999), std::nullopt);
    // A repeated id gets an entry of its own, and the refused 99999 used up no number: 17, 18, 17
    // give 1, 2, 3.
    EXPECT_EQ(lists->add(ids, 17), 3);
    EXPECT_EQ(lists->getLength(ids), 8);
    EXPECT_EQ(ids->getOffset(18), 2);
    lists->destroy(ids);
    lists->destroy(nullptr);
    EXPECT_EQ(lists->add(nullptr, 17), std::nullopt);
    EXPECT_EQ(lists->getLength(nullptr), 0);
}

TEST(HostInterfaces, AViewsTitleIsReadAsWindows1252) {
    std::u16string made;
    std::unique_ptr<CCreateView> creator = std::make_unique<HostViewCreator>([&](const std::u16string& title) {
        made = title;
        return nullptr;
    });
    EXPECT_EQ(creator->createView("Kessel \x80\xE4"), nullptr);
    EXPECT_EQ(made, u"Kessel \u20AC\u00E4");
    // A null title still reaches the callable, as an empty string: made held the earlier title
    // until this call.
    creator->createView(nullptr);
    EXPECT_EQ(made, u"");
    EXPECT_EQ(HostViewCreator({}).createView("x"), nullptr);
}

} // namespace
