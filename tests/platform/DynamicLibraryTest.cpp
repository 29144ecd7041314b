/*
 * Loads a small prebuilt shared library through DynamicLibrary, under Windows and Linux spellings
 * of its name, and calls a function in it to prove that the right file was opened. Each test makes
 * its own DynamicLibrary, loads before it asks for symbols, and reads error() or loadFailures()
 * after the call they describe. The build has to define TEST_BIN_DIR as a string literal, because
 * it is joined to other literals at compile time.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::DynamicLibrary;

namespace {

const fs::path builtLibrary = TEST_BIN_DIR "/libdyntest.so";

// Gives -1 when the symbol is missing, so a failed lookup shows as a mismatch with 42 and not as a
// call through a null pointer.
int callAnswer(DynamicLibrary& library) {
    auto* answer = reinterpret_cast<int (*)()>(library.symbol("dyntestAnswer"));
    return answer ? answer() : -1;
}

} // namespace

TEST(DynamicLibraryLoad, WindowsNameFindsTheLibraryBesideTheProgramOrInItsFolder) {
    // To get from "Dyntest.dll" to libdyntest.so, the load must lower the case, add the "lib"
    // prefix and swap the ending.
    const std::string names[] = {
        "Dyntest.dll", "DYNTEST.DLL", "libdyntest.so", TEST_BIN_DIR "/Dyntest.Dll", builtLibrary.native(),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        DynamicLibrary library;
        ASSERT_TRUE(library.load(name)) << library.error();
        EXPECT_EQ(callAnswer(library), 42);
    }
}

TEST(DynamicLibraryLoad, EachLinuxFileNameIsTriedForADll) {
    struct Case {
        std::string fileOnDisk;
        std::string nameToLoad;
    };
    const Case cases[] = {
        {"Plug.so", "Plug.dll"},
        {"libPlug.so", "Plug.DLL"},
        {"libplug.so", "Plug.dll"},
    };
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("dynlib-test-" + std::to_string(getpid()));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileOnDisk);
        // A folder of its own per case, so that only the one file can match.
        const fs::path folder = root / std::to_string(n++);
        fs::create_directories(folder);
        fs::copy_file(builtLibrary, folder / c.fileOnDisk);

        DynamicLibrary library;
        ASSERT_TRUE(library.load((folder / c.nameToLoad).native())) << library.error();
        EXPECT_EQ(callAnswer(library), 42);
    }
    fs::remove_all(root);
}

TEST(DynamicLibraryLoad, MissingLibraryFailsNamingIt) {
    DynamicLibrary library;
    EXPECT_FALSE(library.load("NoSuchLibrary.dll"));
    EXPECT_FALSE(library.loaded());
    EXPECT_NE(library.error().find("NoSuchLibrary"), std::string::npos) << library.error();
    // Each file looked for in its place, beside the program first, with the loader's reason.
    const std::string& failures = library.loadFailures();
    // The first attempt keeps the name's case and only swaps .dll for .so.
    EXPECT_TRUE(failures.starts_with(TEST_BIN_DIR "/NoSuchLibrary.so: ")) << failures;
    EXPECT_NE(failures.find(TEST_BIN_DIR "/libnosuchlibrary.so: "), std::string::npos) << failures;
    EXPECT_TRUE(library.load("Dyntest.dll")) << library.error();
    // A successful load on the same object clears the failures of the earlier one.
    EXPECT_EQ(library.loadFailures(), "");
}

TEST(DynamicLibrarySymbol, MissingSymbolGivesNullAndSaysWhy) {
    DynamicLibrary library;
    ASSERT_TRUE(library.load("Dyntest.dll")) << library.error();
    EXPECT_EQ(library.symbol("noSuchFunction"), nullptr);
    EXPECT_NE(library.error().find("noSuchFunction"), std::string::npos) << library.error();
    // A failed lookup leaves the library loaded, so other symbols can still be found.
    EXPECT_NE(library.symbol("dyntestAnswer"), nullptr);
}

TEST(DynamicLibraryOwnership, MoveHandsTheLoadedLibraryOver) {
    DynamicLibrary first;
    ASSERT_TRUE(first.load("Dyntest.dll")) << first.error();
    DynamicLibrary second = std::move(first);
    EXPECT_FALSE(first.loaded());
    ASSERT_TRUE(second.loaded());
    EXPECT_EQ(callAnswer(second), 42);

    DynamicLibrary third;
    // Covers move assignment into an empty object, where the step above covered move construction.
    third = std::move(second);
    EXPECT_EQ(callAnswer(third), 42);
}
