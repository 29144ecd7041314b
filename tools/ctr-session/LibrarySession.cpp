#include "LibrarySession.h"

#include "common/PlugInDllConnectionHost.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/struct_list.h"

#include <string_view>

namespace {

// The host first, so that it outlives the connection that asks it.
struct SessionHostHolder {
    explicit SessionHostHolder(RuntimeMessageSink& messages) : host(&messages) {}
    PlugInDllConnectionHost host;
};

class SessionLibraryConnection : private SessionHostHolder, public CDllConnection {
public:
    SessionLibraryConnection(RuntimeMessageSink& messages, const struct_header& head)
        : SessionHostHolder(messages), CDllConnection(piGetComDllName(), libraryConnectionOptions(head, host)) {}
};

} // namespace

SwitchResult parseLibrarySwitch(int /*argc*/, char** argv, int& index, SessionOptions& options) {
    if (std::string_view(argv[index]) != "--library") {
        return SwitchResult::NotMine;
    }
    options.library = true;
    return SwitchResult::Taken;
}

const char* libraryUsage() {
    return "  --library         talk to the controllers of struct.lst's head through the connection library the\n"
           "                    project names (its port from the library's settings), as a receiving record\n"
           "                    panel; --seconds, --fetch-params, --write, --key, --cfunc, --send-params and\n"
           "                    --read work as with --device\n";
}

std::unique_ptr<CConnection> makeLibrarySessionConnection(RuntimeMessageSink& messages) {
    struct_header head;
    const struct_list list("struct.lst", &head);
    return std::make_unique<SessionLibraryConnection>(messages, head);
}
