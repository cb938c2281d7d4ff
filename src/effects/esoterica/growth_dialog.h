// The Growth dialog (semi-modal): the sliders of a growth's shape with a
// 280 x 280 preview that redraws on every change, while a drag on the
// document draws one growth there (the press its centre, the drag distance
// its size). Every growth drawn while the dialog is open belongs to one run
// of the effects manager: OK keeps them as one step, Cancel takes them all
// back. The slider values persist through the data-source registry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/esoterica/growth_effect.h"
#include "effects/float_slider_family.h"
#include "effects/surface/image_warp_dialog.h"
#include "platform/binding/data_binding_events.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kGrowthLayout = L"EffectsManager/Esoterica Growth Dialog";
inline constexpr const char* kGrowthCommand = "MenuEsoterica|Growth";
inline constexpr int kGrowthPreviewEdge = 280;

// The preview of `s` in `colour`: the same picture for the same settings
// (its own seed, the program's stream left as it was), 280 x 280 words of
// white with the lines over it, top byte the lines' coverage.
std::vector<uint32_t> growth_preview_pixels(const GrowthSettings& s, uint32_t colour);

class EsotericaGrowthDialog : public ArgumentsDialog<GrowthArguments> {
public:
    static constexpr SemiModalHooks kSemiModalHooks{.colour = true, .mouseDown = true, .mouseUp = true,
                                                    .mouseMove = true, .overlay = true};
    static constexpr const char* kFlatnessName = "esoterica-growth-flatness";
    static constexpr const char* kThinoutName = "esoterica-growth-thinout";
    static constexpr const char* kRandomName = "esoterica-growth-random";
    static constexpr const char* kThicknessName = "esoterica-growth-thickness";
    static constexpr const char* kBranchName = "esoterica-growth-branch";
    static constexpr const char* kMaxLevelName = "esoterica-growth-max-level";
    static constexpr const char* kForkName = "esoterica-growth-fork";
    static constexpr const char* kForkRatioName = "esoterica-growth-fork-ratio";
    static constexpr const char* kHardEdgesName = "esoterica-growth-hard-edges";
    static constexpr const char* kFractalName = "esoterica-growth-fractal";
    static constexpr const char* kPreviewImageName = "esoterica-growth-preview";
    static constexpr const char* kResetEventName = "on-esoterica-growth-reset";

    EsotericaGrowthDialog();
    ~EsotericaGrowthDialog() override;

    // Begins a "Growth" run (undo code 147) with no growth yet; the preview
    // is drawn when the dialog is built.
    bool setupEffect() override;
    // The sliders back to their defaults; the growths drawn stay.
    void onResetEffect(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;
    void onColorSelectChanged() override { drawPreview(); }
    // A press sets the centre; the drag's distance in window pixels, times
    // the picture pixels of one window pixel and at most the largest brush
    // radius, the size; the release draws the growth (a click draws none).
    void onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) override;
    void onSemiModalMouseMove(const Document::DocEvent& event) override;
    void onSemiModalMouseUp(const Document::DocEvent& event, Document::EditArea* area) override;
    // The circle of the drag under way.
    void onSemiModalOverlayDraw(Document::IOverlayContext& context, Document::EditArea* area) override;

    const GrowthSettings& settings() const { return mSettings; }
    const Platform::ImageBuffer& previewImage() const { return mPreviewImage; }
    // How many times the preview was drawn.
    int previewsDrawn() const { return mPreviewsDrawn; }

private:
    void onValueChanged(const DataBinding::IDataSource* source);
    void takeValues();
    void drawPreview();

    GrowthSettings mSettings;
    DataBinding::ResettableDataSource<float> flatness, thinout, random, thickness, branch, maxLevel, fork, forkRatio;
    DataBinding::ResettableDataSource<bool> hardEdges, fractal;
    Platform::ImageBuffer mPreviewImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreview;
    DataBinding::EventHandler<EsotericaGrowthDialog> mResetHandler;
    // The drag under way: its circle, and the press in 16.16 picture pixels.
    std::unique_ptr<ImageWarpEventDelegate> mTracking;
    int32_t mPressPicture[2] = {0, 0};
    int mPreviewsDrawn = 0;
    DataBinding::VirtualReflectManyBindings bindings;
};

// The sliders of a growth's shape, each over the range its setting is drawn
// with (the dialog keeps a value outside, which draws nothing): the counts
// in whole steps, the others in hundredths.
inline constexpr std::array<ShownSlider, 8> kGrowthShownSliders{{
    {EsotericaGrowthDialog::kFlatnessName, slider_shows_taken(kGrowthFlatness, 100, 2)},
    {EsotericaGrowthDialog::kThinoutName, slider_shows_taken(kGrowthThinout, 100, 2)},
    {EsotericaGrowthDialog::kRandomName, slider_shows_taken(kGrowthRandom, 100, 2)},
    {EsotericaGrowthDialog::kThicknessName, slider_shows_taken(kGrowthThickness, 100, 2)},
    {EsotericaGrowthDialog::kBranchName, slider_shows_taken(kGrowthBranches, 1, 0)},
    {EsotericaGrowthDialog::kMaxLevelName, slider_shows_taken(kGrowthLevels, 1, 0)},
    {EsotericaGrowthDialog::kForkName, slider_shows_taken(kGrowthFork, 100, 2)},
    {EsotericaGrowthDialog::kForkRatioName, slider_shows_taken(kGrowthForkRatio, 100, 2)},
}};

// The Growth item of the Esoterica menu.
void attach_growth_command();

} // namespace Zantiq::Orvella::Effects
