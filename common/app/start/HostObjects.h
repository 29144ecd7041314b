#pragma once

// The main program's host objects that the plug-in takes over at its start: the system set-up's
// finder, the maker of child windows for surfaces and the maker of element-id lists.

#include "interfaces/HostInterfaces.h"

#include <functional>

// Where the system set-up is found at the time it is asked for; null while there is none.
using SystemSetupFinder = std::function<CSystemSetup*()>;

// The system set-up is built after the plug-in has started; until the main program has one, the
// plug-in gets null.
class HostSystem : public CGetSystem {
public:
    explicit HostSystem(SystemSetupFinder setup = {}) : setup_(std::move(setup)) {}
    CSystemSetup* getSystem() override { return setup_ ? setup_() : nullptr; }

private:
    SystemSetupFinder setup_;
};

// Each call opens a child window of the main frame's client area; the title comes as 8-bit text
// and is widened byte by byte.
class HostViewCreator : public CCreateView {
public:
    using MakeChild = std::function<CCustomView*(const std::u16string& title)>;
    explicit HostViewCreator(MakeChild makeChild) : makeChild_(std::move(makeChild)) {}
    CCustomView* createView(const char* title) override;

private:
    MakeChild makeChild_;
};

// Lists over the run's element list ("struct.lst"), read when the first list is made. Any thread
// of the plug-in may call; each call touches only the list it is given.
class HostGidVec : public CGidVec {
public:
    gid_vec* create() override;
    void destroy(gid_vec* ids) override;
    std::optional<int32_t> add(gid_vec* ids, int32_t id) override;
    int32_t getLength(gid_vec* ids) override;
};
