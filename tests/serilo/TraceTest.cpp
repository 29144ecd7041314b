/*
 * Checks where trace lines end up: in a sink, on standard error or nowhere. The first test drives
 * a Tracer directly, the second compares two libraries living side by side, and the third varies
 * the environment variable from which the default options take their choice.
 */
#include "SeriloTestSupport.h"

#include "platform/Environment.h"
#include "serilo/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace serilo;

TEST(Tracer, SendsEachLineToItsSinkElseToStandardErrorWhenAsked) {
    struct Case {
        bool sink;
        bool toStandardError;
        std::string inSink;
        std::string onStandardError;
    };
    // The texts are Windows-1252; standard error gets them as UTF-8.
    const Case cases[] = {
        {true, false, "Summe = 0x2a, \xE4\n", ""},
        {true, true, "Summe = 0x2a, \xE4\n", ""},
        {false, true, "", "Summe = 0x2a, \xC3\xA4\n"},
        {false, false, "", ""},
    };
    for (const Case& c : cases) {
        std::string lines;
        // A sink takes precedence: with both given, standard error stays empty. Without a sink the
        // flag alone decides.
        const Tracer trace(c.sink ? appendTo(lines) : TraceSink(), c.toStandardError);
        testing::internal::CaptureStderr();
        trace("Summe = 0x%x, %s\n", 42, "\xE4");
        const std::string standardError = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines, c.inSink) << c.sink << c.toStandardError;
        EXPECT_EQ(standardError, c.onStandardError) << c.sink << c.toStandardError;
    }
}

TEST(LibraryTrace, EachLibraryTracesIntoItsOwnSink) {
    Rig quiet(ctrsim::standardController(), "Port=8\r\n");
    Rig tracing(ctrsim::standardController(), "Port=8\r\n");
    // This opening succeeds without a port and leaves one trace line, enough to show that the
    // other library's sink stays untouched.
    EXPECT_EQ(tracing.library->openConnection("0"), 0);
    EXPECT_EQ(tracing.traces, "Anwendung l\xE4uft ohne Kommunikation");
    EXPECT_EQ(quiet.traces, "");
}

TEST(LibraryTrace, TheDefaultOptionsTraceToStandardErrorWhenTheVariableIsSet) {
    const char* name = "SERILO_TRACE";
    const std::optional<std::string> before = platform::environmentVariable(name);
    struct Case {
        std::optional<std::string> value;
        bool traced;
    };
    // Being set is what counts, so an empty value switches the trace on as well.
    const Case cases[] = {{std::nullopt, false}, {"", true}, {"1", true}};
    for (const Case& c : cases) {
        if (c.value) {
            setenv(name, c.value->c_str(), 1);
        } else {
            unsetenv(name);
        }
        EXPECT_EQ(defaultLibraryOptions().traceToStandardError, c.traced) << c.value.value_or("(unset)");
    }
    // The environment belongs to the whole process, so later tests must find the variable as it
    // was, including not set at all.
    if (before) {
        setenv(name, before->c_str(), 1);
    } else {
        unsetenv(name);
    }
}
