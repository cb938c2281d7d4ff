// Feature flags: the edition's set, exact matching, and feature-set files
// that switch names on and off or cannot be read.
#include "app/feature.h"

#include "platform/strings/kvo_string.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using Zantiq::Orvella::App::Feature;

// Checks the feature flags, which live in one set shared by the whole process. Before each test
// the edition's names are put into that set, and afterwards it is finalized so that no switch
// reaches the next test. Load writes XML to a scratch file and has LoadSet apply it on top of the
// names already held.
class FeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts empty because staticFeaturesInitialize adds to the names it is given and clears
        // none.
        std::set<std::string> names;
        staticFeaturesInitialize(names);
        Zantiq::Orvella::App::setFeaturesEnabled(names);
    }
    void TearDown() override { Feature::Finalize(); }

    bool Load(const std::string& text) {
        const std::string path = scratch.write("features.xml", text);
        return Feature::LoadSet(TKvoStringUTF8(path.c_str()));
    }

    orvella_test::ScratchFolder scratch{"orvella-features-"};
};

TEST_F(FeatureTest, EditionSetMatchesExactNamesOnly) {
    const struct {
        const char* name;
        bool enabled;
    } cases[] = {
        {"Scripting", true},
        {"ft_RIFF", true},
        {"libraries-drag-and-drop", true},
        {"ColorMixerPersistData", true},
        {"scripting", false},
        {"Scripting ", false},
        {"Sketchbook", false},
        {"DisableBrushGhost", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Feature::Enabled(c.name), c.enabled) << c.name;
}

TEST_F(FeatureTest, EditionTableAddsToWhatTheSetHolds) {
    std::set<std::string> names{"Extra"};
    staticFeaturesInitialize(names);
    // The edition's 40 names plus "Extra"; a name added to or dropped from the edition table
    // changes this number.
    EXPECT_EQ(names.size(), 41u);
    EXPECT_TRUE(names.count("Extra"));
}

TEST_F(FeatureTest, FinalizeLeavesAnEmptySet) {
    // TearDown finalizes again after this, so a second call in a row has to be harmless.
    Feature::Finalize();
    EXPECT_FALSE(Feature::Enabled("Scripting"));
    EXPECT_EQ(Feature::Instance(), Feature::Instance());
}

TEST_F(FeatureTest, FeatureFileSwitchesNamesOnAndOff) {
    // Scripting is on beforehand, so its "TRUE" shows that any value but the exact one removes a
    // name instead of leaving it as it was.
    ASSERT_TRUE(Load(R"(<features>
        <feature key="Sketchbook" enabled="true"/>
        <feature key="Scripting" enabled="TRUE"/>
        <feature key="ft_PNG"/>
        <feature key="NoLayers" enabled="true"/>
        <feature key="NoLayers" enabled="false"/>
        <other key="FullScreenMode" enabled="true"/>
        <feature enabled="true"/>
        <group><feature key="Chromeless-Mode" enabled="true"/></group>
      </features>)"));
    const struct {
        const char* name;
        bool enabled;
    } cases[] = {
        {"Sketchbook", true},       // added
        {"Scripting", false},       // only exactly "true" switches on
        {"ft_PNG", false},          // no switch: removed
        {"NoLayers", false},        // the later element wins
        {"FullScreenMode", false},  // not a feature element
        {"", true},                 // a missing key is the empty name
        {"Chromeless-Mode", false}, // only direct children count
        {"ft_RIFF", true},          // untouched
    };
    for (const auto& c : cases) EXPECT_EQ(Feature::Enabled(c.name), c.enabled) << c.name;
}

TEST_F(FeatureTest, UnreadableFeatureFileLeavesTheSetAlone) {
    // The feature element is never closed, so the XML is malformed although its attributes could
    // be read.
    EXPECT_FALSE(Load("<features><feature key=\"Sketchbook\" enabled=\"true\"></features>"));
    EXPECT_FALSE(Feature::LoadSet(TKvoStringUTF8((scratch / "missing.xml").c_str())));
    // Sketchbook staying off shows that nothing was applied before the error; Scripting staying on
    // shows that a failed load does not clear the set.
    EXPECT_FALSE(Feature::Enabled("Sketchbook"));
    EXPECT_TRUE(Feature::Enabled("Scripting"));
}

} // namespace
