// The underpainting controls: the slider values and the settings they write,
// the colour-scheme and edge-type choices, the documents the colour-scheme
// list offers, enabling the palette's controls, and the reset after Apply and
// Reset. The photo-enhance presets themselves are in underpainting_presets.
#include "autopaint/underpainting_controls.h"

#include "autopaint/ap_styles.h"
#include "autopaint/autopainting_palette.h"
#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_palette.h"
#include "commands/item_name_rows.h"
#include "commands/menu_categories.h"
#include "commands/menu_state.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "document/document_host.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Effects {

namespace {

namespace DB = DataBinding;

// Must stay equal to the name the underpainting object uses for its own choice; otherwise the
// controls and the object could take different forms, one running previews and the other waiting.
constexpr const char* kControlsPresetsFeature = "AutoPaintingPresets";

// The controls' update categories.
enum : short {
    kCatSmartBlur = 401,
    kCatPalette = 402,
    kCatLimbo = 403,
    kCatColorScheme = 404,
    kCatEdgeAmount = 424,
    kCatStyle = 425,
    kCatAddPreset = 426,
    kCatDeletePreset = 427,
    kCatHue = 428,
    kCatSaturation = 429,
    kCatValue = 430,
    kCatContrast = 431,
    kCatBrightness = 432,
    kCatEdgeType = 434,
};

using Commands::ItemNames::command_number;

// The controls' command numbers.
enum : short {
    kCmdSmartBlur = command_number("Set Smart Blur"),
    kCmdEdgeAmount = command_number("Set Edge Amount"),
    kCmdEdgeType = command_number("Edge Effect Type"),
    kCmdStyle = command_number("Underpainting Style"),
    kCmdAddPreset = command_number("UP Add Preset"),
    kCmdDeletePreset = command_number("UP Delete Preset"),
    kCmdHue = command_number("UP Set Hue"),
    kCmdSaturation = command_number("UP Set Saturation"),
    kCmdValue = command_number("UP Set Value"),
    kCmdContrast = command_number("UP Set Contrast"),
    kCmdBrightness = command_number("UP Set Brightness"),
    kCmdColorScheme = command_number("UP Color Scheme"),
};

// One row ties a slider to its command and its update category. Attaching, detaching and
// CategoryOf walk this table, so a slider left out would get no command handler and would be shown
// under smart blur's category. SliderRespond and ReadSlidersBack name the sliders one by one and
// need their own lines for a new one.
constexpr struct {
    UnderpaintingSlider slider;
    short command;
    short category;
} kPhotoSliders[] = {
    {UnderpaintingSlider::SmartBlur, kCmdSmartBlur, kCatSmartBlur},
    {UnderpaintingSlider::Hue, kCmdHue, kCatHue},
    {UnderpaintingSlider::Saturation, kCmdSaturation, kCatSaturation},
    {UnderpaintingSlider::Value, kCmdValue, kCatValue},
    {UnderpaintingSlider::Contrast, kCmdContrast, kCatContrast},
    {UnderpaintingSlider::Brightness, kCmdBrightness, kCatBrightness},
};

// The order in which the sliders are shown after being read back.
constexpr UnderpaintingSlider kShownOrder[] = {UnderpaintingSlider::Hue,      UnderpaintingSlider::Saturation,
                                               UnderpaintingSlider::Value,    UnderpaintingSlider::Brightness,
                                               UnderpaintingSlider::Contrast, UnderpaintingSlider::SmartBlur};

short CategoryOf(UnderpaintingSlider slider) {
    for (const auto& row : kPhotoSliders)
        if (row.slider == slider) return row.category;
    return kCatSmartBlur;
}

// A setting's 16.16 slider value: s x 65536 + 0.5, and for brightness and
// contrast (s - 50) / 50 x 65536 + 0.5, truncated; held inside the int range.
int32_t SliderOfSetting(double s, bool centred) {
    // Brightness 75 gives 25 / 50 x 65536 + 0.5 = 32768.5, so 32768; the middle value 50 gives 0.
    // A hue of 0.25 gives 16384.
    const double v = centred ? (s - 50.0) / 50.0 * 65536.0 + 0.5 : s * 65536.0 + 0.5;
    // Written as a negated comparison so that a NaN also ends here; converting a NaN or an
    // out-of-range double to an int is undefined.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

bool SameAtHundredths(double a, double b) { return std::nearbyint(a * 100.0) == std::nearbyint(b * 100.0); }

UnderpaintingBehavior& TheUnderpainting() { return *UnderpaintingBehavior::instance(); }

struct ControlsSlot {
    std::unique_ptr<UnderpaintingUI> ui;
};
ControlsSlot& TheControlsSlot() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static ControlsSlot* const slot = new ControlsSlot;
    return *slot;
}

// The controls follow the current document: the documents the colour-scheme
// list offers and whether the controls can be used.
class ControlsDocumentParts final : public Picture::ForwardingDocumentParts {
public:
    void current_document_changed(Picture::canvas* now) override {
        // The next parts hear of the change first, before the controls look at the new document.
        // existing() is used below so that a document change does not make the controls.
        next().current_document_changed(now);
        if (UnderpaintingUI* ui = UnderpaintingUI::existing()) {
            ui->redo_match_color_menu();
            ui->UpdateUnderpaintingControls();
        }
    }
};

ControlsDocumentParts& TheControlsParts() {
    static ControlsDocumentParts* const parts = new ControlsDocumentParts;
    return *parts;
}

} // namespace

// Turns a 16.16 amount into whole percent: 16384 gives 25, 65536 gives 100, and 10000 gives 15.26,
// rounded to 15.
int GetPercentValue(int32_t value) { return int(std::nearbyint(double(float(value)) * 100.0 / 65536.0)); }

UnderpaintingUI* UnderpaintingUI::instance() {
    ControlsSlot& slot = TheControlsSlot();
    if (slot.ui == nullptr) {
        if (Document::DocumentHost::get().featureEnabled(kControlsPresetsFeature))
            slot.ui = std::make_unique<UnderpaintingCloneUI>();
        else
            slot.ui = std::make_unique<UnderpaintingDefaultUI>();
    }
    return slot.ui.get();
}

UnderpaintingUI* UnderpaintingUI::existing() { return TheControlsSlot().ui.get(); }

void UnderpaintingUI::finalize() {
    // The controls go before the palette they use, so existing() already gives null while the
    // palette is being finalized and a late update finds nothing to call.
    TheControlsSlot().ui.reset();
    AutoPaint::UnderpaintingPalette::Finalize();
}

// Makes the palette along with the controls. The slot is filled after this returns, so until then
// existing() gives null and a call to instance() from the palette would start a second making.
UnderpaintingUI::UnderpaintingUI() { (void)AutoPaint::UnderpaintingPalette::Instance(); }

// Amounts are 16.16, so 16384 is an edge of 0.25, the underpainting's own starting edge size.
// Setting each last choice equal to its choice means that picking entry 0 next counts as no
// change. No setting is touched here; ResetUI reads the six sliders back from the settings
// afterwards.
void UnderpaintingUI::Initialize() {
    m_Amounts[int(UnderpaintingSlider::SmartBlur)] = 0;
    m_Amounts[int(UnderpaintingSlider::Hue)] = 0;
    m_Amounts[int(UnderpaintingSlider::Saturation)] = 0;
    m_Amounts[int(UnderpaintingSlider::Value)] = 0;
    m_Amounts[int(UnderpaintingSlider::Contrast)] = 32768;
    m_Amounts[int(UnderpaintingSlider::Brightness)] = 32768;
    m_EdgeAmount = 16384;
    m_EdgeTypeChoice = m_LastEdgeTypeChoice = m_ColorSchemeChoice = m_LastColorSchemeChoice = 0;
}

int32_t UnderpaintingUI::sliderValue(UnderpaintingSlider slider) const { return m_Amounts[int(slider)]; }

void UnderpaintingUI::SliderRespond(UnderpaintingSlider slider, int32_t value) {
    ORVELLA_ASSERT_MAIN_THREAD();
    m_Amounts[int(slider)] = value;
    UnderpaintingBehavior& u = TheUnderpainting();
    // All six settings are worked out again from the stored amounts, not just the moved one. The
    // amounts must therefore match the settings beforehand: a setting changed without
    // ReadSlidersBack is overwritten by the next move of any slider.
    u.m_Hue = m_Amounts[int(UnderpaintingSlider::Hue)] / 65536.0;
    u.m_Saturation = m_Amounts[int(UnderpaintingSlider::Saturation)] / 65536.0;
    u.m_Value = m_Amounts[int(UnderpaintingSlider::Value)] / 65536.0;
    u.m_SmartBlur = m_Amounts[int(UnderpaintingSlider::SmartBlur)] / 65536.0;
    // Amount 0 is the middle, 50; 65536 gives 100, -65536 gives 0, and 32768 gives 50 + 25 = 75.
    // The factor 50.0 makes the product a double, so it cannot overflow an int.
    u.m_Brightness = 50.0 + 50.0 * m_Amounts[int(UnderpaintingSlider::Brightness)] / 65536.0;
    u.m_Contrast = 50.0 + 50.0 * m_Amounts[int(UnderpaintingSlider::Contrast)] / 65536.0;
    update_fixed_dispatcher(CategoryOf(slider), value, true);
    if (slider == UnderpaintingSlider::SmartBlur) {
        // A smart blur of its own makes the auto-painting style custom.
        AutoPaint::AutoPaintingStyleState& styles = AutoPaint::StyleState();
        if (!styles.isCustomStyle) AutoPaint::CreateCustomAPStyle(true);
        if (styles.isCustomStyle) styles.customStyle.smartBlur = value;
        if (AutoPaint::AutopaintingPalette* autopainting = AutoPaint::AutopaintingPalette::Existing()) autopainting->showCurrentStyle();
    }
    // The new amount and settings are kept even when this returns. An amount of 300 is 0.0046,
    // which rounds to 0 hundredths, so with a last value of 0 the preset stays chosen and no
    // preview runs.
    if (SameAtHundredths(u.m_SmartBlur, u.m_LastSmartBlur) && SameAtHundredths(u.m_Brightness, u.m_LastBrightness) &&
        SameAtHundredths(u.m_Contrast, u.m_LastContrast) && SameAtHundredths(u.m_Hue, u.m_LastHue) &&
        SameAtHundredths(u.m_Saturation, u.m_LastSaturation) && SameAtHundredths(u.m_Value, u.m_LastValue))
        return;
    // The settings no longer are those of a photo-enhance preset.
    update_short_dispatcher(kCatStyle, -1, false);
    AutoPaint::UnderpaintingPalette::Instance()->showNoPreset();
    u.DoEffectIfStyleChanged();
}

void UnderpaintingUI::EdgeAmountRespond(int32_t value) {
    ORVELLA_ASSERT_MAIN_THREAD();
    m_EdgeAmount = value;
    update_fixed_dispatcher(kCatEdgeAmount, value, true);
    UnderpaintingBehavior& u = TheUnderpainting();
    if (std::nearbyint(u.m_LastEdgeSize * 100.0) == GetPercentValue(m_EdgeAmount)) return;
    u.m_EdgeSize = double(float(m_EdgeAmount)) / 65536.0;
    // With edge type 0 the size is stored and no preview runs; a run after a type is chosen finds
    // it in m_EdgeSize.
    if (u.m_EdgeType == 0) return;
    RunPreview();
}

// Runs without comparing any values, so the callers check for a change first. Without a canvas
// nothing runs, but settings already written stay for the next run.
void UnderpaintingUI::RunPreview() {
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
    TheUnderpainting().DoUnderpainting();
}

void UnderpaintingUI::ReadUnderpaintingStyle(short index, const TKvoStringUTF8& name) {
    if (index != 0) {
        ReadPhotoEnhancePreset(name);
        return;
    }
    UnderpaintingBehavior& u = TheUnderpainting();
    // The neutral style resets the six photo settings and leaves edge and colour scheme as they
    // are. The slider amounts are not touched here, so ReadSlidersBack must follow before a slider
    // is moved.
    u.m_Brightness = u.m_Contrast = 50;
    u.m_Hue = u.m_Saturation = u.m_Value = u.m_SmartBlur = 0;
}

void UnderpaintingUI::SetUnderpaintingStyle(short index, const TKvoStringUTF8& name, bool update) {
    ReadUnderpaintingStyle(index, name);
    // Without update the settings change but neither the sliders nor the preview follow, so the
    // caller must see to ReadSlidersBack itself.
    if (!update) return;
    enable_disable_objects_in_updt_cat(index != 0, kCatDeletePreset, true);
    ReadSlidersBack();
    TheUnderpainting().DoEffectIfStyleChanged();
}

void UnderpaintingUI::ReadSlidersBack() {
    const UnderpaintingBehavior& u = TheUnderpainting();
    m_Amounts[int(UnderpaintingSlider::Hue)] = SliderOfSetting(u.m_Hue, false);
    m_Amounts[int(UnderpaintingSlider::Saturation)] = SliderOfSetting(u.m_Saturation, false);
    m_Amounts[int(UnderpaintingSlider::Value)] = SliderOfSetting(u.m_Value, false);
    m_Amounts[int(UnderpaintingSlider::Brightness)] = SliderOfSetting(u.m_Brightness, true);
    m_Amounts[int(UnderpaintingSlider::Contrast)] = SliderOfSetting(u.m_Contrast, true);
    m_Amounts[int(UnderpaintingSlider::SmartBlur)] = SliderOfSetting(u.m_SmartBlur, false);
    for (UnderpaintingSlider slider : kShownOrder)
        update_fixed_dispatcher(CategoryOf(slider), m_Amounts[int(slider)], true);
}

void UnderpaintingUI::ShowEdgeAmount() { update_fixed_dispatcher(kCatEdgeAmount, m_EdgeAmount, true); }

void UnderpaintingUI::ResetUI(bool redraw) {
    ORVELLA_ASSERT_MAIN_THREAD();
    UnderpaintingBehavior& u = TheUnderpainting();
    u.Initialize();
    update_short_dispatcher(kCatStyle, 0, false);
    enable_disable_objects_in_updt_cat(false, kCatDeletePreset, false);
    Initialize();
    update_fixed_dispatcher(kCatEdgeAmount, m_EdgeAmount, redraw);
    // Has to follow Initialize, which gives brightness and contrast the amount 32768, a value
    // SliderRespond would turn into 75. Reading back replaces it with 0, the amount that stands
    // for the initial setting of 50.
    ReadSlidersBack();
    if (!u.busy()) UpdateUnderpaintingControls();
    AutoPaint::UnderpaintingPalette::Instance()->selectNeutral();
}

void UnderpaintingUI::UpdateUnderpaintingControls() {
    ORVELLA_ASSERT_MAIN_THREAD();
    UnderpaintingBehavior& u = TheUnderpainting();
    // During a run, or while a control waits for an answer, ApplyIfNeeded below could commit the
    // preview too early.
    if (u.busy()) return;
    // Menu update categories: 0 always 1, 3 the layer is not locked, 16 more
    // than one layer selected, 178 the rectangular selection tool; for 32
    // (a group selected), 24 and 174 (a channel or layer mask is current)
    // and 39 (not a plain image layer) the value 2 means "does not apply".
    bool disabled = get_update_cat_value(0) == 0 || get_update_cat_value(3) == 0 || get_update_cat_value(16) != 0 ||
                    get_update_cat_value(178) != 0;
    for (short category : {short(32), short(24), short(174), short(39)}) {
        const short v = get_update_cat_value(category);
        // 0 and 2 leave the controls usable; any other value, such as 1, disables them.
        if (v != 2 && v != 0) disabled = true;
    }
    if (in_modal_menu_state) disabled = true;
    // Comes before the enabling below because applying can change prepared(), which is read for
    // the Limbo category and the palette. Controls about to be disabled force the commit, so that
    // a preview is not left pending where the user can no longer adjust it.
    u.ApplyIfNeeded(disabled);
    const bool enabled = !disabled;
    for (short category : {kCatSmartBlur, kCatHue, kCatSaturation, kCatValue, kCatContrast, kCatBrightness, kCatStyle,
                           kCatAddPreset})
        enable_disable_objects_in_updt_cat(enabled, category, false);
    enable_disable_objects_in_updt_cat(enabled && AutoPaint::UnderpaintingPalette::Instance()->presetChosen(), kCatDeletePreset,
                                       false);
    enable_disable_objects_in_updt_cat(enabled, kCatEdgeType, false);
    enable_disable_objects_in_updt_cat(enabled, kCatColorScheme, false);
    enable_disable_objects_in_updt_cat(enabled && u.m_EdgeType != 0, kCatEdgeAmount, false);
    // Menu update category 184: the document is a clone source's reference.
    enable_disable_objects_in_updt_cat(get_update_cat_value(184) == 0, kCatPalette, false);
    enable_disable_objects_in_updt_cat(u.prepared(), kCatLimbo, false);
    AutoPaint::UnderpaintingPalette::Instance()->showControlsEnabled(enabled, u.prepared());
}

void UnderpaintingDefaultUI::SelectColorScheme(short index) {
    m_ColorSchemeChoice = index;
    if (index == m_LastColorSchemeChoice) return;
    // Written before the run, which works from the settings. The last choice is taken over
    // afterwards, so choosing the same entry twice in a row runs once.
    TheUnderpainting().m_ColorScheme = index;
    RunPreview();
    m_LastColorSchemeChoice = m_ColorSchemeChoice;
}

// As with the colour scheme, a repeated choice starts no run. The edge amount control follows
// m_EdgeType the next time the controls are updated, and needs a type other than 0 to be enabled.
void UnderpaintingDefaultUI::SetEdgeEffectType(short type) {
    m_EdgeTypeChoice = type;
    if (type == m_LastEdgeTypeChoice) return;
    TheUnderpainting().m_EdgeType = type;
    RunPreview();
    m_LastEdgeTypeChoice = m_EdgeTypeChoice;
}

void UnderpaintingDefaultUI::redo_match_color_menu() {
    std::vector<std::wstring> names;
    if (Picture::canvas::GetCanvasMainBuffer() != nullptr)
        for (const Document::EditArea* area : Document::windows_on_menu()) {
            const Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
            // A window without a canvas still adds an empty name, so positions in the list keep
            // matching those of the windows on the menu.
            names.push_back(c != nullptr ? static_cast<std::wstring>(c->file_name) : std::wstring());
        }
    AutoPaint::UnderpaintingPalette::Instance()->listDocuments(Picture::canvas::GetCanvasMainBuffer() != nullptr, names);
}

void UnderpaintingCloneUI::SelectColorScheme(short index) {
    m_ColorSchemeChoice = index;
    if (index == m_LastColorSchemeChoice) return;
    // Stored without a preview: auto-painting starts the run in this form and finds the scheme
    // here.
    TheUnderpainting().m_ColorScheme = index;
    m_LastColorSchemeChoice = m_ColorSchemeChoice;
}

void UnderpaintingCloneUI::SetEdgeEffectType(short type) {
    m_EdgeTypeChoice = type;
    if (type == m_LastEdgeTypeChoice) return;
    TheUnderpainting().m_EdgeType = type;
    m_LastEdgeTypeChoice = m_EdgeTypeChoice;
}

void UnderpaintingCloneUI::ReadUnderpaintingStyle(short index, const TKvoStringUTF8& name) {
    // The auto-painting style sets the smart blur in this workflow.
    const double smartBlur = TheUnderpainting().m_SmartBlur;
    // The base method may overwrite the smart blur, so it is saved and put back: 0.3 stays 0.3
    // though the neutral style sets 0. When SetUnderpaintingStyle then reads the sliders back,
    // they show the kept value.
    UnderpaintingUI::ReadUnderpaintingStyle(index, name);
    TheUnderpainting().m_SmartBlur = smartBlur;
}

void UnderpaintingPreviewRan() {
    if (UnderpaintingUI* ui = UnderpaintingUI::existing()) ui->UpdateUnderpaintingControls();
}

void UnderpaintingPreviewEnded() {
    if (UnderpaintingUI* ui = UnderpaintingUI::existing()) ui->ResetUI(false);
}

void AttachUnderpaintingControls() {
    using Commands::PaletteCall;
    // The handlers look up instance() on each call and hold no pointer, so they stay valid when
    // the controls are deleted and made again.
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    for (const auto& row : kPhotoSliders) {
        const UnderpaintingSlider slider = row.slider;
        actions.attach(row.command,
                       [slider](const PaletteCall& c) { UnderpaintingUI::instance()->SliderRespond(slider, c.fixed); });
    }
    actions.attach(kCmdEdgeAmount, [](const PaletteCall& c) { UnderpaintingUI::instance()->EdgeAmountRespond(c.fixed); });
    actions.attach(kCmdEdgeType, [](const PaletteCall& c) { UnderpaintingUI::instance()->SetEdgeEffectType(c.value); });
    actions.attach(kCmdColorScheme,
                   [](const PaletteCall& c) { UnderpaintingUI::instance()->SelectColorScheme(c.value); });
    actions.attach(kCmdStyle, [](const PaletteCall& c) {
        UnderpaintingUI::instance()->SetUnderpaintingStyle(c.value, c.text, true);
    });
    actions.attach(kCmdAddPreset, [](const PaletteCall&) { UnderpaintingUI::instance()->AddUnderpaintingStyle(); });
    actions.attach(kCmdDeletePreset,
                   [](const PaletteCall&) { UnderpaintingUI::instance()->RemoveUnderpaintingStyle(); });
    ControlsDocumentParts& parts = TheControlsParts();
    Picture::JoinDocumentParts(parts);
    (void)UnderpaintingUI::instance();
}

void DetachUnderpaintingControls() {
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    for (const auto& row : kPhotoSliders) actions.detach(row.command);
    // These six were attached outside the slider table, so they are detached by name; a new one
    // must be added in both places.
    for (short n : {kCmdEdgeAmount, kCmdEdgeType, kCmdColorScheme, kCmdStyle, kCmdAddPreset, kCmdDeletePreset})
        actions.detach(n);
    ControlsDocumentParts& parts = TheControlsParts();
    Picture::LeaveDocumentParts(parts);
    // Comes after the handlers are detached, because a palette command handled later would call
    // instance() and make the controls and the palette anew.
    UnderpaintingUI::finalize();
}

} // namespace Zantiq::Orvella::Effects
