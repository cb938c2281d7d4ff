// The gradients panel: the spirality slider's scale there and back, the
// type switches, the preview's compositing over white, the angle and
// spirality handed to the current gradient and back, the panel left unbound
// without the gradient library, and the gradient code reaching it through
// the forwarder the palettes register.
#include "content/types/typed_libraries.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "content/types/paper.h"
#include "databinding/data_source.h"
#include "palettes/gradients_palette.h"
#include "palettes/preview_pixels.h"
#include "support/test_support.h"

#include "palette_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace gradients_palette_test {
namespace {

namespace C = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;
using Zantiq::Orvella::Palettes::GradientsPalette;
using Zantiq::Orvella::Palettes::PositionToSpirality;
using Zantiq::Orvella::Palettes::SpiralityToPosition;
using orvella_test::ScopedSlot;
using palette_test::Features;
using palette_test::Notices;
using palette_test::registered_source;

constexpr int32_t kOne = 65536;

TEST(GradientSpiralityScale, ThereAndBack) {
    struct Case {
        int32_t spirality;
        int tolerance;
    } cases[] = {{kOne, 0}, {2 * kOne, 0}, {3 * kOne, 2}, {10 * kOne, 2}, {kOne / 2, 1}};
    for (const Case& c : cases) {
        const int32_t position = SpiralityToPosition(c.spirality);
        EXPECT_GE(position, 0);
        EXPECT_LE(std::abs(PositionToSpirality(position, false) - c.spirality), c.tolerance) << c.spirality;
        EXPECT_LE(std::abs(PositionToSpirality(position, true) + c.spirality), c.tolerance) << c.spirality;
        // Once more changes nothing.
        const int32_t once = PositionToSpirality(position, false);
        EXPECT_EQ(PositionToSpirality(SpiralityToPosition(once), false), once) << c.spirality;
    }
    EXPECT_EQ(SpiralityToPosition(-kOne), SpiralityToPosition(kOne));
    // The pieces meet at spirality 2, position ln 2; position 1 is e.
    EXPECT_EQ(SpiralityToPosition(2 * kOne), 45426);
    EXPECT_NEAR(PositionToSpirality(kOne, false) / 65536.0, std::exp(1.0), 1.0 / 65536);
    EXPECT_EQ(SpiralityToPosition(1), 0);
}

TEST(GradientPreviewPixels, ComposedOverWhiteInTheBuffersByteOrder) {
    struct Case {
        uint32_t rendered, shown;
    } cases[] = {
        {0x00A1B2C5u, 0xFFC5B2A1u}, // opaque keeps its colour
        {0xFF102030u, 0xFFFFFFFFu}, // transparent is white
        {0x80000000u, 0xFF808080u}, // a = 127: 0 becomes 255 x 128 / 255
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zantiq::Orvella::Palettes::OverWhiteDisplayWord(c.rendered), c.shown) << std::hex << c.rendered;
    // The weave and pattern previews ignore the top byte.
    EXPECT_EQ(Zantiq::Orvella::Palettes::OpaqueDisplayWord(0x37A1B2C5u), 0xFFC5B2A1u);
}

// A fresh panel and gradient settings for each test.
class GradientsPanel : public ::testing::Test {
protected:
    void SetUp() override {
        GradientsPalette::Discard();
        C::ramp_angle() = C::kRampQuarterTurn;
        C::ramp_spirality() = kOne;
        C::ramp_type_index() = C::kRampLinear;
    }
    void TearDown() override { GradientsPalette::Discard(); }
    static GradientsPalette& Panel() { return *GradientsPalette::instance(); }
    Features features;
};

TEST_F(GradientsPanel, BeforeInitializeItHoldsItsFirstValues) {
    GradientsPalette& panel = Panel();
    EXPECT_TRUE(registered_source<bool>("selected-gradient-has-angle")->getValue());
    EXPECT_TRUE(registered_source<bool>("selected-gradient-has-spirality")->getValue());
    EXPECT_EQ(registered_source<int>("selected-gradient-spirality")->getValue(), kOne);
    EXPECT_EQ(registered_source<int>("selected-gradient-angle")->getValue(), 0);
    EXPECT_FALSE(registered_source<bool>("selected-gradient-spirality-negative")->getValue());
    EXPECT_EQ(registered_source<std::wstring>("selected-gradient-name")->getValue(), L"");
    EXPECT_EQ(registered_source<Zantiq::Orvella::Platform::ImageBuffer*>("selected-gradient-preview")->getValue(),
              &panel.mPreviewImage);
    Notices preview(&panel.mPreview);
    panel.needUpdatePreview();
    EXPECT_EQ(preview.heard, 1);
    panel.updateSelectors(nullptr);
}

TEST_F(GradientsPanel, TheTypeSetsWhetherTheAngleAndTheSpiralityApply) {
    GradientsPalette& panel = Panel();
    DB::DataSource<short> type("", 0, false);
    struct Case {
        short type;
        bool angle, spirality;
    } cases[] = {{2, false, false}, {0, true, false}, {3, true, true}, {1, true, false}, {7, true, false},
                 {2, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        type.setValue(c.type, nullptr);
        panel.onSelectedGradientTypeChanged(&type);
        EXPECT_EQ(panel.mHasAngle.getValue(), c.angle) << c.type;
        EXPECT_EQ(panel.mHasSpirality.getValue(), c.spirality) << c.type;
    }
    // A source of another type changes nothing.
    DB::DataSource<int> wrong("", 3, false);
    panel.onSelectedGradientTypeChanged(&wrong);
    EXPECT_FALSE(panel.mHasSpirality.getValue());
}

TEST_F(GradientsPanel, TheAngleAndTheSpiralityGoBothWays) {
    features.on.insert(C::GradientLibraryTraits::kFeature);
    ScopedSlot<Registered<C::IGradientControls>> controlsSlot{nullptr};
    ScopedSlot<Registered<C::IContentPanels>> panelsSlot{nullptr};
    Zantiq::Orvella::Palettes::ConnectGradientsPalette();
    GradientsPalette& panel = Panel();
    panel.Initialize();
    // Taken from the current gradient; binding it handed back the same.
    EXPECT_EQ(panel.mAngle.getValue(), C::kRampQuarterTurn);
    EXPECT_EQ(C::ramp_angle(), C::kRampQuarterTurn);
    EXPECT_EQ(C::ramp_spirality(), kOne);
    ASSERT_EQ(panel.mPreviewImage.width, 128u);

    // The palette's angle reaches the gradient.
    panel.mAngle.setValue(51472, nullptr);
    EXPECT_EQ(C::ramp_angle(), 51472);
    // The gradient's own angle again notifies nobody.
    Notices angle(&panel.mAngle);
    panel.setGradientAngle(51472);
    EXPECT_EQ(angle.heard, 0);
    C::set_grad_angle(30000, false);
    EXPECT_EQ(panel.mAngle.getValue(), 30000);

    // A negative spirality: the position of its magnitude and the sign; the
    // gradient keeps the value the slider stands for.
    C::set_grad_spirality(-kOne, false);
    EXPECT_EQ(panel.mSpirality.getValue(), SpiralityToPosition(kOne));
    EXPECT_TRUE(panel.mSpiralityNegative.getValue());
    EXPECT_EQ(C::ramp_spirality(), -kOne);
    // The slider and the sign from the palette.
    panel.mSpiralityNegative.setValue(false, nullptr);
    EXPECT_EQ(C::ramp_spirality(), kOne);
    panel.mSpirality.setValue(kOne, nullptr);
    EXPECT_EQ(C::ramp_spirality(), PositionToSpirality(kOne, false));
    // Spirality 1/65536 is position 0: the sign stays, 0 goes back.
    panel.mSpiralityNegative.setValue(true, nullptr);
    C::set_grad_spirality(1, false);
    EXPECT_EQ(panel.mSpirality.getValue(), 0);
    EXPECT_TRUE(panel.mSpiralityNegative.getValue());
    EXPECT_EQ(C::ramp_spirality(), 0);
}

TEST_F(GradientsPanel, WithoutTheGradientLibraryThePaletteDoesNotReachTheGradient) {
    GradientsPalette& panel = Panel();
    panel.Initialize();
    ASSERT_EQ(panel.mPreviewImage.width, 128u);
    for (unsigned long i = 0; i < 128 * 128; ++i) ASSERT_EQ(panel.mPreviewImage.pixels[i], 0xFFFFFFFFu) << i;
    EXPECT_EQ(panel.mName.getValue(), L"");
    panel.mAngle.setValue(51472, nullptr);
    EXPECT_EQ(C::ramp_angle(), C::kRampQuarterTurn);
}

// What the controls registered before the panel hear.
struct EarlierControls : C::IGradientControls {
    void needUpdatePreview() override { ++previews; }
    void update_short(short category, short value, bool) override {
        if (category == C::kGradTypeCategory) type = value;
    }
    int previews = 0;
    short type = -1;
};

TEST_F(GradientsPanel, TheGradientCodeReachesThePanelAndTheControlsRegisteredBefore) {
    features.on.insert(C::GradientLibraryTraits::kFeature);
    EarlierControls earlier;
    ScopedSlot<Registered<C::IGradientControls>> controlsSlot{&earlier};
    ScopedSlot<Registered<C::IContentPanels>> panelsSlot{nullptr};
    Zantiq::Orvella::Palettes::ConnectGradientsPalette();
    GradientsPalette& panel = Panel();
    panel.Initialize();
    Notices preview(&panel.mPreview);
    C::external_set_ramp_type(C::kRampSpiral);
    EXPECT_EQ(earlier.type, C::kRampSpiral);
    EXPECT_GE(earlier.previews, 1);
    EXPECT_GE(preview.heard, 1);
    // The preview shows the spiral, laid over white, opaque.
    const auto* pixels = panel.mPreviewImage.pixels;
    ASSERT_NE(pixels, nullptr);
    bool differs = false;
    for (unsigned long i = 0; i < 128 * 128; ++i) {
        ASSERT_EQ(pixels[i] >> 24, 0xFFu);
        differs = differs || pixels[i] != pixels[0];
    }
    EXPECT_TRUE(differs);
    C::set_grad_angle(40000, false);
    EXPECT_EQ(panel.mAngle.getValue(), 40000);
}

} // namespace
} // namespace gradients_palette_test
