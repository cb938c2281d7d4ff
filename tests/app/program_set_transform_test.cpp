// The Set Transform dialog of a reference layer in the started program
// without a window (its layout answered by the test): it opens with the
// layer's scales, angle and slant, keeps the two scales together while the
// aspect box is checked, re-shows for scales outside 1 to 1000 %, refuses a
// slant from 80 to 90 degrees, and applies the rest in one undo step that
// keeps the source's middle where it was.
#include "app/shell.h"
#include "layerops/reference_layers.h"
#include "layerops/set_transform_dialog.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_set_transform_test {

namespace Ops = Zantiq::Orvella::LayerOps;

// These tests drive the Set Transform dialog by script and check what it leaves on the layer, on
// the undo queue and in the recorded session. A test first calls Reference() to get a reference
// layer in the open document, then Run() with an answer that sets the dialog's fields and returns
// the button. The state before and after is compared through Steps() and Middle(). Each test has
// to stop when Reference() gives null, since the later lines use the layer or need it selected.
class ProgramSetTransform : public app_test::DocumentProgramTest {
protected:
    // Adds a layer and plays a free transform on it, which must leave a reference layer with a
    // source selected; null if any of these steps fails.
    Picture::layer* Reference() {
        if (shell->handle({"command", "MenuLayers|New_Layer"}) != "" ||
            Play("free_transform\n") != "")
            return nullptr;
        return Ops::is_reference_with_source(doc->selected_cruiser)
                   ? static_cast<Picture::layer*>(doc->selected_cruiser)
                   : nullptr;
    }
    // Runs the dialog; each showing calls `answer` (its result: 1 OK).
    bool Run(const std::function<int(Ops::SetTransformDialog&)>& answer) {
        // Counts the showings of this run only, so a test can tell a dialog shown again from one
        // shown once.
        shown = 0;
        Ops::SetTransformDialog& d = Ops::SetTransform();
        return d.run([&](const std::wstring& layout) {
            EXPECT_EQ(layout, Ops::kSetTransformLayout);
            ++shown;
            return answer(d);
        });
    }
    // Where the source's middle shows in the document (16.16).
    static void Middle(const Picture::layer* l, int32_t out[2]) {
        const Rect& s = l->reference_source->bounds;
        // Multiplying before halving keeps a half pixel: edges 0 and 121 give 60.5, stored as
        // 3964928. The 64-bit product keeps the multiplication from overflowing.
        out[0] = int32_t((int64_t(s.left + s.right) * 65536) >> 1);
        out[1] = int32_t((int64_t(s.top + s.bottom) * 65536) >> 1);
        Ops::reference_to_instance(l->reference_transform, out);
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    int shown = 0;
};

TEST_F(ProgramSetTransform, OpensWithTheLayersValuesAndCancelChangesNothing) {
    Picture::layer* ref = Reference();
    ASSERT_NE(ref, nullptr);
    // Taken after Reference(), so that making the layer does not count as a step of the dialog.
    const int steps = Steps();
    const Picture::ref_trans before = ref->reference_transform;
    EXPECT_FALSE(Run([this](Ops::SetTransformDialog& d) {
        EXPECT_FLOAT_EQ(d.horizontal.getValue(), 100.0f);
        EXPECT_FLOAT_EQ(d.vertical.getValue(), 100.0f);
        EXPECT_TRUE(d.aspectRatio.getValue()) << "equal scales open with the box checked";
        EXPECT_FALSE(d.fast.getValue()) << "a fresh reference shows nearest pixels";
        EXPECT_NE(d.reference.getValue().find(std::to_wstring(doc->height)), std::wstring::npos)
            << "the source's size";
        d.horizontal.setValue(300.0f, nullptr);
        return 0;
    }));
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(ref->reference_transform == before);
    // Half as wide: the box opens cleared.
    Picture::ref_trans t = before;
    // 0x8000 is 0.5 in 16.16, so the dialog has to show 50 % across while the height stays at 100
    // %.
    t.forwards_xx = 0x8000;
    // The forward matrix was changed by hand, so its inverse has to be brought into line before
    // the transform is set.
    Ops::recompute_inverse(t);
    ASSERT_TRUE(Ops::set_reference_transform(doc, ref, t, false, 0));
    (void)Run([](Ops::SetTransformDialog& d) {
        EXPECT_FLOAT_EQ(d.horizontal.getValue(), 50.0f);
        EXPECT_FALSE(d.aspectRatio.getValue());
        return 0;
    });
}

TEST_F(ProgramSetTransform, TheAspectBoxKeepsTheScalesTogetherWithinTheirRange) {
    ASSERT_NE(Reference(), nullptr);
    (void)Run([](Ops::SetTransformDialog& d) {
        d.horizontal.setValue(250.0f, nullptr);
        EXPECT_FLOAT_EQ(d.vertical.getValue(), 250.0f);
        d.horizontal.setValue(0.5f, nullptr);
        EXPECT_FLOAT_EQ(d.vertical.getValue(), 250.0f) << "below 1 % is not copied";
        // The copy works in both directions: the height typed here replaces the 0.5 left in the
        // width.
        d.vertical.setValue(40.0f, nullptr);
        EXPECT_FLOAT_EQ(d.horizontal.getValue(), 40.0f);
        d.aspectRatio.setValue(false, nullptr);
        d.vertical.setValue(60.0f, nullptr);
        EXPECT_FLOAT_EQ(d.horizontal.getValue(), 40.0f);
        return 0;
    });
}

TEST_F(ProgramSetTransform, AppliesInOneStepKeepingTheMiddleInPlace) {
    Picture::layer* ref = Reference();
    ASSERT_NE(ref, nullptr);
    int32_t before[2];
    Middle(ref, before);
    const int steps = Steps();
    orvella_test::RecordingChannel channel;
    ASSERT_TRUE(Run([](Ops::SetTransformDialog& d) {
        // The box opens checked for equal scales, so it is cleared first; otherwise the 50 set for
        // the height would also replace the 200 of the width.
        d.aspectRatio.setValue(false, nullptr);
        d.horizontal.setValue(200.0f, nullptr);
        d.vertical.setValue(50.0f, nullptr);
        d.angle.setValue(30.0f, nullptr);
        d.fast.setValue(true, nullptr);
        return 1;
    }));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Ops::kSetTransformUndo);
    EXPECT_NE(channel.text().find("set_transform retain_mask 0 interpolation 1"),
              std::string::npos);
    const Ops::standard_xform s = Ops::transform_to_standard_xform(ref->reference_transform);
    // The tolerance of 64 is about 0.001 in 16.16; 200 % is expected as 131072.
    EXPECT_NEAR(s.h_scale, 2 * 65536, 64);
    EXPECT_NEAR(s.v_scale, 65536 / 2, 64);
    // The angle is in radians as 16.16: 30 degrees is about 0.5236, or 34315.
    EXPECT_NEAR(s.angle, 30 * M_PI / 180 * 65536, 64);
    EXPECT_EQ(ref->reference_aux, 1) << "interpolated";
    int32_t after[2];
    Middle(ref, after);
    // 65536 is one pixel in 16.16, the most the middle may shift through rounding.
    EXPECT_NEAR(after[0], before[0], 65536) << "the middle stays";
    EXPECT_NEAR(after[1], before[1], 65536);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(ref->reference_transform.forwards_xx, 0x10000);
}

TEST_F(ProgramSetTransform, ScalesOutOfRangeShowItAgainAndASteepSlantIsRefused) {
    Picture::layer* ref = Reference();
    ASSERT_NE(ref, nullptr);
    int calls = 0;
    ASSERT_TRUE(Run([&](Ops::SetTransformDialog& d) {
        d.aspectRatio.setValue(false, nullptr);
        // The first showing gets a width just above the limit and the second a valid one, so the
        // run ends after two.
        d.horizontal.setValue(++calls == 1 ? 1001.0f : 150.0f, nullptr);
        return 1;
    }));
    EXPECT_EQ(shown, 2) << "shown again with the values as left";
    const struct {
        float slant;
        // 80 and 90 are both refused, so the range includes its ends; -85 is applied, so the sign
        // counts.
        bool applied;
    } cases[] = {{85, false}, {80, false}, {90, false}, {95, true}, {-85, true}};
    for (const auto& c : cases) {
        // Read again for each case, because the applied ones before it have added steps to the
        // same layer's document.
        const int steps = Steps();
        EXPECT_EQ(Run([&](Ops::SetTransformDialog& d) {
                      d.slant.setValue(c.slant, nullptr);
                      // The answer is OK in every case, so a false result comes from the refusal
                      // and not from a cancel.
                      return 1;
                  }),
                  c.applied)
            << c.slant;
        EXPECT_EQ(Steps(), steps + (c.applied ? 1 : 0)) << c.slant;
    }
}

} // namespace program_set_transform_test
