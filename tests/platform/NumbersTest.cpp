/*
 * Checks that numbers are formatted and parsed by the C locale's rules whatever locale the process
 * has. Two kinds of parsers are set against each other: the prefix readers take the number a text
 * begins with and give 0 when there is none, while the strict ones accept the whole text or give
 * nothing. Tables of texts and results fix the rules, with the ends of the integer ranges among
 * them. The last test switches the process to a German locale, built on the spot if need be, and a
 * guard puts the old one back.
 */
#include "platform/Numbers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();
constexpr uint32_t uint32Max = std::numeric_limits<uint32_t>::max();

TEST(NumbersFormat, PrintfConversions) {
    struct Case {
        std::string actual;
        std::string expected;
    } cases[] = {
        {formatC("%.2f", 1.5), "1.50"},
        {formatC("%g|%g", 1e-5, 0.25), "1e-05|0.25"},
        {formatC("%e", 12345.678), "1.234568e+04"},
        {formatC("%d|%5s|%-3d|%x", -42, "ab", 7, 255), "-42|   ab|7  |ff"},
        {formatC("%lld", static_cast<long long>(int64Min)), "-9223372036854775808"},
        {formatC("%s", ""), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

// The result has 1006 characters, so formatting into a small buffer of fixed size would cut it.
TEST(NumbersFormat, LongResultIsComplete) {
    const std::string filler(1000, 'x');
    const std::string text = formatC("%s|%.3f", filler.c_str(), 2.5);
    EXPECT_EQ(text, filler + "|2.500");
}

TEST(NumbersFormat, RoundTripTextsGiveTheNumberBackInTheFewestDigits) {
    struct Case {
        double value;
        std::string text;
    } const cases[] = {
        // Whole numbers stay plain digits, however round.
        {0.0, "0"},
        {-1.0, "-1"},
        {1000000000.0, "1000000000"},
        {4294967295.0, "4294967295"},
        {-2147483648.0, "-2147483648"},
        {9007199254740991.0, "9007199254740991"},
        {0.1, "0.1"},
        {-214748364.7, "-214748364.7"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {1e300, "1e+300"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundTripText(c.value), c.text);
        // The comparison is exact on purpose: the text has to lead back to the very same double.
        // That may take 17 digits, as for DBL_MAX, or one, as for 0.1.
        EXPECT_EQ(std::strtod(roundTripText(c.value).c_str(), nullptr), c.value) << c.text;
    }
    struct FloatCase {
        float value;
        std::string text;
    } const floats[] = {
        {FLT_MAX, "3.4028235e+38"},
        {-FLT_MAX, "-3.4028235e+38"},
        {0.1F, "0.1"},
        {16777216.0F, "16777216"},
        {-1.5F, "-1.5"},
    };
    for (const FloatCase& c : floats) {
        // Floats have a function of their own because the fewest digits depend on the type: 0.1F
        // widened to double would need 0.10000000149011612 to come back.
        EXPECT_EQ(roundTripFloatText(c.value), c.text);
        EXPECT_EQ(std::strtof(roundTripFloatText(c.value).c_str(), nullptr), c.value) << c.text;
    }
}

// Leading white space and one sign are skipped, then digits are read up to the first other
// character: "12.9" gives 12 and "0x1A" gives 0. A second sign or a space after the sign leaves no
// number. Values out of range are clamped to the nearest end.
TEST(NumbersPrefix, AtoiRules) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42", 42},
        {"  -17xyz", -17},
        {"\t\n\v\f\r +8", 8},
        {"12.9", 12},
        {"007", 7},
        {"0x1A", 0},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"2147483647", int32Max},
        {"2147483648", int32Max},
        {"-2147483648", int32Min},
        {"-99999999999999999999", int32Min},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(atoiC(c.text), c.expected) << '"' << c.text << '"';
        // Held to the same 32-bit results, although long has 64 bits on 64-bit Linux.
        EXPECT_EQ(atolC(c.text), c.expected) << '"' << c.text << '"';
    }
}

// The same prefix rules with the limits of 64 bits. An exponent is not part of a whole number, so
// "-1e3" gives -1.
TEST(NumbersPrefix, Atoi64Rules) {
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"  123456789012abc", 123456789012},
        {"-1e3", -1},
        {"9223372036854775807", int64Max},
        {"9223372036854775808", int64Max},
        {"-9223372036854775808", int64Min},
        {"-99999999999999999999999", int64Min},
        {"x1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(atoi64C(c.text), c.expected) << '"' << c.text << '"';
    }
}

// The longest valid beginning counts: "1e" gives 1 because the exponent has no digits, and "1,5"
// stops at the comma. Hexadecimal is read, so "0x10" is 16, and a value too small for a double
// becomes 0.
TEST(NumbersPrefix, AtofRules) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1.5", 1.5}, {"  -2.25e2x", -225.0}, {".5", 0.5}, {"+3.", 3.0}, {"1e", 1.0},
        {"1,5", 1.0}, {"0x10", 16.0},         {"", 0.0},   {"abc", 0.0}, {"1e-400", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(atofC(c.text), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(atofC("-inf"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(atofC("1e999"), std::numeric_limits<double>::infinity());
    // NaN is unequal even to itself, so it cannot stand in the table.
    EXPECT_TRUE(std::isnan(atofC("nan")));
}

// Base 0 takes the base from the prefix, so "019" is octal and stops at the 9, giving 1. A minus
// sign negates modulo 2^32: "-0x10" becomes 0xFFFFFFF0. A magnitude that is already too large
// gives the maximum despite the sign, as for "-4294967296". The largest digits of base 36 give 35
// * 36 + 35 = 1295, and bases 1 and 37 give 0.
TEST(NumbersPrefix, StrtoulRules) {
    struct Case {
        const char* text;
        int base;
        uint32_t expected;
    } cases[] = {
        {"0x1F", 16, 31},
        {"0x1F", 0, 31},
        {"0X1f", 0, 31},
        {"1F", 16, 31},
        {"0x1F", 10, 0},
        {"0xG", 16, 0},
        {"0x", 0, 0},
        {"017", 0, 15},
        {"019", 0, 1},
        {"017", 10, 17},
        {"  42 ", 10, 42},
        {"101", 2, 5},
        {"zz", 36, 1295},
        {"-1", 10, uint32Max},
        {"-0x10", 0, 0xFFFFFFF0},
        {"4294967295", 10, uint32Max},
        {"4294967296", 10, uint32Max},
        {"-4294967296", 10, uint32Max},
        {"12", 1, 0},
        {"12", 37, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strtoulC(c.text, c.base), c.expected) << '"' << c.text << "\" base " << c.base;
    }
}

TEST(NumbersPrefix, WideTextsReadTheirAsciiPrefix) {
    // U+0133 and U+0135 have the low bytes of '3' and '5': narrowing must not turn them into digits.
    EXPECT_EQ(atoiC(u"  12abc"), 12);
    EXPECT_EQ(atoiC(u"-7"), -7);
    // Cut to its low byte, U+0133 would be 0x33, the digit 3, and the result would be 23.
    EXPECT_EQ(atoiC(u"2\u0133"), 2);
    EXPECT_EQ(atofC(u"1.5"), 1.5);
    EXPECT_EQ(atofC(u"2.5\u0135"), 2.5);
    EXPECT_EQ(atofC(u""), 0.0);
}

// White space around the number and a single sign are allowed, nothing else. Overflow gives no
// value here, where atoiC would clamp, so a caller can tell a wrong entry from a real limit or a
// real 0.
TEST(NumbersStrict, IntWholeText) {
    struct Case {
        const char* text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"42", 42},
        {"  -42\t", -42},
        {"+7", 7},
        {"2147483647", int32Max},
        {"-2147483648", int32Min},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"4x", std::nullopt},
        {"1 2", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseIntStrict(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Stricter than atofC in more than trailing text: infinity, NaN, hexadecimal and overflow are
// refused too. A point without digits on one side, as in "+.5" or "5.", is still accepted.
TEST(NumbersStrict, DoubleWholeText) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1.5", 1.5},
        {" -2.5e3 ", -2500.0},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"7", 7.0},
        {"1,5", std::nullopt},
        {"1.5x", std::nullopt},
        {"", std::nullopt},
        {"+-1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"0x1p3", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseDoubleStrict(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Runs localedef without a shell; its chatter is not the test's business.
bool compileGermanLocale(const std::filesystem::path& folder) {
    const std::string target = (folder / "de_DE.UTF-8").string();
    // The list has to end with a null pointer, and target must outlive the spawn because its
    // characters are only pointed to.
    const char* argv[] = {"localedef", "--quiet", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These redirections take effect in the child alone; the test's own output stays where it was.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Searches PATH for the program and returns an error number, not -1 with errno. The cast is
    // there because the parameter type lacks the const.
    const int spawned = posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; then the wait is simply
    // repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as a failure, like a nonzero exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Puts the process locale and LOCPATH back however the test ends.
class ProcessLocaleGuard {
public:
    // With a null locale the call only asks for the current name. The name is copied into a string
    // because a later setlocale may overwrite the returned text.
    ProcessLocaleGuard() : locale_(std::setlocale(LC_ALL, nullptr)) {
        if (const char* path = std::getenv("LOCPATH")) {
            locpath_ = path;
        }
    }
    // LOCPATH goes back first, because the setlocale call that follows may search it for the old
    // locale.
    ~ProcessLocaleGuard() {
        if (locpath_) {
            setenv("LOCPATH", locpath_->c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
        std::setlocale(LC_ALL, locale_.c_str());
    }
    ProcessLocaleGuard(const ProcessLocaleGuard&) = delete;
    ProcessLocaleGuard& operator=(const ProcessLocaleGuard&) = delete;

private:
    std::string locale_;
    // Empty optional when the variable was not set, so that the destructor removes it instead of
    // leaving an empty one.
    std::optional<std::string> locpath_;
};

TEST(NumbersLocale, GermanDesktopKeepsCConventions) {
    // Created before the first change, so the early returns of the skips below restore the locale
    // as well.
    const ProcessLocaleGuard guard;
    const TempFolder compiled;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // Containers often ship without generated locales; glibc also finds one compiled into
        // a private folder named by LOCPATH.
        if (!compileGermanLocale(compiled.path())) {
            GTEST_SKIP() << "no de_DE.UTF-8 locale installed, and localedef could not build one "
                            "(needs the locale sources of Debian's \"locales\" package)";
        }
        // Set only now that the folder holds a locale; the next setlocale call then looks there.
        setenv("LOCPATH", compiled.path().c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            GTEST_SKIP() << "the de_DE.UTF-8 locale built by localedef could not be loaded";
        }
    }
    // The locale really bites: the C library's own formatting and parsing now use a comma.
    char raw[16];
    std::snprintf(raw, sizeof raw, "%.2f", 1.5);
    ASSERT_STREQ(raw, "1,50");
    // The C library stops at the point and reads 1. If these two checks did not hold, the ones
    // below would prove nothing about independence from the locale.
    ASSERT_EQ(std::atof("1.5"), 1.0);

    EXPECT_EQ(formatC("%.2f", 1.5), "1.50");
    EXPECT_EQ(formatC("%g", 1234.5), "1234.5");
    EXPECT_EQ(atofC("1.5"), 1.5);
    EXPECT_EQ(atofC(u"1.5"), 1.5);
    EXPECT_EQ(parseDoubleStrict("1.5"), 1.5);
    // The comma stays refused even where it is the locale's own decimal sign.
    EXPECT_EQ(parseDoubleStrict("1,5"), std::nullopt);
    // Formatting under the C locale must not leave the thread in it.
    std::snprintf(raw, sizeof raw, "%.1f", 0.5);
    EXPECT_STREQ(raw, "0,5");
}

} // namespace
