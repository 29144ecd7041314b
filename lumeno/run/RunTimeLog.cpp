/*
 * Writes a step's run-time line to the log, measured from the start tick bound to the current run.
 */
#include "lumeno/run/RunTimeLog.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"

#include <string>

void printLaufzeit(std::string_view text) {
    // Unsigned difference: correct across the tick counter's wrap after 49.7 days.
    const uint32_t runTime = platform::clock().tickCount() - runStartTick();
    const std::string head = platform::formatC("\r\nLaufzeit: %u ms ca. %u Min (", runTime, runTime / 60000U);
    constexpr std::string_view tail = ")\r\n";
    // The head has at most 41 characters and the tail 3, so the subtraction cannot wrap and at
    // least 959 remain for the text.
    const std::size_t room = maxRunTimeLineLength - head.size() - tail.size();
    errHandler().send(ErrHandler::Severity::LogAtEnd, head + std::string(text.substr(0, room)) + std::string(tail));
}

uint32_t runStartTick() {
    return RunBinding<uint32_t, RunStartTag>::current();
}
