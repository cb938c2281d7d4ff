// The Apply Marbling dialog (modal): six sliders edit one rake step, four
// radio buttons its direction and sign, a slider the sampling mode; Add,
// Save, Back and Next build and walk the step list, which OK keeps for the
// next opening while the program runs. A small picture shows the document
// with the edited step's tines drawn over it; the check box previews the
// marbling on the document.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/esoterica/marbling_effect.h"
#include "effects/float_slider_family.h"
#include "picture/picture_forward.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kApplyMarblingLayout =
    L"EffectsManager/EsotApplyMarblingDlg/FX Esoterica Apply Marbling Dialog";
inline constexpr const char* kMarblingStepLabelName = "esot-apply-marb-step-lbl";
inline constexpr const char* kMarblingSpacingName = "esot-apply-marb-spacing";
inline constexpr const char* kMarblingOffsetName = "esot-apply-marb-offset";
inline constexpr const char* kMarblingWavinessName = "esot-apply-marb-waviness";
inline constexpr const char* kMarblingWavelengthName = "esot-apply-marb-wavelength";
inline constexpr const char* kMarblingPhaseName = "esot-apply-marb-phase";
inline constexpr const char* kMarblingPullName = "esot-apply-marb-pull";
inline constexpr const char* kMarblingQualityName = "esot-apply-marb-quality";
inline constexpr const char* kMarblingPreviewName = "esot-apply-marb-preview";
inline constexpr const char* kMarblingDirectionName = "esot-apply-marb-direction";
inline constexpr const char* kMarblingPreviewImageName = "esot-apply-marb-preview-img";
inline constexpr const char* kMarblingBackEvent = "on-esot-apply-marb-back";
inline constexpr const char* kMarblingNextEvent = "on-esot-apply-marb-next";
inline constexpr const char* kMarblingSaveEvent = "on-esot-apply-marb-save";
inline constexpr const char* kMarblingAddEvent = "on-esot-apply-marb-add";
inline constexpr const char* kMarblingLoadEvent = "on-esot-apply-marb-load-marb";
inline constexpr const char* kMarblingSaveAllEvent = "on-esot-apply-marb-save-all";
// The longer side of the small picture.
inline constexpr int kMarblingPreviewEdge = 270;

// The step's sliders: the spacing and the wavelength in thousandths from
// 0.01 to 1 (shares of the picture across and along the pull), the offset and the phase
// in thousandths of one spacing or period, the waviness and the pull (its
// size; the direction gives its sign) in hundredths to 10 spacings; the
// quality in whole sampling modes.
inline constexpr SliderShown kMarblingShareShown = slider_shows_ends(0.01f, 1.0f, 1000, 3);
inline constexpr SliderShown kMarblingFractionShown = slider_shows_ends(0.0f, 1.0f, 1000, 3);
inline constexpr SliderShown kMarblingSpacingsShown = slider_shows_ends(0.0f, 10.0f, 100, 2);
inline constexpr std::array<ShownSlider, 7> kMarblingShownSliders{{
    {kMarblingSpacingName, kMarblingShareShown},
    {kMarblingOffsetName, kMarblingFractionShown},
    {kMarblingWavinessName, kMarblingSpacingsShown},
    {kMarblingWavelengthName, kMarblingShareShown},
    {kMarblingPhaseName, kMarblingFractionShown},
    {kMarblingPullName, kMarblingSpacingsShown},
    {kMarblingQualityName,
     slider_shows_ends(float(kMarbleNearest), float(kMarbleAdaptiveBilinear), 1, 0)},
}};

class EsotericaApplyMarblingDlg : public EffectsDialog {
public:
    EsotericaApplyMarblingDlg();
    ~EsotericaApplyMarblingDlg() override;

    // Binds the controls, makes the small picture, takes the list kept by
    // the last OK (or one step from the sliders) and begins the run.
    bool setupEffect() override;
    // The document preview when switched on, then the small picture.
    void executeEffect() override;
    // The edited step into its place, the list kept, then the base's OK.
    void onOK() override;
    // One starting step, the six step sliders back, the kept list forgotten.
    void onResetEffect(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;
    IEffectArguments* getParams() override { return &arguments; }

    // A step slider (spacing, offset, waviness, wavelength, phase) sets its field of the step edited.
    template <float MarbleStep::*Field> void on_step_sl_changed(const DataBinding::IDataSource* source);
    void on_pull_sl_changed(const DataBinding::IDataSource* source);
    void on_quality_sl_changed(const DataBinding::IDataSource* source);
    void on_preview_chek_box_changed(const DataBinding::IDataSource* source);
    void on_direction_radio_bt_changed(const DataBinding::IDataSource* source);
    void on_back_step_button(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void on_next_step_button(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void on_save_step_button(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void on_add_step_button(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // Saves the steps and quality as a recipe under a name asked for.
    void on_save_all_button(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // Runs the load dialog and puts the chosen recipe into the dialog.
    void on_load_marb_button(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // A recipe read (its list starts with the default step) put into the
    // dialog: list, current step, sliders, direction, arguments, label, a run.
    void apply_recipe(std::vector<MarbleStep> list, int16_t recipeQuality, int32_t count);

    const EsotericaApplyMarblingArguments& effectArguments() const { return arguments; }
    const std::vector<MarbleStep>& stepList() const { return steps; }
    const MarbleStep& currentStep() const { return current_step; }
    int32_t stepIndex() const { return step_index; }
    int32_t stepCount() const { return step_count; }
    const Platform::ImageBuffer& previewImage() const { return preview_image; }

    // The quality slider rounded half away from zero; the slider is set to
    // it when it differs.
    int16_t get_converted_quality();

private:
    void update_steps_label(int32_t step, int32_t quantity);
    void set_direction();
    // Sliders, direction and flags from a step, without runs of their own.
    void show_step(const MarbleStep& step);
    void refresh_arguments();
    void refresh_preview_image();
    void take_reduced_copy();
    void draw_rake();
    bool setFloat(DataBinding::ResettableDataSource<float>& source, float value);
    void after_step_change();
    // Shows step n (1-based) of the steps kept and makes it current; nothing
    // past the steps kept.
    void go_to_step(int32_t n);

    DataBinding::DataSource<std::wstring> stepLabel;
    DataBinding::ResettableDataSource<float> spacing, offset, waviness, wavelength, phase, pull, quality;
    DataBinding::DataSource<bool> previewCheck;
    DataBinding::ResettableDataSource<std::wstring> direction;
    Platform::ImageBuffer preview_image;
    DataBinding::DataSource<Platform::ImageBuffer*> previewImageSource;

    DataBinding::ReflectBinding<EsotericaApplyMarblingDlg> spacingListener, offsetListener, wavinessListener,
        wavelengthListener, phaseListener, pullListener, qualityListener, previewCheckListener, directionListener;
    DataBinding::EventHandler<EsotericaApplyMarblingDlg> backHandler, nextHandler, saveHandler, addHandler,
        loadHandler, saveAllHandler;

    MarbleStep current_step;
    std::vector<MarbleStep> steps;
    EsotericaApplyMarblingArguments arguments;
    int32_t step_index = 0;
    int32_t step_count = 0;
    int16_t preview_width = 0, preview_height = 0;
    bool updating = false;
    bool reversed = false;
    bool horizontal = true;
    bool preview_ready = false;
    Picture::canvas* canvas = nullptr;
    // The reduced copy of the document, in document words.
    std::vector<uint32_t> preview_base;
    std::vector<uint32_t> preview_words;
};

// The step list OK leaves for the next opening (empty at start-up).
struct MarblingStepsMemory {
    std::vector<MarbleStep> steps;
};
MarblingStepsMemory& marbling_steps_memory();

} // namespace Zantiq::Orvella::Effects
