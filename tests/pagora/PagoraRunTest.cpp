/*
 * Checks that the model settings belong to the current PagoraRun. Creating a run makes it current
 * with default settings, the setters write into the current run, and pagoraModelSettings() returns
 * that run's settings or throws std::logic_error when there is none. Runs may nest, and they may
 * also end out of order: the latest one still living is current.
 */
#include "pagora/ModelSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

namespace {

// std::tie yields a tuple of references, so two settings objects compare field by field with one
// ==. The object passed in must outlive the tuple; a temporary does within a single EXPECT_EQ.
auto fields(const PagoraModelSettings& s) {
    return std::tie(s.mainTitle, s.version, s.compilerVersion, s.ehmi, s.unicode, s.ctrTransparentColor,
                    s.compressionLevel, s.visOutOfScreenShow);
}

// Sets every model setting through the exports, each to a value that differs from its default.
void setAll(const std::string& title) {
    AddMainTitle(title.c_str());
    AddVersion("1.2", "4.6.0s");
    setEHMI(1);
    setUnicode(2);
    setCtrTransparentColor(0xFF00FF);
    setCompressionLevel('3');
    setVisOutOfScreenShow(1);
}

} // namespace

TEST(PagoraRun, WithoutARunTheSettersDoNothingAndTheSettingsAreAnErrorNamingThePart) {
    EXPECT_NO_THROW(setAll("no run"));
    {
        // Created after the setters ran without a run, so the defaults found here prove that
        // nothing was kept for a later run.
        PagoraRun run;
        EXPECT_EQ(fields(run.settings()), fields(PagoraModelSettings{}));
    }
    try {
        pagoraModelSettings();
        ADD_FAILURE() << "no error without a run";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("the display library's model settings"), std::string::npos)
            << error.what();
    }
}

TEST(PagoraRun, AFreshRunStartsFromTheDefaultsAndTakesTheSettersValues) {
    const PagoraModelSettings defaults;
    PagoraRun library;
    setAll("the library's");
    PagoraRun earlier;
    setAll("earlier");

    PagoraRun run;
    EXPECT_EQ(fields(run.settings()), fields(defaults));
    // Compares addresses: the global access must reach the run's own settings, not a copy.
    EXPECT_EQ(&pagoraModelSettings(), &run.settings());

    setAll("fresh");
    EXPECT_EQ(run.settings().mainTitle, "fresh");
    EXPECT_EQ(run.settings().version, "1.2");
    EXPECT_EQ(run.settings().compilerVersion, "4.6.0s");
    EXPECT_EQ(run.settings().ehmi, 1);
    EXPECT_EQ(run.settings().unicode, 2);
    EXPECT_EQ(run.settings().ctrTransparentColor, 0xFF00FF);
    EXPECT_EQ(run.settings().compressionLevel, '3');
    EXPECT_EQ(run.settings().visOutOfScreenShow, 1);
    EXPECT_EQ(earlier.settings().mainTitle, "earlier");
}

TEST(PagoraRun, TheEndOfANestedRunGivesBackTheSettingsItReplaced) {
    PagoraRun library;
    AddMainTitle("library");
    {
        PagoraRun outer;
        AddMainTitle("outer");
        {
            PagoraRun inner;
            AddMainTitle("inner");
            EXPECT_EQ(pagoraModelSettings().mainTitle, "inner");
        }
        EXPECT_EQ(&pagoraModelSettings(), &outer.settings());
        EXPECT_EQ(pagoraModelSettings().mainTitle, "outer");
    }
    EXPECT_EQ(pagoraModelSettings().mainTitle, "library");
}

TEST(PagoraRun, AnEarlierRunThatEndsFirstLeavesTheLaterOneCurrent) {
    PagoraRun library;
    AddMainTitle("library");
    auto first = std::make_unique<PagoraRun>();
    AddMainTitle("first");
    auto second = std::make_unique<PagoraRun>();
    AddMainTitle("second");
    auto third = std::make_unique<PagoraRun>();
    AddMainTitle("third");

    // Ends a run from the middle. The third must stay current, and must no longer fall back to the
    // second when it ends itself.
    second.reset();
    EXPECT_EQ(pagoraModelSettings().mainTitle, "third");
    third.reset();
    // The second's place went to the first.
    EXPECT_EQ(pagoraModelSettings().mainTitle, "first");
    first.reset();
    EXPECT_EQ(pagoraModelSettings().mainTitle, "library");
    EXPECT_EQ(&pagoraModelSettings(), &library.settings());
}
