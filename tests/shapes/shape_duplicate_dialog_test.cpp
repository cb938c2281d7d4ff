// The Set Duplicate Transformation dialog (values held to their ranges, the
// scales kept together while the aspect ratio is, OK storing and recording
// the transform, Cancel leaving it) and the Average Points dialog's axes.
#include "../layerops/layer_script_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "databinding/data_source_registry.h"
#include "layerops/reference_layers.h"
#include "shapes/shape_average.h"
#include "shapes/shape_duplicate_dialog.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_duplicate_dialog_cases {

namespace Ops = Zantiq::Orvella::LayerOps;
namespace DB = Zantiq::Orvella::DataBinding;

constexpr double kHalfTurn = 3.14159265358979323846;

// Gives an angle as 16.16 fixed-point radians, the unit of the dialog's angle sources: 45 degrees
// becomes 51472. Rounding is symmetric about zero, so -90 is exactly the negative of 90.
int Radians(double degrees) { return int(std::lround(degrees / 180.0 * kHalfTurn * 65536.0)); }

// Finds a dialog's value by its registered name. The result is null when the name is not
// registered or its source holds another type, so T must match exactly.
template <class T> DB::DataSource<T>* Source(const char* name) {
    return dynamic_cast<DB::DataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
}

// The duplicate transform and the averaging axes are shared program state which these tests
// overwrite. The transform is saved and restored around each test, and the axes go back to their
// default value.
class DuplicateDialogTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        (void)Document(50, 50); // the player wants a document to play on
        saved = Ops::duplicate_transform();
    }
    void TearDown() override {
        Ops::duplicate_transform() = saved;
        Shapes::averaging_axes() = {};
        LayerTokens::TearDown();
    }
    // Runs the dialog; `work` plays the user while it is shown.
    std::string Run(const std::function<int(Shapes::DialogSetDuplicateTransformation&)>& work, bool expect) {
        // Opened before the dialog runs, so that a line recorded on OK is caught. A cancelled run
        // gives an empty string.
        orvella_test::RecordingChannel channel;
        Shapes::DialogSetDuplicateTransformation dialog;
        // execute is handed a function in place of the real window. It receives the layout's name,
        // and its return value stands for the button: 1 is OK, 0 is Cancel.
        EXPECT_EQ(dialog.execute([&](const std::wstring& layout) {
            EXPECT_EQ(layout, Shapes::kDuplicateTransformLayout);
            return work(dialog);
        }),
                  expect);
        return channel.text();
    }
    Picture::ref_trans saved;
};

TEST_F(DuplicateDialogTest, OkStoresTheHeldValuesAndRecordsThem) {
    // Expected scales are 16.16: 10 is 0xA0000, and 0.01 is 655.36, truncated to 655. Slant stops
    // at 89 degrees either way, short of 90, where its tangent has no finite value.
    const struct Case {
        const char* what;
        double h_scale, v_scale;
        bool aspect;
        double rotation, slant;
        int32_t want_h, want_v;
        double want_rotation, want_slant;
    } cases[] = {
        {"as it opens", 1, 1, true, 0, 0, 0x10000, 0x10000, 0, 0},
        {"a scale of 20 is held to 10, the vertical follows", 20, 3, true, 0, 0, 0xA0000, 0xA0000, 0, 0},
        {"a scale of 0 is held to 0.01", 0, 2, false, 0, 0, 655, 0x20000, 0, 0},
        {"a rotation of 400 degrees is held to 360, a slant of 90 to 89", 1, 1, true, 400, 90, 0x10000, 0x10000, 360,
         89},
        {"negative angles", 1, 1, true, -30, -95, 0x10000, 0x10000, -30, -89},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Shapes::duplicate_transform_values held;
        const std::string recorded = Run(
            [&](Shapes::DialogSetDuplicateTransformation& d) {
                // Set before the scales, because it decides whether writing one scale changes the
                // other. In the row with 20 and 3, the ratio is kept and the 3 is never written: a
                // write to the vertical would replace the horizontal's 20.
                d.mAspect.setValue(k.aspect, nullptr);
                d.mHScale.setValue(int(k.h_scale * 65536), nullptr);
                if (!k.aspect) d.mVScale.setValue(int(k.v_scale * 65536), nullptr);
                d.mRotation.setValue(Radians(k.rotation), nullptr);
                d.mSlant.setValue(Radians(k.slant), nullptr);
                held = d.held_values();
                return 1;
            },
            true);
        EXPECT_EQ(held.h_scale, k.want_h);
        EXPECT_EQ(held.v_scale, k.want_v);
        EXPECT_NEAR(held.rotation_degrees, k.want_rotation, 0.01);
        EXPECT_NEAR(held.slant_degrees, k.want_slant, 0.01);
        const Picture::ref_trans& t = Ops::duplicate_transform();
        EXPECT_EQ(t.dest_x, 100 * 65536) << "the offsets as the dialog opened";
        EXPECT_EQ(t.dest_y, 100 * 65536);
        const Ops::standard_xform s = Ops::transform_to_standard_xform(t);
        // Read back through the matrix, a steep slant loses a little.
        EXPECT_NEAR(s.h_scale, k.want_h, k.want_h / 500 + 2);
        EXPECT_NEAR(s.v_scale, k.want_v, k.want_v / 500 + 2);
        // The line records the held angles as they are, as many decimals as
        // they take.
        char line[200];
        // Builds just the part of the line whose format is fixed, with scales padded to eight
        // characters and three decimals. The angles vary in length, so they are read back as
        // numbers, slant first.
        std::snprintf(line, sizeof line,
                      "set_duplicate_transform h_offset 100.00 v_offset 100.00 h_scale %8.3f v_scale %8.3f slant ",
                      k.want_h / 65536.0, k.want_v / 65536.0);
        ASSERT_EQ(recorded.rfind(line, 0), 0u) << recorded;
        double slant = 0, angle = 0;
        ASSERT_EQ(std::sscanf(recorded.c_str() + std::strlen(line), "%lf angle %lf", &slant, &angle), 2) << recorded;
        EXPECT_DOUBLE_EQ(slant, held.slant_degrees) << recorded;
        EXPECT_DOUBLE_EQ(angle, held.rotation_degrees) << recorded;
        // The recorded line plays back to the same transform.
        const Picture::ref_trans stored = t;
        Ops::duplicate_transform() = saved;
        ASSERT_TRUE(Play(recorded)) << recorded;
        EXPECT_EQ(std::memcmp(&Ops::duplicate_transform(), &stored, sizeof stored), 0);
    }
}

TEST_F(DuplicateDialogTest, TheScalesGoTogetherWhileTheAspectRatioIsKept) {
    (void)Run(
        [](Shapes::DialogSetDuplicateTransformation& d) {
            d.mHScale.setValue(0x20000, nullptr);
            EXPECT_EQ(d.mVScale.getValue(), 0x20000) << "the vertical follows";
            d.mVScale.setValue(0x30000, nullptr);
            EXPECT_EQ(d.mHScale.getValue(), 0x30000) << "and the horizontal";
            d.mAspect.setValue(false, nullptr);
            d.mVScale.setValue(0x8000, nullptr);
            EXPECT_EQ(d.mHScale.getValue(), 0x30000) << "free once the ratio is not kept";
            d.mAspect.setValue(true, nullptr);
            // The vertical stood at 0x8000 when the ratio was switched back on, so this shows
            // which of the two scales gives way.
            EXPECT_EQ(d.mVScale.getValue(), 0x30000) << "keeping it again copies the horizontal";
            return 0;
        },
        false);
    // Not shown: the listeners leave the sources alone.
    Shapes::DialogSetDuplicateTransformation idle;
    // This dialog was never executed, so changing one scale must not reach the other. The vertical
    // stays at its initial 1.0.
    idle.mHScale.setValue(0x40000, nullptr);
    EXPECT_EQ(idle.mVScale.getValue(), 0x10000);
}

TEST_F(DuplicateDialogTest, CancelLeavesTheTransformAndRecordsNothing) {
    // A copy, not a reference, or the comparison at the end would be of the transform with itself.
    const Picture::ref_trans before = Ops::duplicate_transform();
    EXPECT_EQ(Run(
                  [](Shapes::DialogSetDuplicateTransformation& d) {
                      d.mHOffset.setValue(5 * 65536, nullptr);
                      return 0;
                  },
                  false),
              "");
    EXPECT_EQ(std::memcmp(&Ops::duplicate_transform(), &before, sizeof before), 0);
    // The angle fields show and read degrees; text that is no number is ignored.
    Shapes::DegreesFormatter degrees;
    DB::DataSource<int> angle("test-angle", Radians(45), false);
    EXPECT_EQ(degrees.represent(&angle, nullptr), L"45.00");
    degrees.parse(L"-90", &angle);
    EXPECT_EQ(angle.getValue(), Radians(-90));
    degrees.parse(L"ninety", &angle);
    // Still the -90 from the parse before: a failed parse must leave the last good value and not
    // fall back to 0.
    EXPECT_EQ(angle.getValue(), Radians(-90));
}

TEST_F(DuplicateDialogTest, TheAveragePointsDialogChoosesTheAxes) {
    // Choice 1 averages both axes, 2 only y and 3 only x. The rows depend on their order, as each
    // starts from the axes the one before it left. "7" and the cancelled "3" both follow a row
    // that set both axes, so an unwanted store of x alone would show.
    const struct {
        const wchar_t* choice;
        int answer;
        bool ok, x, y;
    } cases[] = {
        {L"2", 1, true, false, true}, {L"3", 1, true, true, false}, {L"1", 1, true, true, true},
        {L"7", 1, true, true, true},  // not a choice: the axes stay
        {L"3", 0, false, true, true}, // cancelled
    };
    Shapes::averaging_axes() = {true, true};
    for (const auto& k : cases) {
        std::wstring opened;
        const bool ok = Shapes::ask_average_axes([&](const std::wstring& layout) {
            EXPECT_EQ(layout, Shapes::kAveragePointsLayout);
            // Looked up while the dialog is being shown. If the source is not found, the answer is
            // 0, which counts as a cancel and fails the rows that expect OK.
            auto* radio = Source<std::wstring>("Dialog-Average-Points-Radio");
            if (radio == nullptr) return 0;
            opened = radio->getValue();
            radio->setValue(k.choice, nullptr);
            return k.answer;
        });
        EXPECT_EQ(ok, k.ok);
        EXPECT_EQ(Shapes::averaging_axes().x, k.x);
        EXPECT_EQ(Shapes::averaging_axes().y, k.y);
    }
    // It opens at the stored axes.
    Shapes::averaging_axes() = {false, true};
    // The opposite direction: stored axes of y alone must preselect choice 2. Returning 0 then
    // cancels, so the run changes nothing.
    std::wstring opened;
    (void)Shapes::ask_average_axes([&](const std::wstring&) {
        opened = Source<std::wstring>("Dialog-Average-Points-Radio")->getValue();
        return 0;
    });
    EXPECT_EQ(opened, L"2");
}

} // namespace shape_duplicate_dialog_cases
