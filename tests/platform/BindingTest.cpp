/*
 * Checks that a scoped binding object makes a part reachable through static calls for as long as
 * the binding lives. The tests construct bindings over local counters, ask the static accessor
 * which counter answers, and take the bindings away again by leaving a scope or resetting a
 * pointer. What is bound is shared per pair of type and tag, not held by a test, so each test has
 * to leave nothing bound behind it; the first one relies on that.
 */
#include "platform/Binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct Counter {
    int value = 0;
};
// An incomplete type is enough here, because the tag serves only as a template argument.
struct SecondCounterTag;

} // namespace

// A template can only be specialised in a namespace that encloses it, so both names stand outside
// the unnamed namespace. The texts reappear word for word in the error messages compared below.
template <> struct platform::BindingName<Counter> { static constexpr std::string_view text = "the test's counter"; };
template <> struct platform::BindingName<SecondCounterTag> {
    static constexpr std::string_view text = "the test's second counter";
};

namespace {

using CounterBinding = platform::Binding<Counter>;
using SecondCounterBinding = platform::Binding<Counter, SecondCounterTag>;

TEST(Binding, AskingWithoutABoundRunIsAnErrorNamingThePart) {
    EXPECT_FALSE(CounterBinding::isBound());
    try {
        CounterBinding::current();
        ADD_FAILURE() << "no error without a binding";
    } catch (const platform::NotBound& error) {
        EXPECT_STREQ(error.what(), "no run is bound for the test's counter");
    }
    EXPECT_THROW(SecondCounterBinding::current(), std::logic_error);
}

TEST(Binding, TheNewestLivingBindingAnswersAndItsEndGivesBackTheOneBefore) {
    Counter outer;
    Counter inner;
    {
        const CounterBinding outerBinding(outer);
        EXPECT_EQ(&CounterBinding::current(), &outer);
        {
            const CounterBinding innerBinding(inner);
            EXPECT_TRUE(CounterBinding::isBound());
            EXPECT_EQ(&CounterBinding::current(), &inner);
        }
        EXPECT_EQ(&CounterBinding::current(), &outer);
    }
    EXPECT_FALSE(CounterBinding::isBound());
}

TEST(Binding, TagsKeepTwoPartsOfOneTypeApart) {
    Counter first;
    Counter second;
    const CounterBinding firstBinding(first);
    // Asked between the two constructions, since only now would a first binding that leaked into
    // the other tag show.
    EXPECT_FALSE(SecondCounterBinding::isBound());
    const SecondCounterBinding secondBinding(second);
    EXPECT_EQ(&CounterBinding::current(), &first);
    EXPECT_EQ(&SecondCounterBinding::current(), &second);
}

// Three runs ended in every order: after each end the newest run still living answers, never
// one that ended.
TEST(Binding, RunsMayEndInAnyOrder) {
    // Has to start sorted: next_permutation returns false after the last order, so only a sorted
    // start visits all six.
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE("ending order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        std::array<Counter, 3> parts;
        std::array<std::unique_ptr<CounterBinding>, 3> bindings;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            bindings[i] = std::make_unique<CounterBinding>(parts[i]);
        }
        for (int ending : order) {
            bindings[static_cast<std::size_t>(ending)].reset();
            // Bindings were made in index order, so the first one alive from the back is the
            // newest.
            const auto newest =
                std::find_if(bindings.rbegin(), bindings.rend(), [](const auto& b) { return b != nullptr; });
            if (newest == bindings.rend()) {
                EXPECT_FALSE(CounterBinding::isBound());
            } else {
                // With bindings 0 and 1 alive, the search stops one step after rbegin(), rend() is
                // 2 steps further, and the index is 1.
                const auto index = static_cast<std::size_t>(bindings.rend() - newest - 1);
                EXPECT_EQ(&CounterBinding::current(), &parts[index]);
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Binding, ASecondBindingWhereNestingIsRefusedIsAnErrorAndLeavesTheFirst) {
    Counter first;
    Counter second;
    const CounterBinding firstBinding(first, platform::Nesting::refused);
    try {
        // The constructor throws, so this object never exists and no destructor runs for it; the
        // first binding must be unharmed by the attempt.
        const CounterBinding secondBinding(second, platform::Nesting::refused);
        ADD_FAILURE() << "a second binding was made";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "a run is already bound for the test's counter");
    }
    EXPECT_EQ(&CounterBinding::current(), &first);
}

} // namespace
