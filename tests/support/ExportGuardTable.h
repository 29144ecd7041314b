#pragma once

// A table of every C export of a built library, each called through the library's own symbol as a
// C program calls it, while no run of the library is bound: none may throw (a C caller would end)
// and each answers what it answers for "nothing done". The table is held against the library's
// dynamic symbols, so an export added later without an entry fails the check.

#include "platform/DynamicLibrary.h"
#include "support/ExportedSymbols.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

struct ExportCall {
    std::string name;
    // Calls the export at the address; answers its result as a number (a pointer as 0 or 1, nothing
    // and a structure as 0).
    std::function<long(void*)> call;
    // None: any answer will do (a clock's time).
    std::optional<long> answer = 0;
};

// The call of an export of type R(A...) with these arguments.
template <typename R, typename... A> std::function<long(void*)> callAs(A... args) {
    return [=](void* address) -> long {
        auto* function = reinterpret_cast<R (*)(A...)>(address);
        if constexpr (std::is_void_v<R>) {
            function(args...);
            return 0;
        } else if constexpr (std::is_class_v<R>) {
            function(args...);
            return 0;
        } else if constexpr (std::is_pointer_v<R>) {
            return function(args...) != nullptr ? 1 : 0;
        } else {
            return static_cast<long>(function(args...));
        }
    };
}

// `others`: the exports that are left out of the table on purpose (those that make a run).
inline void expectEveryExportQuietWithoutRun(const std::string& path, const std::vector<ExportCall>& table,
                                             const std::set<std::string>& others) {
    std::set<std::string> listed = others;
    for (const ExportCall& entry : table) {
        listed.insert(entry.name);
    }
    EXPECT_EQ(listed, exportedCFunctions(path)) << "the table and the exports of " << path << " differ";

    platform::DynamicLibrary library;
    ASSERT_TRUE(library.load(path)) << library.error();
    for (const ExportCall& entry : table) {
        void* address = library.symbol(entry.name);
        ASSERT_NE(address, nullptr) << entry.name;
        long answer = 0;
        EXPECT_NO_THROW(answer = entry.call(address)) << entry.name;
        if (entry.answer) {
            EXPECT_EQ(answer, *entry.answer) << entry.name;
        }
    }
}
