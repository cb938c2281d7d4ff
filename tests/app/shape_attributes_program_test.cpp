// The shape attribute script lines in the started program, headless: a
// played script sets the defaults new shapes get and stores them in the
// shape preference record, which the next start reads back.
#include "app/pref_records.h"
#include "prefs/settings_store.h"
#include "platform/classic/memory.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_defaults.h"
#include "program_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Shapes = Zantiq::Orvella::Shapes;

namespace app_test {

class ShapeAttributesProgram : public ShellProgramTest {};

TEST_F(ShapeAttributesProgram, PlayedDefaultAttributesReachTheDefaultsAndTheStore) {
    ASSERT_TRUE(shell->launch({{"play", orvella_test::test_data_path("script/text/shape_attributes.txt")}}));
    EXPECT_EQ(shell->launchFailures(), 0);
    const Zantiq::Orvella::Picture::shape& d = Shapes::shape_defaults();
    EXPECT_EQ(d.stroke_color, 0x0080FFu);
    EXPECT_EQ(d.fill_color, 0x0A141Eu);
    EXPECT_EQ(d.stroke_width, 5 << 15);
    EXPECT_EQ(d.cap_join, 0x21);
    EXPECT_EQ(Shapes::shape_prefs_u32(Shapes::ShapePrefs::stroke_width), uint32_t(5 << 15));
    // What is stored is the record in memory, byte for byte.
    Handle stored = OrvellaSettings::GetByOstAndId(Shapes::kShapePrefsType, Shapes::kShapePrefsId);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(GetHandleSize(stored), Size(Shapes::kShapePrefsBytes));
    EXPECT_EQ(std::memcmp(*stored, Shapes::shapes_preferences(), Shapes::kShapePrefsBytes), 0);
    DisposeHandle(stored);
}

} // namespace app_test
