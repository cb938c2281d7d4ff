// The brush, stroke and script menu items of the shell (see the header).
#include "app/brush_menu_commands.h"

#include "autopaint/autopainting.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_palette.h"
#include "brushlib/brush_selector.h"
#include "brushlib/recent_brushes.h"
#include "brushlib/variant_files.h"
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"
#include "commands/command_table.h"
#include "content/types/script_item.h"
#include "databinding/data_source.h"
#include "document/edit_commands.h"
#include "script/recording.h"

namespace {

namespace Brushes = Zantiq::Orvella::BrushLibrary;

// The selector while the program shows it; null before start-up made it.
Brushes::BrushSelector* Selector() { return Brushes::State().selector.get(); }

// The generic rule, then the check state 1 while on, else 2.
bool CheckedWhile(CMDUpdateParams& params, bool on) {
    if (!CMDGenericUpdate(params)) return false;
    params.checkState = on ? 1 : 2;
    return true;
}

// ---- the selector's views

template <void (Brushes::BrushSelector::*Set)()> void SetSelectorView(const CMDParams&) {
    if (Brushes::BrushSelector* selector = Selector()) (selector->*Set)();
}
template <bool (Brushes::BrushSelector::*Is)() const> bool SelectorViewUpdate(CMDUpdateParams& params) {
    const Brushes::BrushSelector* selector = Selector();
    return CheckedWhile(params, selector != nullptr && (selector->*Is)());
}

void InvertFlag(Zantiq::Orvella::DataBinding::DataSource<bool>& flag) { flag.setValue(!flag.getValue(), nullptr); }

// The recent-brushes strip and the variant preview share the selector's
// space: the category and variant flags are turned over and back around the
// switch, so that the selector's layout hears the change from both sides
// and ends as it began.
template <void (*Toggle)()> void ToggleSelectorStrip(const CMDParams&) {
    Brushes::BrushSelector* selector = Selector();
    if (selector == nullptr) return;
    InvertFlag(selector->showCategories);
    InvertFlag(selector->showVariants);
    Toggle();
    InvertFlag(selector->showCategories);
    InvertFlag(selector->showVariants);
}

void ToggleRecentBrushes() {
    if (Brushes::RecentBrushes* recent = Brushes::State().recent.get()) InvertFlag(recent->show);
}

bool RecentBrushesUpdate(CMDUpdateParams& params) {
    const Brushes::RecentBrushes* recent = Brushes::State().recent.get();
    return CheckedWhile(params, recent != nullptr && recent->show.getValue());
}

bool StrokePreviewUpdate(CMDUpdateParams& params) {
    return CheckedWhile(params, Brushes::IsBrushVariantPreviewVisible());
}

// ---- the current brush

// Build Brush builds the dab now (its rule enables it only while the dab
// must be rebuilt); a dab that cannot be built is reported by the build.
void BuildBrush(const CMDParams&) { (void)standard_build_test(true, true); }

// The current settings become the variant's own default; a write that
// fails leaves the old default and is reported by the variant files.
void SetDefaultVariant(const CMDParams&) { (void)Brushes::set_default_variant(); }

void ToggleAlignToPath(const CMDParams&) { toggle_align_to_path(); }

// Clone colour on or off for the current brush (recorded while recording).
void ToggleUseCloneColor(const CMDParams&) { toggle_use_clone_color(); }

// ---- strokes and scripts

void DeleteSavedStroke(const CMDParams&) { Zantiq::Orvella::AutoPaint::AutoPainting::instance()->DeleteStroke(); }

// The selected script of the current script library; null when none.
Zantiq::Orvella::Content::LibraryItem* SelectedScript() {
    Zantiq::Orvella::Content::ScriptItemLibrary* library = Zantiq::Orvella::Content::ScriptItemLibrary::Current();
    return library ? library->GetSelected(false) : nullptr;
}

// Opens the selected script for editing; without one the item is disabled.
void EditSelectedScript(const CMDParams&) {
    if (Zantiq::Orvella::Content::LibraryItem* item = SelectedScript()) item->OnDoubleClick();
}
bool EditScriptUpdate(CMDUpdateParams& params) { return CMDGenericUpdate(params) && SelectedScript() != nullptr; }

// A pause of five seconds in the script being recorded; enabled only while
// one is.
void InsertScriptDelay(const CMDParams&) { Zantiq::Orvella::Document::rec_delay(5); }
bool InsertScriptDelayUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && script_recording().full_recording;
}

} // namespace

namespace Zantiq::Orvella::App {

void attach_brush_menu_commands() {
    using S = Brushes::BrushSelector;
    struct Row {
        const char* key;
        CMDHandler handler;
        CMDUpdate update; // null keeps the row's
    };
    const Row rows[] = {
        {"MenuBrushPalette|CategoriesAsIcons", &SetSelectorView<&S::SetCategoriesAsIcons>,
         &SelectorViewUpdate<&S::CategoriesAsIcons>},
        {"MenuBrushPalette|CategoriesAsList", &SetSelectorView<&S::SetCategoriesAsList>,
         &SelectorViewUpdate<&S::CategoriesAsList>},
        {"MenuBrushPalette|VariantsAsIcons", &SetSelectorView<&S::SetVariantsAsIcons>,
         &SelectorViewUpdate<&S::VariantsAsIcons>},
        {"MenuBrushPalette|VariantsAsList", &SetSelectorView<&S::SetVariantsAsList>,
         &SelectorViewUpdate<&S::VariantsAsList>},
        {"MenuBrushPalette|ShowRecent", &ToggleSelectorStrip<&ToggleRecentBrushes>, &RecentBrushesUpdate},
        {"MenuBrushPalette|ShowPreview", &ToggleSelectorStrip<&Brushes::ToggleBrushVariantPreview>,
         &StrokePreviewUpdate},
        {"MenuUnkown|BuildBrush", &BuildBrush, nullptr},
        {"MenuFile|Set_Default_Variant", &SetDefaultVariant, nullptr},
        {"MenuOther|Toggle_Snap_To_Path", &ToggleAlignToPath, nullptr},
        {"MenuColorsPal|Use_Clone_Color", &ToggleUseCloneColor, nullptr},
        {"MenuUnknown|DeleteStroke", &DeleteSavedStroke, nullptr},
        {"MenuScriptsPal|Edit_Script", &EditSelectedScript, &EditScriptUpdate},
        {"MenuOther|Insert_Script_Delay", &InsertScriptDelay, &InsertScriptDelayUpdate},
    };
    for (const Row& row : rows) (void)attach_command(row.key, row.handler, row.update);
}

} // namespace Zantiq::Orvella::App
