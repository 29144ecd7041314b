/*
 * Reaches the controllers through the connection library that the project names. The switch only
 * sets a flag in the options; the connection is made separately, from the head of struct.lst and
 * the library's name as the plug-in gives it. Run-time messages of that connection come back by
 * number to the session's sink.
 */
#include "LibrarySession.h"

#include "common/setup/PlugInDllConnectionHost.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/struct_list.h"

#include <string_view>

SwitchResult parseLibrarySwitch(int /*argc*/, char** argv, int& index, SessionOptions& options) {
    if (std::string_view(argv[index]) != "--library") {
        return SwitchResult::NotMine;
    }
    options.library = true;
    return SwitchResult::Taken;
}

const char* libraryUsage() {
    return "  --library         talk to the controllers of struct.lst's head through the connection library the\n"
           "                    project names (its port from the library's own settings), as a receiving\n"
           "                    record panel; --seconds, --fetch-params, --write, --key, --cfunc, --send-params\n"
           "                    and --read work as with --device. With --record, --save or --open the set-up\n"
           "                    takes this connection whatever the project's Desk setting CD says, and the\n"
           "                    serial one with --device; without either it chooses as the program does\n";
}

namespace {

// The session's messages go to its sink by number; the rest the plug-in answers.
class SessionLibraryAnswers final : public PlugInOwnAnswers {
public:
    // Keeps only a reference, so the sink must live as long as the connection that owns these
    // answers.
    explicit SessionLibraryAnswers(RuntimeMessageSink& messages) : messages_(messages) {}
    void raiseMessage(int32_t number, const std::string&) override { messages_.raiseMessage(number); }

private:
    RuntimeMessageSink& messages_;
};

} // namespace

std::unique_ptr<CConnection> makeLibrarySessionConnection(RuntimeMessageSink& messages) {
    struct_header head;
    // The list's constructor fills head, which the options below are made from; the list is
    // otherwise unused.
    const struct_list list("struct.lst", &head);
    return makePlugInLibraryConnection(piGetComDllName(), plugInLibraryOptions(head),
                                       std::make_unique<SessionLibraryAnswers>(messages));
}
