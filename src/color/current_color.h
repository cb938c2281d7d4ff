// The program's two painting colours, the main and the background colour,
// each kept as an RGB and an HSV word with one of them active. Every change
// is mirrored into the colour panel's data sources and pushed to the brush
// state, the neighbouring areas and the classic colour controls, and is
// recorded for scripts. The brush engine reads the words through their
// addresses, which stay put for the life of the process.
#pragma once

#include "brush/engine/brush_tracking.h"
#include "brush/engine/engine_context.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Zantiq::Orvella::Color {

// Which colour a propagation concerns.
enum e_color_selector : int {
    kActiveColor = 0,
    kMainColor = 1,
    kBackgroundColor = 2,
    kNoColor = 3, // propagation skipped
};

// The colour variability the standard strokes of the engine `context` was
// handed vary their colour with; null when there is none.
Brush::color_modify_proc standard_variability(const Brush::EngineContext& context);

// The standard colour variability of the owner's engine, with the state a
// colour asked for outside a stroke hands it: one naming that engine and the
// owner's current brush.
struct OwnersVariability {
    Brush::color_modify_proc proc = nullptr;
    Brush::BrushTrackingState asked;
    // Whether the owner's current brush varies its colour.
    bool active() { return proc != nullptr && proc(Brush::kCMPIsActive, &asked, nullptr); }
};
OwnersVariability owners_variability();

class CurrentColor {
public:
    static CurrentColor& instance();

    // The four words, contiguous and in this order; the engine holds the
    // addresses of the first three kinds.
    uint32_t foreHSV = 0x55FF8000u;
    uint32_t foreRGB = 0xFF0000u;
    uint32_t backHSV = 0x0000FF00u;
    uint32_t backRGB = 0xFFFFFFu;
    // The active colour's words; null until the first activation.
    uint32_t* activeHSV = nullptr;
    uint32_t* activeRGB = nullptr;

    using WordSetter = void (CurrentColor::*)(const uint32_t&);
    WordSetter setActiveRGB = &CurrentColor::_setForeRGB;
    WordSetter setActiveHSV = &CurrentColor::_setForeHSV;
    bool lockHSV = false;
    bool lockRGB = false;
    bool inUpdate = false;

    // The values the three colour sliders show (16.16): R, G, B or H, S, V.
    int _red_fixed = 0;
    int _green_fixed = 0;
    int _blue_fixed = 0;
    // The colour info's display mode: 0 HSV percent, 1 RGB decimal, 2 RGB hex.
    short report_rgb = 0;
    // What the recorded session changed: bit value 1 the main colour, 2 the
    // background colour.
    uint32_t changed_mask = 0;
    // The colour each slot (main, background) was last recorded with, so
    // that a colour is recorded once when it changes, whichever path changed
    // it; a slot changed without being recorded is forgotten, so the next
    // recording of it writes its line.
    std::optional<uint32_t> recordedMain, recordedBack;

    bool isForeColorActive() const { return activeRGB == &foreRGB; }
    bool isBackColorActive() const { return activeRGB == &backRGB; }
    bool GetClonesourceColorMode() const { return mClonesourceMode.getValue(); }
    bool isHSVMode() const { return mHSVMode.getValue(); }

    // Words alone: no data source, nobody told.
    void setForeRGBNoUIUpdate(const uint32_t& rgb);
    void setForeHSVNoUiUpdate(const uint32_t& hsv);
    void setBackRGBNoUIUpdate(const uint32_t& rgb);
    void setBackHSVNoUIUpdate(const uint32_t& hsv);

    // Words and their data sources; the rest of the program is not told.
    void _setForeRGB(const uint32_t& rgb);
    void _setForeHSV(const uint32_t& hsv);
    void _setBackRGB(const uint32_t& rgb);
    void _setBackHSV(const uint32_t& hsv);
    void setForeRGB(const uint32_t& rgb, bool notifyAll);
    void setForeRGB(const uint32_t& rgb) { setForeRGB(rgb, false); }
    void setForeHSV(const uint32_t& hsv);
    void setBackRGB(const uint32_t& rgb);
    void setBackHSV(const uint32_t& hsv);

    // The active colour.
    void _setRGB(const uint32_t& rgb);
    void _setHSV(const uint32_t& hsv);
    void setHSV(const uint32_t& hsv);
    void setRGB(const uint32_t& rgb, e_color_selector selector);

    // Propagation.
    void total_rgb_change(e_color_selector selector);
    void total_hsv_change(e_color_selector selector);
    void notify(e_color_selector selector);
    void set_color(uint32_t value, bool isRGB, bool immediate);
    void set_color_rgb(uint32_t rgb, bool immediate) { set_color(rgb, true, immediate); }
    void set_color_hsv(uint32_t hsv, bool immediate) { set_color(hsv, false, immediate); }
    void set_fg_bg_colors(uint32_t fg, uint32_t bg);

    void activateForeColor(bool updateUI);
    void activateBackColor(bool updateUI);
    void syncDataSources();
    void swapForeBack(bool updateUI);
    void unpack_rgb_fixed(bool lockColour);
    void _setHSVMode(bool hsv);

    void ValidateGrayscaleColorMode();
    void SetClonesourceColorMode(bool on);
    static void onColorVarialityChanged();

    // The two colour words of the preference record: background, then main.
    void savePreferences(uint32_t& main, uint32_t& background) const;
    void finalize();

    CurrentColor(const CurrentColor&) = delete;
    CurrentColor& operator=(const CurrentColor&) = delete;

private:
    CurrentColor();
    ~CurrentColor() = default;

    static void forgetRecorded(std::optional<uint32_t>& recorded, uint32_t rgb);
    void mirror(DataBinding::DataSource<unsigned int>& source, uint32_t value);
    void mirror(DataBinding::DataSource<bool>& source, bool value);

    void onCurrentColorRGBChanged(const DataBinding::IDataSource*);
    void onCurrentColorHSVChanged(const DataBinding::IDataSource*);
    void onPrimaryColorChanged(const DataBinding::IDataSource*);
    void onSecondaryColorChanged(const DataBinding::IDataSource*);
    void onPrimaryColorTargetedChanged(const DataBinding::IDataSource*);
    void onAppSwitchPrimaryAndSecondaryColors(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    DataBinding::DataSource<std::wstring> mLabelRH{"color-palette-slider-label-R-H", L"", false};
    DataBinding::DataSource<std::wstring> mLabelGS{"color-palette-slider-label-G-S", L"", false};
    DataBinding::DataSource<std::wstring> mLabelBV{"color-palette-slider-label-B-V", L"", false};
    DataBinding::DataSource<std::wstring> mTooltipRH{"color-palette-slider-tooltip-R-H", L"", false};
    DataBinding::DataSource<std::wstring> mTooltipGS{"color-palette-slider-tooltip-G-S", L"", false};
    DataBinding::DataSource<std::wstring> mTooltipBV{"color-palette-slider-tooltip-B-V", L"", false};
    DataBinding::DataSource<unsigned int> mCurrentRGB{"current-color-rgb", 0xFF0000u, false};
    DataBinding::DataSource<unsigned int> mCurrentHSV{"current-color", 0x55FF8000u, false};
    DataBinding::DataSource<unsigned int> mPaperColor{"current-paper-color", 0xFFFFFFu, true};
    DataBinding::DataSource<unsigned int> mPrimaryRGB{"primary-color-rgb", 0xFFFFFFu, false};
    DataBinding::DataSource<unsigned int> mSecondaryRGB{"secondary-color-rgb", 0xFFFFFFu, false};
    DataBinding::DataSource<bool> mPrimaryTargeted{"primary-color-targeted", true, false};
    DataBinding::DataSource<bool> mGrayscaleMode{"grayscale-color-mode", false, false};
    DataBinding::DataSource<bool> mClonesourceMode{"clonesource-color-mode", false, false};
    DataBinding::DataSource<bool> mNotClonesourceMode{"clonesource-color-mode-disabled", true, false};
    DataBinding::DataSource<bool> mVariabilityMode{"color-variability-mode", false, false};
    DataBinding::EventHandler<CurrentColor> mSwitchColors;
    DataBinding::DataSource<bool> mHSVMode{"hsv-color-mode", false, true};

    DataBinding::ReflectBinding<CurrentColor> mRGBBinding, mHSVBinding, mPrimaryBinding, mSecondaryBinding,
        mTargetedBinding;
};

} // namespace Zantiq::Orvella::Color

// Recorders of colour changes (token 7): `main` non-zero for the main colour.
// The broadcast form records a colour only when it differs from the one the
// slot was last recorded with.
struct session_channel;
void rec_color_change(short main, uint32_t rgb);
void rec_color_change_direct(session_channel* channel, short main, uint32_t rgb);
