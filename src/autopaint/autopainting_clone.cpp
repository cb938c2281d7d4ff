// The auto-painting engine's clone behaviour and the preset buttons'
// responder: the new-document size for a clone image, the underpainting a
// style's colour value chooses, the style a preset names, and the run's
// clone-mode, tool and progress handling.
#include "autopaint/autopainting_clone.h"

#include "autopaint/ap_style_files.h"
#include "autopaint/autopainting_controls.h"
#include "autopaint/autopainting_palette.h"
#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "autopaint/underpainting_palette.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_options.h"
#include "commands/update_dispatch.h"
#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/clone_sources.h"
#include "platform/strings/string_conversions.h"
#include "resources/progress.h"
#include "script/auto_playback.h"
#include "tools/tool_selector.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Zantiq::Orvella::AutoPaint {

namespace DB = DataBinding;

namespace {

constexpr short kClonerTool = 26;
constexpr short kBrushTool = 1;
// Values of a style's colour from this one on name colour schemes.
constexpr int16_t kFirstSchemeColourValue = 14;
// The suffix a painting made from its own picture gets.
constexpr const char* kPaintingSuffix = " Painting";

// Update categories the clone behaviour sends a style's values to.
enum : short { kCatSmartBlurSlider = 401, kCatEdgeEffectType = 434 };

// The paths as wide strings.
std::vector<std::wstring> widePaths(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::wstring> files;
    for (const std::filesystem::path& file : paths) files.push_back(utf8_to_w(file.string()));
    return files;
}

// The folder's files (not its folders) in name order, so a count names the
// same file on every file system.
std::vector<std::wstring> folderFilesInNameOrder(const std::wstring& folder) {
    return widePaths(FilesInNameOrder(folder));
}

// A path's name without its folder and extension.
std::wstring stemOf(const std::wstring& path) {
    return utf8_to_w(std::filesystem::path(w_to_utf8(path)).stem().string());
}

std::unique_ptr<DB::DataSource<std::wstring>>& presetSource() {
    static std::unique_ptr<DB::DataSource<std::wstring>> made;
    return made;
}

int currentToolNumber() { return Tools::g_Tool().number(); }

} // namespace

void clampAndScale(int16_t& a, int16_t& b) {
    if (a <= kMaxCloneDocumentSide) return;
    const float ratio = float(a) / float(kMaxCloneDocumentSide);
    b = int16_t(std::min<int>(kMaxCloneDocumentSide, int(float(b) / ratio)));
    a = int16_t(kMaxCloneDocumentSide);
}

bool FitCloneDocumentSize(int32_t& width, int32_t& height) {
    // Worked in 32 bits: an image may be larger than a document side holds.
    auto fit = [](int32_t& a, int32_t& b) {
        if (a <= kMaxCloneDocumentSide) return;
        const float ratio = float(a) / float(kMaxCloneDocumentSide);
        b = std::min<int32_t>(kMaxCloneDocumentSide, int32_t(float(b) / ratio));
        a = kMaxCloneDocumentSide;
    };
    if (width >= height) fit(width, height);
    else fit(height, width);
    return width >= 1 && width <= kMaxCloneDocumentSide && height >= 1 && height <= kMaxCloneDocumentSide;
}

StyleColourChoice ChoiceForStyleColour(int16_t value) {
    StyleColourChoice c;
    c.listEntry = int(value) - 1;
    if (value >= kFirstSchemeColourValue) {
        c.preset = 0;
        c.colourScheme = int16_t(value - (kFirstSchemeColourValue - 1));
    } else {
        // A value below 0 (a damaged style file) is the neutral preset.
        c.preset = int16_t(std::max<int16_t>(value, 0));
        c.colourScheme = 0;
    }
    return c;
}

int StyleNumberForPreset(const std::wstring& presetPath, const std::vector<std::wstring>& styleFiles) {
    const std::wstring wanted = stemOf(presetPath);
    int count = 0;
    for (const std::wstring& file : styleFiles) {
        ++count;
        if (stemOf(file) == wanted) break;
    }
    return count;
}

std::wstring AutoPaintingPresetsFolder() {
    Content::ContentsManager* contents = Content::ContentsManager::GetInstance();
    if (contents == nullptr || !contents->IsInitialized()) return {};
    const std::wstring name = Content::ContentsManager::GetDefaultFileName(25);
    if (name.empty()) return {};
    return contents->GetPath(Content::ContentDomain::Resources) + name + L"/";
}

DB::DataSource<std::wstring>& CurrentAutopaintingPreset() {
    std::unique_ptr<DB::DataSource<std::wstring>>& made = presetSource();
    if (!made) made = std::make_unique<DB::DataSource<std::wstring>>("current-autopainting-preset", std::wstring(), false);
    return *made;
}

void DropCurrentAutopaintingPreset() { presetSource().reset(); }

// ---- the preset buttons

ClickAutopaintingPresetButton::ClickAutopaintingPresetButton() : DB::EventResponder("autopainting-preset-click") {}

void ClickAutopaintingPresetButton::onClick(const DB::IEventSender*, const DB::IEventArguments* arguments) {
    const auto* button = dynamic_cast<const PresetButtonArguments*>(arguments);
    if (button == nullptr || button->presetPath.empty()) return;
    CurrentAutopaintingPreset().setValue(button->presetPath, nullptr);
    // Counted over the files the style list was read from, so the number
    // names the style of the preset's name in the list the window shows.
    const int number = StyleNumberForPreset(button->presetPath, widePaths(ListedStyleFiles(AutoPaintingStylesFolder())));
    // The next run picks the number up; it stays within what a style number holds.
    AutoPainting::setCurrentAutopaintingStyleId(short(std::min(number, 32767)));
}

// ---- the behaviour

AutoPaintingCloneBehavior::AutoPaintingCloneBehavior() { InitAutoPaintingPreset(); }

AutoPaintingCloneBehavior::~AutoPaintingCloneBehavior() = default;

void AutoPaintingCloneBehavior::set_stop_state() {
    AutoPainting::set_stop_state();
    // The cloner paints only from the embedded picture: without it the brush
    // comes back.
    if (!AutopaintingDone().getValue() && currentToolNumber() == kClonerTool) (void)Tools::set_tool(kBrushTool);
}

void AutoPaintingCloneBehavior::InitAutoPaintingPreset() {
    // Style n was read from entry n - 1 of the list's files; its preset is
    // the first file of the presets folder of the same name, as a preset
    // button names the style of its own name.
    const std::vector<std::wstring> styles = widePaths(ListedStyleFiles(AutoPaintingStylesFolder()));
    const int n = StyleState().currentStyle;
    std::wstring preset;
    if (n >= 1 && size_t(n) <= styles.size()) {
        const std::wstring wanted = stemOf(styles[size_t(n - 1)]);
        for (const std::wstring& file : folderFilesInNameOrder(AutoPaintingPresetsFolder())) {
            if (stemOf(file) != wanted) continue;
            preset = file;
            break;
        }
    }
    CurrentAutopaintingPreset().setValue(preset, nullptr);
}

void ApplyStyleColour(int16_t value) {
    const StyleColourChoice choice = ChoiceForStyleColour(value);
    std::wstring name;
    if (UnderpaintingPalette* palette = UnderpaintingPalette::Existing()) {
        DB::ListDataSource<short>& presets = palette->photoEnhancePresets;
        if (choice.listEntry >= 0 && (unsigned long)choice.listEntry < presets.count())
            name = presets.getValueAtIndex((unsigned long)choice.listEntry);
    }
    const TKvoStringUTF8 presetName(w_to_utf8(name));
    Effects::UnderpaintingUI* ui = Effects::UnderpaintingUI::instance();
    Effects::UnderpaintingBehavior* underpainting = Effects::UnderpaintingBehavior::instance();
    if (choice.colourScheme > 0) {
        ui->SetUnderpaintingStyle(0, presetName, false);
        ui->SelectColorScheme(choice.colourScheme);
        underpainting->m_ColorScheme = choice.colourScheme;
    } else {
        underpainting->m_ColorScheme = 0;
        ui->SelectColorScheme(0);
        ui->SetUnderpaintingStyle(choice.preset, presetName, true);
    }
}

void AutoPaintingCloneBehavior::UpdateUnderPaintingSettings(const AutoPaintingStyle& style) {
    ApplyStyleColour(style.colorScheme);
    Effects::UnderpaintingUI* ui = Effects::UnderpaintingUI::instance();
    ui->SetEdgeEffectType(style.edgeEffect);
    update_fixed_dispatcher(kCatSmartBlurSlider, style.smartBlur, true);
    update_short_dispatcher(kCatEdgeEffectType, style.edgeEffect, true);
    update_void_dispatcher(kCatEdgeEffectType, true);
    update_short_dispatcher(kCatColor, style.colorScheme, true);
    update_void_dispatcher(kCatColor, true);
}

void AutoPaintingCloneBehavior::ApplicationFinishedLoading() {
    AutoPainting::ApplicationFinishedLoading();
    UpdateUnderPaintingSettings(StyleState().currentStyleValues());
    ActivateRandomStrokesIfNeeded(StyleState().currentStyleValues());
    populateStylesCombobox();
}

void AutoPaintingCloneBehavior::ActivateRandomStrokesIfNeeded(const AutoPaintingStyle& style) {
    const bool on = style.customStrokeMode == 3;
    settings().randomStrokes = on;
    SetEnableRandomStrokes(on);
}

void AutoPaintingCloneBehavior::DispatchCurrentEvent() { AutoPaintingEvents::get().DispatchCurrentEvent(); }

bool AutoPaintingCloneBehavior::ValidateCanvas() {
    if (DocumentOpen()) return true;
    if (CreateCloneSourceFromImage() && DocumentOpen() && currently_photopainting()) return true;
    update_bool_dispatcher(kCatScriptPlaying, true, true);
    update_bool_dispatcher(kCatScriptStopping, false, true);
    set_stop_state();
    return false;
}

bool AutoPaintingCloneBehavior::StartUnderPainting() {
    const bool suppressedBefore = wk_suppress_progress;
    wk_suppress_progress = true;
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    if (currentToolNumber() != kBrushTool) (void)Tools::set_tool(kBrushTool);
    m_Style = StyleState().styleOrInit(StyleState().currentStyle);
    if (doc != nullptr) {
        m_SavedPaperColor = doc->paper_color;
        m_PaperSaved = true;
        doc->paper_color = 0xFFFFFF;
    }
    ApplyCurrentStyle(false);
    if (doc != nullptr && !doc->clone_images.empty()) {
        if (doc->clone_images.size() == 2) RemoveCurrentCloneSource(*doc, false);
        // The embedded picture is underpainted in its reference document and
        // embedded again in place of the photograph.
        Picture::CloneReferenceOpen(*doc);
        Picture::canvas* reference = doc->clone_reference;
        if (reference != nullptr) {
            Picture::canvas::SetCanvasMainBuffer(reference);
            Effects::UnderpaintingBehavior* underpainting = Effects::UnderpaintingBehavior::instance();
            underpainting->ApplyUnderpainting();
            Effects::ApplyPendingUnderpainting();
            EmbedCloneSourceFromCanvas(*doc, reference);
            reference->changes = false;
            Picture::CloneReferenceClose(*doc);
        }
        Picture::canvas::SetCanvasMainBuffer(doc);
    }
    wk_suppress_progress = suppressedBefore;
    if (doc == nullptr || doc->clone_images.empty() || !currently_photopainting()) {
        update_bool_dispatcher(kCatScriptPlaying, true, true);
        update_bool_dispatcher(kCatScriptStopping, false, true);
        set_stop_state();
        return false;
    }
    return true;
}

void AutoPaintingCloneBehavior::FinalizeUnderPainting() {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    if (doc == nullptr) {
        set_stop_state();
        return;
    }
    doc->clone_update_pending = true;
    set_stop_state();
    if (m_PaperSaved) doc->paper_color = m_SavedPaperColor;
    m_PaperSaved = false;
}

void AutoPaintingCloneBehavior::SetCloneMode() {
    Brush::ChosenBrush::get().choose([](BrushDef::BrushDefinition& b) { b.clone_sample = 1; }, false);
}

void AutoPaintingCloneBehavior::RestoreCloneMode(bool useCloneColor) {
    const uint8_t sample = useCloneColor ? 1 : 0;
    Brush::ChosenBrush::get().choose([sample](BrushDef::BrushDefinition& b) { b.clone_sample = sample; }, false);
}

int AutoPaintingCloneBehavior::ApplyAutoPainting() {
    const bool suppressedBefore = wk_suppress_progress;
    wk_suppress_progress = true;
    m_bAutoPlayback = true;
    const bool painted = do_auto_playback();
    m_bAutoPlayback = false;
    wk_suppress_progress = suppressedBefore;
    return painted ? 1 : 0;
}

void AutoPaintingCloneBehavior::useEmbeddedSource() {
    if (AutopaintingPlaying().getValue()) return;
    if (Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer()) SwitchCloneSource(*doc, true);
}

void AutoPaintingCloneBehavior::OnDocumentStructureChanged() {
    if (DocumentOpen() && currentToolNumber() == kClonerTool && !currently_photopainting())
        (void)Tools::set_tool(kBrushTool);
    AutopaintingDone().setValue(false, nullptr);
}

void AutoPaintingCloneBehavior::CreateCloneSourceFromSelf() {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    if (doc == nullptr) return;
    // Every source goes; the list shrinks by one each time, so this ends.
    for (size_t left = doc->clone_images.size(); left > 0 && !doc->clone_images.empty(); --left)
        RemoveCurrentCloneSource(*doc, false);
    std::string name = std::filesystem::path(std::string(doc->file_name)).stem().string();
    EmbedCloneSourceFromSelf(*doc, true, true);
    if (name.find(kPaintingSuffix) == std::string::npos) name += kPaintingSuffix;
    doc->setFileName(TKvoStringUTF8(name));
    set_use_clone_color(true);
    SwitchCloneSource(*doc, true);
}

void AutoPaintingCloneBehavior::populateStylesList(std::vector<std::wstring>& names) const {
    names.clear();
    const AutoPaintingStylesList& styles = StyleState().styles;
    for (int i = 0; i < styles.count; ++i) names.push_back(styles.entries[i].name);
}

void AutoPaintingCloneBehavior::populateStylesCombobox() {
    // The palette keys entry i as style number i + 1 and shows the current
    // style chosen (none past the end), as the list does for the default
    // behaviour.
    AutopaintingPalette::Instance()->fillStyles();
}

} // namespace Zantiq::Orvella::AutoPaint
