// The Glass Distortion dialogs' choices: their key texts both ways (exact and
// case-sensitive, values without a text of their own to value 1's), and the
// four shipped list files loading with their items and default keys.
#include <gtest/gtest.h>

#include <string>

#include "databinding/list_data_source.h"
#include "effects/tonal/glass_distortion_choices.h"
#include "platform/prefvalues/qzv_pref.h"
#include "support/test_support.h"

namespace effects_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
using Zantiq::Orvella::DataBinding::ListDataSource;

// Each row is converted from text to value and, when the value is not 0, back again. 0 is the
// result for a text that matches no key, so the upper-case, empty and trailing-space rows expect
// it. The lines after the loop cover the other direction for values that have no text, and the
// same conversions for the map and quality choices.
TEST(GlassDistortionChoices, KeyTextsConvertExactlyAndOtherValuesWriteValueOnes) {
    const struct {
        const wchar_t* text;
        int value;
    } sources[] = {{L"u_paper", 1},           {L"u_3d_brush_strokes", 2},
                   {L"u_image_luminance", 3}, {L"u_original_luminance", 4},
                   {L"u_current_selection", 5}, {L"U_PAPER", 0},
                   {L"", 0},                  {L"u_paper ", 0}};
    for (const auto& k : sources) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(int(QzvPref::FromString<Fx::GlassDistortionUsing>(k.text)), k.value);
        // Rows expecting 0 are not converted back, since 0 is written as u_paper and would never
        // give the rejected text again.
        if (k.value) EXPECT_EQ(QzvPref::ToString(Fx::GlassDistortionUsing(k.value)), k.text);
    }
    // 0 and 6 lie just outside the keys 1 to 5, one on each side.
    EXPECT_EQ(QzvPref::ToString(Fx::GlassDistortionUsing(0)), L"u_paper");
    EXPECT_EQ(QzvPref::ToString(Fx::GlassDistortionUsing(6)), L"u_paper");

    EXPECT_EQ(QzvPref::FromString<Fx::GlassDistortionMap>(L"u_angle_displacement"),
              Fx::GlassDistortionMap::kAngleDisplacement);
    // u_fast is a key text of the quality choice, so this shows that a text is matched against its
    // own enum only.
    EXPECT_EQ(int(QzvPref::FromString<Fx::GlassDistortionMap>(L"u_fast")), 0);
    EXPECT_EQ(QzvPref::ToString(Fx::GlassDistortionMap::kVectorDisplacement),
              L"u_vector_displacement");
    EXPECT_EQ(QzvPref::ToString(Fx::GlassDistortionMap(0)), L"u_refraction");
    EXPECT_EQ(QzvPref::FromString<Fx::GlassDistortionQuality>(L"u_good"),
              Fx::GlassDistortionQuality::kGood);
    EXPECT_EQ(QzvPref::ToString(Fx::GlassDistortionQuality(0)), L"u_fast");
    EXPECT_EQ(QzvPref::ToString(Fx::GlassDistortionQuality(-3)), L"u_fast");
}

TEST(GlassDistortionChoices, TheShippedListsLoadWithTheirItemsAndDefaultKeys) {
    // Both variables must be set before the load calls below, as the expected items are the
    // English texts of the shipped files.
    orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
    orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
    ListDataSource<Fx::GlassDistortionUsing> sources(Fx::kGlassUsingList,
                                                     Fx::GlassDistortionUsing::kPaper, false);
    ListDataSource<Fx::GlassDistortionMap> maps(Fx::kGlassMapList,
                                                Fx::GlassDistortionMap::kRefraction, false);
    ListDataSource<Fx::GlassDistortionQuality> qualities(
        Fx::kGlassQualityList, Fx::GlassDistortionQuality::kGood, false);
    ListDataSource<Fx::GlassDistortionUsing> options(Fx::kGlassOptionsUsingList,
                                                     Fx::GlassDistortionUsing::kPaper, false);
    sources.load();
    maps.load();
    qualities.load();
    options.load();
    const struct {
        Zantiq::Orvella::DataBinding::IListDataSource* list;
        unsigned long count;
        const wchar_t* text;
    } lists[] = {{&sources, 4, L"Paper"},
                 {&maps, 3, L"Refraction"},
                 {&qualities, 2, L"Fast"},
                 {&options, 5, L"Paper"}};
    for (const auto& k : lists) {
        SCOPED_TRACE(k.text);
        // The count is asserted, not just expected, because the loop and getValueAtIndex(0) below
        // rely on that many items being there.
        ASSERT_EQ(k.list->count(), k.count);
        for (unsigned long i = 0; i < k.count; ++i) EXPECT_TRUE(k.list->getIsEnabledAtIndex(i));
        EXPECT_EQ(k.list->getValueAtIndex(0), k.text);
    }
    // Indexes start at 0 while the keys start at 1: key 4, the original luminance, sits at index
    // 3.
    EXPECT_EQ(sources.getIndexOfKey(Fx::GlassDistortionUsing::kOriginalLuminance), 3u);
    // The effect takes no current selection: only the layers' options offer it.
    EXPECT_EQ(sources.getIndexOfKey(Fx::GlassDistortionUsing::kCurrentSelection),
              Zantiq::Orvella::DataBinding::NoSelection);
    EXPECT_EQ(options.getIndexOfKey(Fx::GlassDistortionUsing::kCurrentSelection), 4u);
    EXPECT_EQ(maps.getIndexOfKey(Fx::GlassDistortionMap::kAngleDisplacement), 2u);

    ASSERT_TRUE(qualities.setSelectedIndex(qualities.getIndexOfKey(Fx::GlassDistortionQuality::kGood)));
    // Good is the second item, after Fast, hence index 1. toString below writes the key text
    // u_good, not the text the list displays.
    EXPECT_EQ(qualities.getSelectedIndex(), 1u);
    std::wstring text;
    qualities.toString(text);
    EXPECT_EQ(text, L"u_good");
    // Nothing selected: key 0, written as value 1's text.
    maps.setSelectedIndex(3);
    // The three items have indexes 0 to 2, so index 3 is one past the end and leaves the list
    // without a selection.
    EXPECT_EQ(int(maps.getSelectedKey()), 0);
    maps.toString(text);
    EXPECT_EQ(text, L"u_refraction");
    // fromString takes a key text and selects its item, which also brings the list out of the
    // unselected state above.
    maps.fromString(L"u_vector_displacement");
    EXPECT_EQ(maps.getSelectedKey(), Fx::GlassDistortionMap::kVectorDisplacement);
}

} // namespace
} // namespace effects_test
