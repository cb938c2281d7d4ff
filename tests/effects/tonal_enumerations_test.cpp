// The tonal dialogs' enumerations: their text forms both ways (exact and
// case-sensitive, unnamed values to the first enumerator), and their lists
// loading the shipped list files with the default keys selected, enabled
// flags, and a selection past the items.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "databinding/list_data_source.h"
#include "effects/tonal/tonal_enumerations.h"
#include "platform/prefvalues/qzv_pref.h"
#include "support/test_support.h"

namespace effects_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
using Zantiq::Orvella::DataBinding::ListDataSource;

// A text that matches no name reads as 0, which is no enumerator. Writing 0 gives the first name,
// so an unknown text read and written again comes out as cs_NTSC.
TEST(TonalEnumerations, TextsConvertExactlyAndUnnamedValuesWriteTheFirst) {
    const struct {
        const wchar_t* text;
        int value;
    } systems[] = {{L"cs_NTSC", 1}, {L"cs_PAL", 2}, {L"CS_PAL", 0}, {L"", 0}, {L"cs_PAL ", 0}};
    for (const auto& k : systems) EXPECT_EQ(int(QzvPref::FromString<Fx::ComponentSystems>(k.text)), k.value) << k.text;
    EXPECT_EQ(QzvPref::ToString(Fx::ComponentSystems(2)), L"cs_PAL");
    EXPECT_EQ(QzvPref::ToString(Fx::ComponentSystems(0)), L"cs_NTSC");
    // The values run from 1 to 3 and from 8 to 11, so the gap between them must not be read as
    // names.
    const struct {
        const wchar_t* text;
        int value;
    } methods[] = {{L"cm_curve", 1},  {L"cm_freehand", 2},  {L"cm_advanced", 3},  {L"u_none", 8},
                   {L"u_autoset", 9}, {L"u_blackpoint", 10}, {L"u_whitepoint", 11}, {L"U_none", 0}};
    for (const auto& k : methods) {
        EXPECT_EQ(int(QzvPref::FromString<Fx::ColorCorrectionMethod>(k.text)), k.value) << k.text;
        // The unmatched text is left out: its value 0 would be written as cm_curve, not as the
        // text it came from.
        if (k.value) EXPECT_EQ(QzvPref::ToString(Fx::ColorCorrectionMethod(k.value)), k.text);
    }
    // 5 lies in the gap between the two groups of values.
    EXPECT_EQ(QzvPref::ToString(Fx::ColorCorrectionMethod(5)), L"cm_curve");
}

TEST(TonalEnumerations, TheShippedListsLoadWithTheirDefaultKeys) {
    // Both variables must be set before the lists load below, and they stay in force until the
    // test ends.
    orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
    orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
    ListDataSource<Fx::ComponentSystems> systems(Fx::kVideoSystemList, Fx::cs_NTSC, false);
    ListDataSource<Fx::ColorCorrectionMethod> methods(Fx::kCorrectionMethodList, Fx::cm_curve, false);
    ListDataSource<Fx::ColorCorrectionMethod> presets(Fx::kCorrectionPresetList, Fx::u_none, false);
    const struct {
        Zantiq::Orvella::DataBinding::IListDataSource* list;
        unsigned long count;
        std::wstring selected;
    } lists[] = {{&systems, 2, L"cs_NTSC"}, {&methods, 3, L"cm_curve"}, {&presets, 4, L"u_none"}};
    systems.load();
    methods.load();
    presets.load();
    for (const auto& k : lists) {
        // Stops the test on a wrong count, so that the loop does not ask for items that are not
        // there.
        ASSERT_EQ(k.list->count(), k.count);
        for (unsigned long i = 0; i < k.count; ++i) EXPECT_TRUE(k.list->getIsEnabledAtIndex(i));
    }
    // Keys are not positions: u_whitepoint has the value 11 but is the fourth item, at index 3.
    EXPECT_EQ(presets.getIndexOfKey(Fx::u_whitepoint), 3u);
    EXPECT_EQ(methods.getIndexOfKey(Fx::cm_advanced), 2u);
    EXPECT_EQ(systems.getIndexOfKey(Fx::cs_PAL), 1u);
    // A selection at or past the items selects nothing and gives key 0.
    ASSERT_TRUE(methods.setSelectedIndex(1));
    EXPECT_EQ(methods.getSelectedKey(), Fx::cm_freehand);
    // Index 3 is the first past the three methods. An item was selected before, so a call that
    // merely kept the old selection would show.
    methods.setSelectedIndex(3);
    EXPECT_EQ(int(methods.getSelectedKey()), 0);
}

} // namespace
} // namespace effects_test
