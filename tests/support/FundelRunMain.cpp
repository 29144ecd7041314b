// The main of the test programs whose code logs or opens project files: the program's basic-
// functions run lives from first to last, as a program's does, in the working folder. Tests that
// look at the project folder or the log make their own run inside it.

#include "fundel/Fundel.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const FundelRun fundel;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
