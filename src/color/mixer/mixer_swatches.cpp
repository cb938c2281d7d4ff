// The mixer's 42 swatches: their colours, the list that shows them with an
// RGB caption each, and the click that picks a swatch's colour or stores the
// active colour into it.
#include "color/mixer/mixer_swatches.h"

#include "color/current_color.h"
#include "color/mixer/mixer_state.h"
#include "databinding/color_swatch_event.h"
#include "platform/core/main_thread.h"

#include <string>

namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using namespace Zantiq::Orvella;

// Words are 0xRRGGBB with a zero top byte, and the position is the swatch index. Colours repeat
// (0x3C0A4F is at 6 and 14), so a colour cannot identify a swatch. With fewer entries than the
// count, the last swatches would be black.
constexpr uint32_t kDefaultSwatches[kMixerSwatchCount] = {
    0xE01D2D, 0xF1A710, 0xFAF003, 0x8ECB2E, 0x039940, 0x354F97, //
    0x3C0A4F, 0xF5F481, 0xF9E603, 0xEC8C36, 0xE45125, 0xD1043A, //
    0xAC1C39, 0xA6242E, 0x3C0A4F, 0x531A7E, 0x03A4DD, 0x2D4374, //
    0x354F97, 0x2F3A7F, 0x1C5761, 0x8ECB2E, 0x0E9C5B, 0x4D8641, //
    0x016F3E, 0x454F33, 0xF2C536, 0xCD8D42, 0xB94B30, 0x803629, //
    0x653D32, 0x433736, 0x25191D, 0x394045, 0x000000, 0x23201F, //
    0x494747, 0x757575, 0x9C9998, 0xBEBCBC, 0xDFDDDD, 0xFFFFFF,
};

// "R:224, G:29, B: 45": no blank after R: and G:, one after B:.
std::wstring SwatchCaption(uint32_t colour) {
    // The shift binds tighter than the mask, so each term is one byte of the word; the top byte
    // does not appear in the caption.
    return L"R:" + std::to_wstring(colour >> 16 & 0xFF) + L", G:" + std::to_wstring(colour >> 8 & 0xFF) +
           L", B: " + std::to_wstring(colour & 0xFF);
}

} // namespace

// The list and the click handler are members, so neither exists until the first call here.
MixerSwatchColours& MixerSwatchColours::instance() {
    static MixerSwatchColours swatches;
    return swatches;
}

// The colours are filled in before the list is built, because the captions are made from them.
MixerSwatchColours::MixerSwatchColours()
    : m_list("color-mixer-color-swatches", -1, false),
      m_click("onColorMixerSwatchClick", this, &MixerSwatchColours::onMouseClick) {
    for (int i = 0; i < kMixerSwatchCount; ++i) m_colours[i] = kDefaultSwatches[i];
    redoDataSource();
}

// Leaves somethingChanged alone, which ResetColorMixer relies on; a caller acting for the user
// marks the change itself.
void MixerSwatchColours::Reset() {
    ORVELLA_ASSERT_MAIN_THREAD();
    for (int i = 0; i < kMixerSwatchCount; ++i) m_colours[i] = kDefaultSwatches[i];
    redoDataSource();
}

// Keeps the word as given, top byte included.
void MixerSwatchColours::SetColour(unsigned short index, unsigned int colour) {
    if (index >= kMixerSwatchCount) return;
    m_colours[index] = colour;
    redoDataSource();
}

// The index is only a byte, so a wider one must be checked before it is narrowed: 256 would arrive
// as 0.
void MixerSwatchColours::SetColourRemoveAlpha(unsigned char index, unsigned int colour) {
    if (index >= kMixerSwatchCount) return;
    m_colours[index] = colour & 0x00FFFFFFu;
    redoDataSource();
}

unsigned int MixerSwatchColours::GetColour(unsigned short index) const {
    return index < kMixerSwatchCount ? m_colours[index] : 0xFF000000u;
}

// Negative values pass, so -1 deselects, while 42 or more keeps the previous choice.
void MixerSwatchColours::SetCurrent(int index) {
    if (index < kMixerSwatchCount) m_current = index;
}

int MixerSwatchColours::Current() const { return m_current; }

void MixerSwatchColours::redoDataSource() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The clear and the additions stay between the two batchChange calls; an early return in
    // between would leave the batch open.
    m_list.batchChange(true);
    m_list.clear();
    for (int i = 0; i < kMixerSwatchCount; ++i) m_list.addBack(i, SwatchCaption(m_colours[i]), true);
    m_list.batchChange(false);
}

void MixerSwatchColours::onMouseClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Gives null for null arguments as well as for another event type, and both are ignored.
    const auto* click = dynamic_cast<const DataBinding::IColorSwatchEventArgs*>(arguments);
    if (click == nullptr) return;
    const bool pick = click->isPick();
    const uint16_t index = click->swatchIndex();
    // A swatch that does not exist is neither picked (no black) nor stored
    // into (the mixer has not changed).
    if (index >= kMixerSwatchCount) return;
    if (pick) {
        // A pick only reads the swatch, so it returns before the changed flag is set.
        Color::CurrentColor::instance().set_color_rgb(GetColour(index) & 0x00FFFFFFu, false);
        return;
    }
    Mixer::State().somethingChanged = true;
    const Color::CurrentColor& current = Color::CurrentColor::instance();
    // Falls back to the foreground colour when no active colour is set.
    const uint32_t rgb = current.activeRGB ? *current.activeRGB : current.foreRGB;
    // The index is below 42 here, so narrowing it to a byte loses nothing.
    SetColourRemoveAlpha(uint8_t(index), rgb);
}
