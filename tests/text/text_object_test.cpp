// The text object: its state after construction, the scaling from size and
// ratio, the setters' tolerance, the angle in the curve modes, text changes
// and the owner layer's bounds, fonts, the shadow kinds and detached copies.
#include "text/text_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "picture/picture.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "text/text_host.h"
#include "text/text_placement.h"
#include "text_layer_fixture.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_object_cases {

using text_fixture::Layer;
using text_fixture::OwnFontList;

TEST(TextObject, ANewTextIsCentredOnItsLayerAtTheToolsSize) {
    Layer l;
    Text::CText& t = l.text();
    ASSERT_FALSE(t.failed);
    EXPECT_NEAR(t.SizeFactor(), 0.68078f, 1e-5f) << "72 pixels per inch";
    EXPECT_EQ(t.pointSize, 24.0f);
    EXPECT_NEAR(t.pixelSize, 16.3387f, 1e-4f);
    const ShapeKernel::DTMasterAffine2D& m = t.placement->master;
    EXPECT_EQ(m.scale_horizontal, 1.0);
    EXPECT_EQ(m.scale_vertical, 1.0);
    // The division is done in float and only then widened. Dividing in double could differ in the
    // last bits and fail this exact comparison.
    EXPECT_EQ(m.scale, double(t.pixelSize / 24.0f));
    EXPECT_EQ(t.justification, 0);
    EXPECT_EQ(t.placement->hJust, 0);
    Point origin;
    t.GetCenter(origin);
    // The layer spans 20 to 60 across and 10 to 30 down, so its centre is (40, 20).
    EXPECT_EQ(origin.h, 40);
    EXPECT_EQ(origin.v, 20);
    EXPECT_FALSE(t.ResetPosition()) << "already on the layer's centre";
    Utility::Vector2D shadow;
    t.GetShadowOffset(shadow);
    EXPECT_EQ(shadow.x, 4.0f);
    EXPECT_EQ(t.shadowOffsetV, 4);
    EXPECT_NE(t.font, nullptr) << "the font list's fallback face";
    EXPECT_EQ(t.curve.owner, &t);
}

TEST(TextObject, ScalingSplitsTheSizeByTheRatio) {
    Layer l;
    Text::CText& t = l.text();
    t.SetPixelSize(24.0f);
    // The two sizes differ by SizeFactor alone: 24 pixels make about 35.25 points at 0.68078.
    EXPECT_NEAR(t.pointSize, 24.0f / t.SizeFactor(), 1e-5f);
    t.SetRatio(0.25f); // narrow: W = 24 x 0.75 / 12 = 1.5 > H = 0.5
    // The reference stays bound to the placement's own master, so each setter below shows through
    // it without another fetch.
    const ShapeKernel::DTMasterAffine2D& m = t.placement->master;
    EXPECT_NEAR(m.scale, 1.5, 1e-6);
    EXPECT_NEAR(m.scale_horizontal, 1.0 / 3.0, 1e-6);
    EXPECT_EQ(m.scale_vertical, 1.0);
    // The shares swap, to 0.5 and 1.5. The larger one always becomes the common scale, and the
    // smaller divided by it, 0.5 / 1.5, goes to the one factor that is not 1.
    t.SetRatio(0.75f);
    EXPECT_NEAR(m.scale, 1.5, 1e-6);
    EXPECT_EQ(m.scale_horizontal, 1.0);
    EXPECT_NEAR(m.scale_vertical, 1.0 / 3.0, 1e-6);
    t.SetSlant(0.2f);
    EXPECT_NEAR(m.slant, 0.2, 1e-7);
}

TEST(TextObject, FloatSettersIgnoreChangesWithinTheTolerance) {
    Layer l;
    Text::CText& t = l.text();
    // Pairing a setter with the field it writes lets one loop check both the result and the stored
    // value.
    struct Case {
        bool (Text::CText::*set)(float);
        float Text::CText::*field;
        float within, beyond;
    };
    // A change of 0.005 is still ignored and one of 0.01 is taken. For opacity, 1.004 also lies
    // above the range's upper end of 1.
    const Case cases[] = {
        {&Text::CText::SetOpacity, &Text::CText::opacity, 1.004f, 0.99f},
        {&Text::CText::SetBlurAmplitude, &Text::CText::blurAmount, 0.004f, 0.01f},
        {&Text::CText::SetMotionDirection, &Text::CText::motionDirection, -0.004f, 0.5f},
        {&Text::CText::SetShadowOpacity, &Text::CText::shadowOpacity, 0.996f, 0.5f},
        {&Text::CText::SetShadowBlurAmplitude, &Text::CText::shadowBlurAmount, 0.005f, 2.0f},
        {&Text::CText::SetShadowMotionDirection, &Text::CText::shadowMotionDirection, 0.001f, 1.0f},
    };
    for (const Case& c : cases) {
        const float before = t.*c.field;
        EXPECT_FALSE((t.*c.set)(c.within)) << c.within;
        EXPECT_EQ(t.*c.field, before);
        EXPECT_TRUE((t.*c.set)(c.beyond)) << c.beyond;
        EXPECT_EQ(t.*c.field, c.beyond);
    }
    EXPECT_NEAR(t.placement->body.opacity, 0.99f, 1e-7f);
    // The placement keeps blur as a fraction of 36 units, so an amount of 0.01 becomes about
    // 0.00028. The blur method decides which of focus and mbAmount carries it, and the other is
    // set to 0.
    EXPECT_NEAR(t.placement->body.focus, 0.01f / 36.0f, 1e-9f) << "defocus takes the amount";
    EXPECT_TRUE(t.SetBlurMethod(1));
    EXPECT_EQ(t.placement->body.focus, 0.0f);
    EXPECT_NEAR(t.placement->body.mbAmount, 0.01f / 36.0f, 1e-9f) << "motion blur takes it";
    EXPECT_FALSE(t.SetBlurMethod(1));
    // The loop left opacity at 0.99, so the first reset has something to change and the second has
    // not.
    EXPECT_TRUE(t.ResetOpacity());
    EXPECT_FALSE(t.ResetOpacity());
}

// What the editor asks of a text is held to the range the text layer
// record reads: the nearest value within it, and no number changes nothing.
TEST(TextObject, SettersKeepEachParameterWithinItsRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        bool (Text::CText::*set)(float);
        float Text::CText::*field;
        float asked, kept;
    };
    // A size of 0 becomes the smallest positive step, 1 / 65536, while a negative size such as -24
    // is kept as it is. Where NaN is asked, the expected value is the one a new text starts with.
    const Case cases[] = {
        {&Text::CText::SetPointSize, &Text::CText::pointSize, 1e30f, 32767.0f},
        {&Text::CText::SetPointSize, &Text::CText::pointSize, -1e30f, -32767.0f},
        {&Text::CText::SetPointSize, &Text::CText::pointSize, 0.0f, 1.0f / 65536.0f},
        {&Text::CText::SetPointSize, &Text::CText::pointSize, -24.0f, -24.0f},
        {&Text::CText::SetPointSize, &Text::CText::pointSize, nan, 24.0f},
        {&Text::CText::SetRatio, &Text::CText::ratio, 1e30f, 32767.0f},
        {&Text::CText::SetAngle, &Text::CText::angle, -1e30f, -32767.0f},
        {&Text::CText::SetSlant, &Text::CText::slant, std::numeric_limits<float>::infinity(),
         32767.0f},
        {&Text::CText::SetTracking, &Text::CText::tracking, 1e30f, 910.0f},
        {&Text::CText::SetTracking, &Text::CText::tracking, -2000.0f, -910.0f},
        {&Text::CText::SetTracking, &Text::CText::tracking, nan, 0.0f},
        {&Text::CText::SetLeading, &Text::CText::leading, 1e30f, 32767.0f},
        {&Text::CText::SetOpacity, &Text::CText::opacity, 2.0f, 1.0f},
        {&Text::CText::SetOpacity, &Text::CText::opacity, -1.0f, 0.0f},
        {&Text::CText::SetBlurAmplitude, &Text::CText::blurAmount, 1e30f, 100.0f},
        {&Text::CText::SetBlurAmplitude, &Text::CText::blurAmount, 900.0f, 100.0f},
        {&Text::CText::SetBlurAmplitude, &Text::CText::blurAmount, -3.0f, 0.0f},
        {&Text::CText::SetMotionDirection, &Text::CText::motionDirection, 1e30f, 32767.0f},
        {&Text::CText::SetShadowOpacity, &Text::CText::shadowOpacity, nan, 1.0f},
        {&Text::CText::SetShadowBlurAmplitude, &Text::CText::shadowBlurAmount, 1e30f, 100.0f},
        {&Text::CText::SetShadowMotionDirection, &Text::CText::shadowMotionDirection, -1e30f,
         -32767.0f},
    };
    for (const Case& c : cases) {
        // A new layer for each case keeps an earlier setting from passing as the value that NaN
        // leaves in place. The setter's result is not checked, since some cases end on the value
        // already held.
        Layer l;
        Text::CText& t = l.text();
        (t.*c.set)(c.asked);
        EXPECT_EQ(t.*c.field, c.kept) << c.asked;
    }
    Layer l;
    Text::CText& t = l.text();
    t.SetPixelSize(1e30f);
    EXPECT_EQ(t.pointSize, 32767.0f);
    // The pixel size is derived again from the limited point size, about 22307, and does not keep
    // the number asked for.
    EXPECT_EQ(t.pixelSize, 32767.0f * t.SizeFactor());
    // Each component is judged on its own: x stops at its limit while y, not a number, keeps the 4
    // it had.
    t.SetShadowOffset(Utility::Vector2D{1e30f, nan});
    Utility::Vector2D offset;
    t.GetShadowOffset(offset);
    EXPECT_EQ(offset.x, 32767.0f);
    EXPECT_EQ(offset.y, 4.0f) << "no number keeps the offset";
    t.SetCenter(Utility::Vector2D{-1e30f, 12.5f});
    Utility::Vector2D centre;
    t.GetCenter(centre);
    EXPECT_EQ(centre.x, -32767.0f);
    EXPECT_EQ(centre.y, 12.5f);
}

TEST(TextObject, TheAngleGoesToTheCurveOutsideTheStraightMode) {
    Layer l;
    Text::CText& t = l.text();
    t.SetAngle(0.5f);
    EXPECT_NEAR(t.placement->master.angle, 0.5, 1e-7);
    // The mode is written straight to the field, so no scaling runs and the master still holds the
    // straight mode's 0.5.
    t.curveMode = 2;
    t.SetAngle(1.0f);
    EXPECT_EQ(t.angle, 1.0f);
    EXPECT_NEAR(t.placement->master.angle, 0.5, 1e-7) << "stored, not applied";
    EXPECT_EQ(t.curve.RotationCosine(), 1.0f);
    // A new size runs the scaling, which takes the turn out of the master and gives it to the
    // curve. With both set the text would be turned twice.
    t.SetPointSize(30.0f);
    EXPECT_EQ(t.placement->master.angle, 0.0);
    EXPECT_NEAR(t.curve.RotationSine(), std::sin(1.0f), 1e-6f)
        << "the next scaling hands it to the curve";
}

TEST(TextObject, ChangingTheTextRebuildsItsCharactersAndTheLayerBounds) {
    Layer l;
    Text::CText& t = l.text();
    // A new text is already empty, so asking for an empty one changes nothing and returns false.
    EXPECT_FALSE(t.ChangeText(TKvoStringUTF8())) << "the current text";
    const Rect before = l.layer.bounds;
    t.UpdateFloaterBounds();
    EXPECT_EQ(l.layer.bounds.left, before.left)
        << "an empty text has null bounds and leaves the layer";
    EXPECT_EQ(l.layer.bounds.bottom, before.bottom);
    // No call to UpdateFloaterBounds follows, so the new layer bounds checked below come from
    // ChangeText itself.
    ASSERT_TRUE(t.ChangeText(TKvoStringUTF8("Hi")));
    EXPECT_EQ(t.GetCharCount(), 2u);
    TKvoStringUTF8 placed;
    t.GetText(placed);
    EXPECT_TRUE(placed == TKvoStringUTF8("Hi"));
    ShapeKernel::DTBounds shown;
    t.GetDisplayBounds(&shown);
    ASSERT_FALSE(shown.Null());
    Utility::CRect r;
    shown.ConvertToRect(r);
    // The rectangle grows by one on every side, so left goes down by 1 and bottom up by 1. The
    // layer's h must follow the new left edge.
    EXPECT_EQ(l.layer.bounds.left, r.left - 1) << "the layer covers the text and one pixel more";
    EXPECT_EQ(l.layer.bounds.bottom, r.bottom + 1);
    EXPECT_EQ(l.layer.h, l.layer.bounds.left);
    EXPECT_TRUE(l.layer.cache_dirty);

    // Only the requested text is altered here; the placed characters still spell "Hi". The request
    // therefore differs from the stored one and returns true, yet the placement already matches
    // and its character objects stay.
    t.text = TKvoStringUTF8("x");
    const Text::CCharacter* first = t.placement->characters[0].get();
    EXPECT_TRUE(t.ChangeText(TKvoStringUTF8("Hi"))) << "a new request equal to the placed text";
    EXPECT_EQ(t.placement->characters[0].get(), first) << "is taken without a rebuild";
}

TEST(TextObject, FontsComeFromTheFontList) {
    Layer l;
    Text::CText& t = l.text();
    ShapeKernel::CFont* start = t.font;
    // The results are -1 for no font and 0 for the font already set.
    EXPECT_EQ(t.ChangeFont(nullptr), -1);
    EXPECT_EQ(t.ChangeFont(start), 0);
    EXPECT_EQ(t.TryToChangeFont(TKvoStringUTF8("No Such Face 9d2c")), 0)
        << "the default font, which the text already has";
    // This is the list the registered host hands out, so the pointer loaded here can be compared
    // with the one the text finds by name.
    ShapeKernel::CFont* dejavu = l.fonts.List().LoadFont(TKvoStringUTF8("DejaVu Sans Mono"));
    ASSERT_NE(dejavu, nullptr);
    if (dejavu == start) GTEST_SKIP() << "the fallback face is the one asked for";
    EXPECT_EQ(t.TryToChangeFont(TKvoStringUTF8("DejaVu Sans Mono")), 1);
    EXPECT_EQ(t.font, dejavu);
    EXPECT_EQ(t.placement->font, dejavu);
    // The result is 0 although the font does go back to the default, so 0 does not mean that the
    // text kept its font.
    EXPECT_EQ(t.TryToChangeFont(TKvoStringUTF8("No Such Face 9d2c")), 0);
    EXPECT_EQ(t.font, start);
}

TEST(TextObject, ShadowKindsSetThePlacementsFlags) {
    Layer l;
    Text::CText& t = l.text();
    // A new text has shadow method 0, and setting the same method again reports no change.
    EXPECT_FALSE(t.SetShadowMethod(0));
    ASSERT_TRUE(t.SetShadowMethod(1));
    EXPECT_TRUE(t.placement->shadowOn);
    EXPECT_TRUE(t.placement->shadowOutside);
    ASSERT_TRUE(t.SetShadowMethod(2));
    EXPECT_TRUE(t.placement->shadowOn);
    EXPECT_FALSE(t.placement->shadowOutside);
    EXPECT_TRUE(t.placement->insideShadow);
    // A Point lists v before h, so this moves the shadow up by 2 and right by 3: from (4, 4) to v
    // 2 and h 7.
    EXPECT_TRUE(t.MoveShadowPosition(Point{-2, 3}));
    EXPECT_EQ(t.shadowOffsetH, 7);
    EXPECT_EQ(t.shadowOffsetV, 2);
    EXPECT_FALSE(t.MoveShadowPosition(Point{0, 0}));
    EXPECT_TRUE(t.ResetShadowPosition());
    EXPECT_FALSE(t.ResetShadowPosition());
}

// A shadow dragged past the 16-bit offsets stops at their ends, where the
// stored record still holds it, instead of wrapping to the other side.
TEST(TextObject, AShadowDraggedPastTheSixteenBitOffsetsStopsAtTheirEnds) {
    Layer l;
    Text::CText& t = l.text();
    t.SetShadowPosition(Point{32760, -32760});
    // The sums would be 32860 and -32860, outside the range of -32768 to 32767.
    EXPECT_TRUE(t.MoveShadowPosition(Point{100, -100}));
    EXPECT_EQ(t.shadowOffsetV, 32767);
    EXPECT_EQ(t.shadowOffsetH, -32768);
    Utility::Vector2D offset;
    t.GetShadowOffset(offset);
    EXPECT_EQ(offset.x, -32768.0f);
    EXPECT_EQ(offset.y, 32767.0f);
    // Moving back counts from the stored ends and not from the overshoot: 32767 - 32767 = 0 and
    // -32768 + 32767 = -1.
    EXPECT_TRUE(t.MoveShadowPosition(Point{-32767, 32767}));
    EXPECT_EQ(t.shadowOffsetV, 0);
    EXPECT_EQ(t.shadowOffsetH, -1);
}

TEST(TextObject, ADetachedCopyTakesEveryFieldButTheCompositeMethods) {
    Layer l;
    Text::CText& t = l.text();
    t.SetPointSize(40.0f);
    t.SetRatio(0.3f);
    t.SetOpacity(0.5f);
    t.SetShadowMethod(1);
    // Any value but the default 0 will do; the copy's 0 below shows that this field was left out.
    t.SetCompositeMethod(5);
    t.ChangeText(TKvoStringUTF8("ab"));
    // The copy begins without a layer and takes the source's owner in Clone. Declared after l, it
    // is destroyed while the layer and the fonts still exist.
    Text::CText copy(nullptr, nullptr, nullptr);
    ASSERT_TRUE(copy.Clone(t));
    EXPECT_EQ(copy.owner, &l.layer);
    EXPECT_EQ(copy.pointSize, 40.0f);
    EXPECT_EQ(copy.ratio, 0.3f);
    EXPECT_EQ(copy.opacity, 0.5f);
    EXPECT_EQ(copy.shadowMethod, 1);
    EXPECT_TRUE(copy.placedText == TKvoStringUTF8("ab"));
    EXPECT_EQ(copy.compositeMethod, 0);
    // The curve's back pointer must name the copy. Taken over with the other fields it would point
    // at the source text.
    EXPECT_EQ(copy.curve.owner, &copy);
}

} // namespace text_object_cases
