// Colour Select and New From Colour Range: the dialog's data sources (six
// range and feather values, Invert, the picked colour, the preview image and
// the title), its reset event, the live preview that follows every change,
// and the apply step with undo and script record that OK and playback run.
//   "colour-select-h-range" ... "colour-select-v-feather"  float
//   "colour-select-inverted"   bool
//   "colour-select-colour"     unsigned int, the picked colour (RGB)
//   "colour-select-preview"    ImageBuffer*, the tinted preview
//   "colour-select-title"      wide string
//   "on-colour-select-reset"   event: every value back to its default
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "masks/colour_range.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"

struct mask_entry;
struct user_mask;

namespace Zantiq::Orvella::Masks {

// What the dialog asks of the program around it. Headless: no window can be
// shown (cancelled), the current colour is black, the mask colour red, and
// no composite colour can be read.
class IColourSelectHost {
public:
    virtual ~IColourSelectHost() = default;
    // Shows the window of that layout over the dialog's sources and returns at
    // once; `finished` hears 1 for OK, 0 for Cancel when it closes (possibly
    // before this returns). False when no window can be shown (`finished` is
    // then never called).
    virtual bool show_dialog(const std::wstring& /*layout*/, std::function<void(int)> /*finished*/) {
        return false;
    }
    virtual uint32_t current_colour() { return 0; }
    virtual void set_current_colour(uint32_t /*rgb*/) {}
    // The colour the selection is shown in (Select > Mask Colour).
    virtual uint32_t mask_colour();
    // The colour of the canvas and its visible layers at a canvas point.
    virtual bool composite_colour(Picture::canvas* /*c*/, int /*h*/, int /*v*/, uint32_t& /*rgb*/) { return false; }
};
using ColourSelectHost = Registered<IColourSelectHost>;

inline constexpr const wchar_t* kColourSelectLayout = L"Colour Select Dialog";
inline constexpr int kColourPreviewSide = 300;
// Undo entry of a mask made new ("New Mask"), here and by Auto Select and New
// From.
inline constexpr short kNewChannelUndoCode = 269;

class ColourSelectDialog {
public:
    static constexpr float DEFAULT_H_RANGE = 1.0f, DEFAULT_H_FEATHER = 0.2f;
    static constexpr float DEFAULT_S_RANGE = 1.0f, DEFAULT_S_FEATHER = 1.0f;
    static constexpr float DEFAULT_V_RANGE = 1.0f, DEFAULT_V_FEATHER = 1.0f;
    static constexpr bool DEFAULT_INVERTED = false;

    ColourSelectDialog(bool scripted, bool select);
    ~ColourSelectDialog();
    ColourSelectDialog(const ColourSelectDialog&) = delete;
    ColourSelectDialog& operator=(const ColourSelectDialog&) = delete;

    // The set-up of both modes: the selection goes, the target and its area
    // are found, New From Colour Range makes and shows its channel; scripted,
    // the result is applied at once (false: a scripted dialog never stays).
    bool init_data();
    // Listeners, the sources' values, init_data and the first preview.
    bool set_up();

    void on_h_range_slider_changed(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void on_h_feather_slider_changed(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void on_s_range_slider_changed(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void on_s_feather_slider_changed(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void on_v_range_slider_changed(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void on_v_feather_slider_changed(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void on_inv_check_box_changed(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void on_colour_changed(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void on_reset(const Zantiq::Orvella::DataBinding::IEventSender*,
                  const Zantiq::Orvella::DataBinding::IEventArguments*);
    // A click on the document at a canvas point picks the colour there.
    bool pick_at(int h, int v);
    // The current colour changed elsewhere: the dialog follows it.
    void on_colour_select_changed();

    // With valid values and tables: tables from `params`, then the preview.
    bool execute_changes();
    void redrawPreview(bool plain);

    void do_change();
    void on_ok();
    void on_cancel();
    void exit();

    // For the program's tests and the window.
    ColourRangeTables tables;
    const Zantiq::Orvella::Platform::ImageBuffer& preview_image() const { return mPreviewImage; }
    Picture::canvas* document() const { return mCanvas; }
    user_mask* new_channel() const { return mNewChannel; }
    int preview_draws() const { return mPreviewDraws; }
    void set_colour(uint32_t rgb);

private:
    template <float ColourSelectArguments::*Field>
    void FloatChanged(Zantiq::Orvella::DataBinding::ResettableDataSource<float>& own,
                      const Zantiq::Orvella::DataBinding::IDataSource* source);
    void TakeSourceValues();
    void Refill();

    Zantiq::Orvella::DataBinding::ResettableDataSource<float> mHRange, mHFeather, mSRange, mSFeather, mVRange,
        mVFeather;
    Zantiq::Orvella::DataBinding::ResettableDataSource<bool> mInverted;
    Zantiq::Orvella::DataBinding::DataSource<unsigned int> mColour;
    Zantiq::Orvella::Platform::ImageBuffer mPreviewImage;
    Zantiq::Orvella::DataBinding::DataSource<Zantiq::Orvella::Platform::ImageBuffer*> mPreviewSource;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> mTitle;
    std::unique_ptr<Zantiq::Orvella::DataBinding::EventHandler<ColourSelectDialog>> mResetHandler;
    Zantiq::Orvella::DataBinding::ReflectBinding<ColourSelectDialog> mListeners[8];
    bool mAttached = false;

    Picture::canvas* mCanvas = nullptr;
    Picture::picture* mTarget = nullptr;
    mask_entry* mNewEntry = nullptr;
    user_mask* mNewChannel = nullptr;
    Rect mArea = {0, 0, 0, 0};
    Rect mTargetArea = {0, 0, 0, 0};
    bool mNewChannelMode = false;
    bool mSelectMode = true;
    bool mScripted = false;
    bool mHavePreview = false;
    int mPreviewDraws = 0;
};

// The command entry: the menu's Colour Select (false, true) and New From
// Colour Range (false, false) open the window and return at once; it stays
// open beside the document, whose presses pick the colour, until OK or
// Cancel. Playback runs the scripted apply with the values given.
void show_colour_select(bool scripted, bool select);
// The current colour changed elsewhere (the colour sliders): an open Colour
// Select window takes it as its picked colour and redraws its preview.
void colour_select_current_colour_changed();
void show_colour_select_scripted(bool select, const ColourSelectArguments& params);

} // namespace Zantiq::Orvella::Masks
