// The --calls handlers of the start and stop exports, the simulation library's and the stimulation
// sequences'.

#include "Calls.h"

#include "CallHost.h"
#include "interfaces/PlugInHost.h"
#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"
#include "lumeno/plugin/HostAccess.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <array>
#include <iostream>
#include <string>

namespace {

CallAnswer none() {
    return {};
}

// Every numeric result passes through %g with its six significant digits: 100000 stays as it is,
// but 1234567 is shown as 1.23457e+06.
CallAnswer number(double value) {
    return {platform::formatC("%g", value), {}};
}

// Narrows without a range check: 32768 becomes -32768.
int16_t shortWord(const CallWords& words, std::size_t index) {
    return static_cast<int16_t>(intWord(words, index));
}

// The images of the host's connection, as its simulation connection hands them over.
char* image(int area) {
    // Asks for the connection on each call and keeps no pointer, so a handler sees the connection
    // of that moment. Without one the export is handed a null pointer.
    CConnection* connection = getHostConnection();
    return connection ? reinterpret_cast<char*>(connection->memoryImage(area)) : nullptr;
}

using Action = void (*)();

// An export without words or result.
CallHandler plain(Action action) {
    // Takes a plain function pointer, which a lambda without captures also converts to. That is
    // how the exports that need fixed arguments are registered below.
    return [action](const CallWords& words) {
        expectWords(words, 0);
        action();
        return none();
    };
}

CallHandler transfer(int32_t (*exported)(char*), int area) {
    // The area number is captured, but the image is looked up when the handler runs, since a
    // connection may not exist yet when the table is filled.
    return [exported, area](const CallWords& words) {
        expectWords(words, 0);
        return number(exported(image(area)));
    };
}

void registerStartStop(CallTable& table) {
    table.add("piLateInit", plain(piLateInit));
    table.add("piEndThreads", plain(piEndThreads));
    table.add("piUninstallApiDll", plain(piUninstallApiDll));
    table.add("piFinishExport", plain(piFinishExport));
    table.add("piAbortDesComp", plain(piAbortDesComp));
    table.add("piCheckVersion", plain(piCheckVersion));
    // Installs the host's printing function as the command callback, with a null first argument.
    // The two entries below install the exit and event callbacks in the same way, so none of the
    // three needs words.
    table.add("piSetQLCallCommon", plain([] { piSetQLCallCommon(nullptr, printHostCommand); }));
    table.add("piSetExitFunction", plain([] { piSetExitFunction(printHostExit); }));
    table.add("piSetEvtNofifier", plain([] { piSetEvtNofifier(printHostEvent); }));
    table.add("piSetDesCompAuto", [](const CallWords& words) {
        expectWords(words, 1);
        piSetDesCompAuto(shortWord(words, 0));
        return none();
    });
    table.add("piGetCommonVersion", [](const CallWords& words) {
        expectWords(words, 0);
        return number(piGetCommonVersion());
    });
    table.add("piSetFlag", [](const CallWords& words) {
        expectWords(words, 2);
        piSetFlag(intWord(words, 0), intWord(words, 1));
        return none();
    });
}

void registerSimulation(CallTable& table) {
    table.add("piLoadSimDLL", plain(piLoadSimDLL));
    table.add("piGetSimDllInst", [](const CallWords& words) {
        expectWords(words, 0);
        // The handle is reduced to a word, as its value could differ between runs.
        return CallAnswer{piGetSimDllInst() ? "loaded" : "null", {}};
    });
    // Sending and fetching use the same image of the connection: the parameter area serves
    // piSendParamData and piGetParamData, the process area piSendProcData and piGetProcData.
    table.add("piSendParamData", transfer(piSendParamData, CConnection::parameterArea));
    table.add("piSendSysParamData", transfer(piSendSysParamData, CConnection::systemArea));
    table.add("piSendProcData", transfer(piSendProcData, CConnection::processArea));
    table.add("piGetProcData", transfer(piGetProcData, CConnection::processArea));
    table.add("piGetParamData", transfer(piGetParamData, CConnection::parameterArea));
    table.add("piSysmem2com", plain(piSysmem2com));
    table.add("piMinMaxReset", plain(piMinMaxReset));
    table.add("piSetSimDllBetriebsart", [](const CallWords& words) {
        expectWords(words, 1);
        piSetSimDllBetriebsart(shortWord(words, 0));
        return none();
    });
    table.add("piGetActTaskState", [](const CallWords& words) {
        expectWords(words, 1);
        std::array<int16_t, 4> values{};
        std::string name;
        // The call fills the four numbers and the name, so its result is kept before the answer is
        // built. The name stands last and without quotes, so blanks in it cannot be mistaken for
        // further numbers.
        const int16_t result =
            piGetActTaskState(shortWord(words, 0), &values[0], &values[1], &values[2], &values[3], name);
        return CallAnswer{std::to_string(result), std::to_string(values[0]) + ' ' + std::to_string(values[1]) + ' ' +
                                                      std::to_string(values[2]) + ' ' + std::to_string(values[3]) +
                                                      ' ' + platform::windows1252ToUtf8(name)};
    });
    table.add("piExecCFunc", [](const CallWords& words) {
        expectWords(words, 1);
        // The cast keeps the low eight bits, so 256 arrives as 0.
        piExecCFunc(static_cast<uint8_t>(intWord(words, 0)));
        return none();
    });
    table.add("piGetKaliStd", [](const CallWords& words) {
        expectWords(words, 2);
        std::array<int16_t, 4> values{};
        // The converted name is held in a variable, so its pointer stays valid throughout the
        // call. The handlers below do the same.
        const std::string element = platform::utf8ToWindows1252(textWord(words, 1));
        piGetKaliStd(shortWord(words, 0), element.c_str(), &values[0], &values[1], &values[2], &values[3]);
        return CallAnswer{"-", std::to_string(values[0]) + ' ' + std::to_string(values[1]) + ' ' +
                                   std::to_string(values[2]) + ' ' + std::to_string(values[3])};
    });
    table.add("piGetPhysAct", [](const CallWords& words) {
        expectWords(words, 2);
        int32_t value = 0;
        const std::string element = platform::utf8ToWindows1252(textWord(words, 1));
        piGetPhysAct(shortWord(words, 0), element.c_str(), &value);
        return CallAnswer{"-", std::to_string(value)};
    });
    table.add("piGetKaliData", [](const CallWords& words) {
        expectWords(words, 2);
        std::array<uint8_t, 256> data{};
        const std::string element = platform::utf8ToWindows1252(textWord(words, 1));
        // The export gets a buffer of 256 zeroed bytes to write to; the answer shows its result
        // and not the bytes.
        return CallAnswer{std::to_string(piGetKaliData(shortWord(words, 0), element.c_str(), data.data())), {}};
    });
    table.add("piSetKaliData", [](const CallWords& words) {
        expectWords(words, 2);
        std::array<uint8_t, 256> data{};
        const std::string element = platform::utf8ToWindows1252(textWord(words, 1));
        // The words choose the number and the element; the data handed over is a block of 256 zero
        // bytes in every call.
        piSetKaliData(shortWord(words, 0), element.c_str(), data.data());
        return none();
    });
}

void registerSequences(CallTable& table) {
    table.add("piOpenSequence", [](const CallWords& words) {
        expectWords(words, 1);
        piOpenSequence(platform::utf8ToUtf16(textWord(words, 0)));
        return none();
    });
    table.add("piDoNextStep", [](const CallWords& words) {
        expectWords(words, 1);
        const int32_t request = intWord(words, 0);
        // Checked before the cast to unsigned, which would turn -1 into step 4294967295.
        if (request < 0) {
            throw CallWordError("a step request is 0 or a step number");
        }
        piDoNextStep(static_cast<uint32_t>(request));
        return none();
    });
    table.add("piGetCurStepData", plain(piGetCurStepData));
    table.add("piGetSteps", [](const CallWords& words) {
        expectWords(words, 0);
        std::array<int32_t, 4> steps{};
        // The four values are filled through pointers and listed in parameter order; those the
        // export leaves alone show 0.
        piGetSteps(&steps[0], &steps[1], &steps[2], &steps[3]);
        return CallAnswer{"-", std::to_string(steps[0]) + ' ' + std::to_string(steps[1]) + ' ' +
                                   std::to_string(steps[2]) + ' ' + std::to_string(steps[3])};
    });
    table.add("piCmdSimTrace", plain(piCmdSimTrace));
    table.add("piCmdSimSingleMode", plain(piCmdSimSingleMode));
    table.add("piIsSingleModeActive", [](const CallWords& words) {
        expectWords(words, 0);
        return CallAnswer{std::to_string(piIsSingleModeActive()), {}};
    });
}

} // namespace

// Fills the table without starting anything: the exports run when their handlers are called.
void registerStartCalls(CallTable& table) {
    registerStartStop(table);
    registerSimulation(table);
    registerSequences(table);
}
