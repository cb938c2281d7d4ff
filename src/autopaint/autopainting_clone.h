// The auto-painting engine's clone behaviour, made when the feature
// "AutoPaintingPresets" is on: the photograph is embedded in the painting as
// its own clone source, the run paints over it with the cloner, and the style
// is chosen by clicking a preset button.
#pragma once

#include "autopaint/autopainting.h"
#include "platform/binding/data_binding_events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::AutoPaint {

// The longest side a document made from a clone image may have.
inline constexpr int kMaxCloneDocumentSide = 16382;

// Holds `a` to the longest side, scaling `b` by the same ratio (single
// precision, truncated, never above the longest side).
void clampAndScale(int16_t& a, int16_t& b);
// The size of a new document for an image of width x height: the longer side
// held to the longest side with the ratio kept. False (the sizes as far as
// they were worked out) when a side is then outside 1 to the longest side.
bool FitCloneDocumentSize(int32_t& width, int32_t& height);

// What a style's colour value asks of the underpainting: values below 14 name
// photo-enhance preset `preset`, from 14 on colour scheme value - 13 with the
// neutral preset. `listEntry` is the entry of the preset list whose name goes
// with it (value - 1).
struct StyleColourChoice {
    int16_t preset = 0;
    int16_t colourScheme = 0;
    int listEntry = -1;
};
StyleColourChoice ChoiceForStyleColour(int16_t value);
// Applies a style's colour value to the underpainting: a colour scheme is
// selected with the neutral preset, or a photo-enhance preset is read in
// with no scheme; the underpainting panel shows the choice.
void ApplyStyleColour(int16_t value);

// The style number a preset file names: the 1-based position among the style
// files of the first whose name without folder and extension equals the
// preset's; the number of style files when none does, 0 without files.
int StyleNumberForPreset(const std::wstring& presetPath, const std::vector<std::wstring>& styleFiles);

// The arguments a preset button sends: the preset file's full path.
class PresetButtonArguments final : public DataBinding::IEventArguments {
public:
    explicit PresetButtonArguments(std::wstring path) : presetPath(std::move(path)) {}
    std::wstring presetPath;
};

// The responder of the preset buttons ("autopainting-preset-click"): the
// preset clicked becomes current and the style of the same name is the one
// the next run paints with.
class ClickAutopaintingPresetButton final : public DataBinding::EventResponder {
public:
    ClickAutopaintingPresetButton();
    void onClick(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;
};

// The full path of the current preset file ("" when none), made on first use
// and let go at shut-down.
DataBinding::DataSource<std::wstring>& CurrentAutopaintingPreset();
void DropCurrentAutopaintingPreset();

class AutoPaintingCloneBehavior final : public AutoPainting {
public:
    AutoPaintingCloneBehavior();
    ~AutoPaintingCloneBehavior() override;

    void set_stop_state() override;
    void InitAutoPaintingPreset() override;
    void UpdateUnderPaintingSettings(const AutoPaintingStyle& style) override;
    AutoPaintingSettings* CreateAutoPaintingSettings() override { return nullptr; }
    void ApplicationFinishedLoading() override;
    void ActivateRandomStrokesIfNeeded(const AutoPaintingStyle& style) override;
    void DispatchCurrentEvent() override;
    bool ValidateCanvas() override;
    bool StartUnderPainting() override;
    void FinalizeUnderPainting() override;
    void SetCloneMode() override;
    void RestoreCloneMode(bool useCloneColor) override;
    int ApplyAutoPainting() override;
    void OnClonerToolActivate() override { useEmbeddedSource(); }
    void OnBrushToolActivate() override { useEmbeddedSource(); }
    void OnPaintBucketToolDeactivate() override { useEmbeddedSource(); }
    void OnDocumentStructureChanged() override;
    bool ShouldWarnMergeWithCanvas() override { return false; }
    void CreateCloneSourceFromSelf() override;
    // The engine paints without pausing between strokes.
    float GetYieldSpeedSetting() override { return 0.99f; }

    // The names of the listed styles, in list order.
    void populateStylesList(std::vector<std::wstring>& names) const;
    // The palette's style list holds the listed styles with the current
    // style's entry chosen (none when past the end).
    void populateStylesCombobox();
    // The last sizes a new document was made with from a clone image.
    int16_t sourceWidth() const { return m_SourceWidth; }
    int16_t sourceHeight() const { return m_SourceHeight; }

private:
    void useEmbeddedSource();

    int16_t m_SourceWidth = 1;
    int16_t m_SourceHeight = 1;
    // The paper colour of the document, white while a run prepares and paints.
    uint32_t m_SavedPaperColor = 0xFFFFFF;
    bool m_PaperSaved = false;
    // The style being painted.
    AutoPaintingStyle m_Style;
};

// The preset folder and the style folder, each ending with "/" (empty while
// the content folders are not set up).
std::wstring AutoPaintingPresetsFolder();

} // namespace Zantiq::Orvella::AutoPaint
