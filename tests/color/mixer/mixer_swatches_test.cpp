// The swatches: defaults and captions, the setters' index checks, and the
// pick and store clicks.
#include "color/current_color.h"
#include "databinding/color_swatch_event.h"
#include "mixer_file_fixture.h"

namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using mixer_test::MixerFileTest;
using Zantiq::Orvella::Color::CurrentColor;
using Zantiq::Orvella::DataBinding::ColorSwatchEventArgs;
using MixerSwatchTest = MixerFileTest;

// Reads the caption back through the list in the same singleton that the setters write to, so a
// caption check also shows that SetColour and the store click refreshed the text.
std::wstring Caption(int index) { return MixerSwatchColours::instance().List().getValueAtIndex((unsigned long)index); }

TEST_F(MixerSwatchTest, TheListCarriesFortyTwoCaptionsInTheirSpacing) {
    const auto& list = MixerSwatchColours::instance().List();
    EXPECT_EQ(list.count(), 42u);
    // The spacing is uneven and compared exactly: no blank after "R:" and "G:", but one after
    // "B:".
    EXPECT_EQ(Caption(0), L"R:224, G:29, B: 45");
    EXPECT_EQ(Caption(34), L"R:0, G:0, B: 0");
    EXPECT_EQ(Caption(41), L"R:255, G:255, B: 255");
    EXPECT_EQ(list.getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection);
    EXPECT_EQ(list.getKeyAtIndex(41), 41);
}

TEST_F(MixerSwatchTest, GetAndSetKeepToFortyTwoSwatches) {
    MixerSwatchColours& s = MixerSwatchColours::instance();
    EXPECT_EQ(s.GetColour(41), 0x00FFFFFFu);
    // Past index 41 the getter answers 0xFF000000, black with a full top byte, where the white
    // default of swatch 41 has a zero top byte.
    EXPECT_EQ(s.GetColour(42), 0xFF000000u);
    EXPECT_EQ(s.GetColour(65535), 0xFF000000u);
    s.SetColour(3, 0xAB102030u);
    EXPECT_EQ(s.GetColour(3), 0xAB102030u) << "stored with its top byte";
    // 0x10, 0x20 and 0x30 read 16, 32 and 48; the stored top byte 0xAB has no place in the
    // caption.
    EXPECT_EQ(Caption(3), L"R:16, G:32, B: 48");
    s.SetColourRemoveAlpha(4, 0xAB102030u);
    EXPECT_EQ(s.GetColour(4), 0x00102030u);
    // A store at index 42 has to be dropped, not appended, so the count stays 42.
    s.SetColour(42, 0x123456u);
    EXPECT_EQ(s.List().count(), 42u);
    s.SetCurrent(41);
    s.Reset();
    EXPECT_EQ(s.GetColour(3), 0x8ECB2Eu);
    EXPECT_EQ(s.Current(), 41) << "a reset keeps the current swatch";
    // 42 is refused and leaves 41 current, whereas -1 is accepted.
    s.SetCurrent(42);
    EXPECT_EQ(s.Current(), 41);
    s.SetCurrent(-1);
    EXPECT_EQ(s.Current(), -1);
}

TEST_F(MixerSwatchTest, ClicksPickOrStoreAndIgnoreSwatchesThatDoNotExist) {
    MixerSwatchColours& s = MixerSwatchColours::instance();
    CurrentColor& c = CurrentColor::instance();
    c.activateForeColor(false);
    c.setForeRGB(0x102030u);
    ColorSwatchEventArgs pick5(true, 5);
    s.onMouseClick(nullptr, &pick5);
    // Only the low 24 bits are compared, so the test leaves the top byte of foreRGB open.
    EXPECT_EQ(c.foreRGB & 0xFFFFFFu, 0x354F97u);
    EXPECT_FALSE(Mixer::State().somethingChanged) << "picking changes no swatch";

    // A missing swatch is neither picked (no black) nor stored into.
    ColorSwatchEventArgs pick42(true, 42), store42(false, 42);
    s.onMouseClick(nullptr, &pick42);
    EXPECT_EQ(c.foreRGB & 0xFFFFFFu, 0x354F97u);
    s.onMouseClick(nullptr, &store42);
    EXPECT_FALSE(Mixer::State().somethingChanged);

    // The pick left the fore colour equal to swatch 5; a different colour is needed for the store
    // to show.
    c.setForeRGB(0x102030u);
    ColorSwatchEventArgs store5(false, 5);
    s.onMouseClick(nullptr, &store5);
    EXPECT_EQ(s.GetColour(5), 0x00102030u);
    EXPECT_TRUE(Mixer::State().somethingChanged);
    EXPECT_EQ(Caption(5), L"R:16, G:32, B: 48");

    // Arguments of another kind, or none, are ignored.
    s.onMouseClick(nullptr, nullptr);
    // A plain base object carries no swatch index, so the handler has to recognise the argument's
    // kind before reading one.
    Zantiq::Orvella::DataBinding::IEventArguments other;
    s.onMouseClick(nullptr, &other);
    EXPECT_EQ(s.GetColour(5), 0x00102030u);
}

} // namespace
