#pragma once

// What a library's exported function wraps around its work. Its callers include C programs (a
// simulated controller program, a program that loads the library by name), which cannot receive
// an exception: one that reached them would end their process. So nothing thrown leaves an export:
// the call answers what it answers for "nothing done", and the library is told why.

#include <exception>
#include <string_view>

namespace platform {

namespace detail {

// Hands `report` the reason of the exception being handled; a report that throws in turn is
// dropped, as the caller must still get its answer.
template <typename Report> void reportCaught(Report& report) noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            report(std::string_view(error.what()));
        } catch (...) {
            report(std::string_view("an exception of an unknown kind"));
        }
    } catch (...) {
    }
}

} // namespace detail

// Runs `call` and answers its result, or `fallback` when it throws.
template <typename R, typename Call, typename Report> R guardExport(R fallback, Call&& call, Report&& report) noexcept {
    try {
        return call();
    } catch (...) {
        detail::reportCaught(report);
    }
    return fallback;
}

// Runs `call`, which answers nothing.
template <typename Call, typename Report> void guardExport(Call&& call, Report&& report) noexcept {
    try {
        call();
    } catch (...) {
        detail::reportCaught(report);
    }
}

} // namespace platform
