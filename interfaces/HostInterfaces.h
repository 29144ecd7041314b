#pragma once

// The objects through which the plug-in library reaches the main program, beside CCreateView. The
// main program makes one of each and hands them to piInitPlugIn, which owns them from then on and
// deletes them when its run ends. Both deliverables are built from these headers, so the order of
// the virtual operations below is the order each side's calls rely on: add new operations at the
// end only. Every class has a virtual destructor, since the library deletes what the program made
// through these base classes.

#include "interfaces/CCreateView.h"
#include "interfaces/PlugInHost.h"

#include <cstdint>
#include <optional>

// The main program's data-exchange engine. The plug-in only passes it on; its operations are the
// main program's own.
class ctr_engine;
class gid_vec;

// The main program's set-up of the controller side as the plug-in sees it.
class CSystemSetup {
public:
    virtual ~CSystemSetup() = default;
    virtual ctr_engine* getEngine() = 0;
    // The read channel the main program made for the plug-in; null while it has none.
    virtual rw_channel* getReadChannel() = 0;
    // The current connection; null when none is open.
    virtual CConnection* getConnection() = 0;
    // Has no effect in the main program; the plug-in passes piSetFlag's arguments on.
    virtual void setFlag(int32_t first, int32_t second) = 0;
    // 0 no record panel, 1 receiving, 2 playback.
    virtual uint8_t getPanelMode() = 0;
};

class CGetSystem {
public:
    virtual ~CGetSystem() = default;
    // The main program's set-up; null while the main program has built none.
    virtual CSystemSetup* getSystem() = 0;
};

// Element-id lists made and freed by the main program, so that each list lives in the heap of the
// side that made it.
class CGidVec {
public:
    virtual ~CGidVec() = default;
    // A new, empty list.
    virtual gid_vec* create() = 0;
    // Frees a list made by create; null is ignored.
    virtual void destroy(gid_vec* ids) = 0;
    // Appends the element id and answers the number of ids the list holds now; none for an id
    // that the element list does not know, which is not appended.
    virtual std::optional<int32_t> add(gid_vec* ids, int32_t id) = 0;
    // The total byte length of the listed values.
    virtual int32_t getLength(gid_vec* ids) = 0;
};
