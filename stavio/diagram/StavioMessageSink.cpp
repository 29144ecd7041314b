/*
 * Puts each message into the log first, then writes it to standard error as UTF-8.
 */
#include "stavio/diagram/StavioMessageSink.h"

#include "fundel/Fundel.h"
#include "platform/Codec.h"

#include <iostream>

void LogAndStandardErrorSink::show(std::u16string_view text) {
    FDaddToLogFile(text);
    std::cerr << platform::utf16ToUtf8(text) << std::endl;
}
