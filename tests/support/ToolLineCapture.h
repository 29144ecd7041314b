#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Lines for the modelling tool go to standard output. Suites that cause them while testing
// something else capture them, and show them only when a test failed, where they help.
inline void beginToolLineCapture() {
    testing::internal::CaptureStdout();
}

inline void endToolLineCapture(bool show) {
    const std::string captured = testing::internal::GetCapturedStdout();
    if (show) {
        std::fputs(captured.c_str(), stdout);
    }
}
