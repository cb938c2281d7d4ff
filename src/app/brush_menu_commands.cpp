// The brush, stroke and script menu items of the shell (see the header).
#include "app/brush_menu_commands.h"

#include "autopaint/autopainting.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_palette.h"
#include "brushlib/brush_save_dialogs.h"
#include "brushlib/brush_selector.h"
#include "brushlib/recent_brushes.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"
#include "brushlib/variant_removal.h"
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"
#include "commands/command_table.h"
#include "content/types/script_item.h"
#include "databinding/data_source.h"
#include "document/edit_commands.h"
#include "platform/ui/keyboard_state.h"
#include "script/recording.h"

namespace {

namespace BrushMenuLibrary = Zantiq::Orvella::BrushLib;

// The selector while the program shows it; null before start-up made it.
BrushMenuLibrary::BrushSelector* BrushMenuSelector() { return BrushMenuLibrary::State().selector.get(); }

// The generic rule, then the check state 1 while on, else 2.
bool BrushMenuChecked(CMDUpdateParams& params, bool on) {
    if (!CMDGenericUpdate(params)) return false;
    params.checkState = on ? 1 : 2;
    return true;
}

// ---- the selector's views

template <void (BrushMenuLibrary::BrushSelector::*Set)()> void BrushMenuSetView(const CMDParams&) {
    if (BrushMenuLibrary::BrushSelector* selector = BrushMenuSelector()) (selector->*Set)();
}
template <bool (BrushMenuLibrary::BrushSelector::*Is)() const> bool BrushMenuViewUpdate(CMDUpdateParams& params) {
    const BrushMenuLibrary::BrushSelector* selector = BrushMenuSelector();
    return BrushMenuChecked(params, selector != nullptr && (selector->*Is)());
}

void BrushMenuInvert(Zantiq::Orvella::DataBinding::DataSource<bool>& flag) { flag.setValue(!flag.getValue(), nullptr); }

// The recent-brushes strip and the variant preview share the selector's
// space: the category and variant flags are turned over and back around the
// switch, so that the selector's layout hears the change from both sides
// and ends as it began.
template <void (*Toggle)()> void BrushMenuToggleStrip(const CMDParams&) {
    BrushMenuLibrary::BrushSelector* selector = BrushMenuSelector();
    if (selector == nullptr) return;
    BrushMenuInvert(selector->showCategories);
    BrushMenuInvert(selector->showVariants);
    Toggle();
    BrushMenuInvert(selector->showCategories);
    BrushMenuInvert(selector->showVariants);
}

void BrushMenuToggleRecent() {
    if (BrushMenuLibrary::RecentBrushes* recent = BrushMenuLibrary::State().recent.get()) BrushMenuInvert(recent->show);
}

bool BrushMenuRecentUpdate(CMDUpdateParams& params) {
    const BrushMenuLibrary::RecentBrushes* recent = BrushMenuLibrary::State().recent.get();
    return BrushMenuChecked(params, recent != nullptr && recent->show.getValue());
}

bool BrushMenuPreviewUpdate(CMDUpdateParams& params) {
    return BrushMenuChecked(params, BrushMenuLibrary::IsBrushVariantPreviewVisible());
}

// ---- the current brush

// Build Brush builds the dab now (its rule enables it only while the dab
// must be rebuilt); a dab that cannot be built is reported by the build.
void BrushMenuBuild(const CMDParams&) { (void)standard_build_test(true, true); }

// The current settings become the variant's own default; a write that
// fails leaves the old default and is reported by the variant files.
void BrushMenuSetDefaultVariant(const CMDParams&) { (void)BrushMenuLibrary::set_default_variant(); }

void BrushMenuToggleAlign(const CMDParams&) { toggle_align_to_path(); }

// ---- variants and categories saved, copied, removed and restored

void BrushMenuSaveBrush(const CMDParams&) { BrushMenuLibrary::do_save_brush(); }
void BrushMenuSaveVariant(const CMDParams&) { BrushMenuLibrary::do_save_variant(); }
void BrushMenuCopyVariant(const CMDParams&) { BrushMenuLibrary::do_copy_variant(); }
void BrushMenuDeleteVariant(const CMDParams&) { (void)BrushMenuLibrary::do_delete_variant(); }
void BrushMenuDeleteSelectedCategory(const CMDParams&) { (void)BrushMenuLibrary::do_delete_category(true); }
void BrushMenuDeleteChosenCategory(const CMDParams&) { (void)BrushMenuLibrary::do_delete_category(false); }
// The modifier keys held when the item runs: with the option key Restore
// Default Variant restores every variant. Restore All Variants sets that bit
// whatever is held (set, not added: an added bit held already would carry
// into the next one and restore only the current variant).
uint16_t BrushMenuHeldModifiers() {
    return uint16_t(Zantiq::Orvella::Platform::KeyboardState::get().HeldModifiers() & 0xFFFFu);
}
void BrushMenuRestoreVariant(const CMDParams&) {
    BrushMenuLibrary::remove_user_variant(BrushMenuHeldModifiers(), true);
}
void BrushMenuRestoreAllVariants(const CMDParams&) {
    BrushMenuLibrary::remove_user_variant(BrushMenuHeldModifiers() | BrushMenuLibrary::kRestoreAllVariants, true);
}

// Only what the user made can be removed: a brush that came with the
// program is not, and the chooser offers only the user's own categories.
bool BrushMenuUserBrushUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && !BrushMenuLibrary::is_application_brush();
}
bool BrushMenuUserCategoryUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && BrushMenuLibrary::is_any_category_a_user_category();
}

// Clone colour on or off for the current brush (recorded while recording).
void BrushMenuToggleCloneColour(const CMDParams&) { toggle_use_clone_color(); }

// ---- strokes and scripts

void BrushMenuDeleteStroke(const CMDParams&) { Zantiq::Orvella::AutoPaint::AutoPainting::instance()->DeleteStroke(); }

// The selected script of the current script library; null when none.
Zantiq::Orvella::Content::LibraryItem* BrushMenuSelectedScript() {
    Zantiq::Orvella::Content::ScriptItemLibrary* library = Zantiq::Orvella::Content::ScriptItemLibrary::Current();
    return library ? library->GetSelected(false) : nullptr;
}

// Opens the selected script for editing; without one the item is disabled.
void BrushMenuEditScript(const CMDParams&) {
    if (Zantiq::Orvella::Content::LibraryItem* item = BrushMenuSelectedScript()) item->OnDoubleClick();
}
bool BrushMenuEditScriptUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && BrushMenuSelectedScript() != nullptr;
}

// A pause of five seconds in the script being recorded; enabled only while
// one is.
void BrushMenuInsertDelay(const CMDParams&) { Zantiq::Orvella::Document::rec_delay(5); }
bool BrushMenuInsertDelayUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && script_recording().full_recording;
}

} // namespace

namespace Zantiq::Orvella::App {

void attach_brush_menu_commands() {
    using S = BrushMenuLibrary::BrushSelector;
    const CommandRow rows[] = {
        {"MenuBrushPalette|CategoriesAsIcons", &BrushMenuSetView<&S::SetCategoriesAsIcons>,
         &BrushMenuViewUpdate<&S::CategoriesAsIcons>},
        {"MenuBrushPalette|CategoriesAsList", &BrushMenuSetView<&S::SetCategoriesAsList>,
         &BrushMenuViewUpdate<&S::CategoriesAsList>},
        {"MenuBrushPalette|VariantsAsIcons", &BrushMenuSetView<&S::SetVariantsAsIcons>,
         &BrushMenuViewUpdate<&S::VariantsAsIcons>},
        {"MenuBrushPalette|VariantsAsList", &BrushMenuSetView<&S::SetVariantsAsList>,
         &BrushMenuViewUpdate<&S::VariantsAsList>},
        {"MenuBrushPalette|ShowRecent", &BrushMenuToggleStrip<&BrushMenuToggleRecent>, &BrushMenuRecentUpdate},
        {"MenuBrushPalette|ShowPreview", &BrushMenuToggleStrip<&BrushMenuLibrary::ToggleBrushVariantPreview>,
         &BrushMenuPreviewUpdate},
        {"MenuUnkown|BuildBrush", &BrushMenuBuild, nullptr},
        {"MenuFile|Set_Default_Variant", &BrushMenuSetDefaultVariant, nullptr},
        {"MenuOther|Toggle_Snap_To_Path", &BrushMenuToggleAlign, nullptr},
        {"MenuFile|New_Brush_Category", &BrushMenuSaveBrush, nullptr},
        {"MenuFile|Save_Variant", &BrushMenuSaveVariant, nullptr},
        {"MenuFile|Copy_Variant", &BrushMenuCopyVariant, nullptr},
        {"MenuFile|Remove_Variant", &BrushMenuDeleteVariant, &BrushMenuUserBrushUpdate},
        {"MenuBrushPalette|RemoveVariant", &BrushMenuDeleteVariant, &BrushMenuUserBrushUpdate},
        {"MenuBrushPalette|RemoveCategory", &BrushMenuDeleteSelectedCategory, &BrushMenuUserBrushUpdate},
        {"MenuFile|Remove_Brush_Category", &BrushMenuDeleteChosenCategory, &BrushMenuUserCategoryUpdate},
        {"MenuFile|Restore_Default_Variant", &BrushMenuRestoreVariant, nullptr},
        {"MenuFile|Restore_All_Variants", &BrushMenuRestoreAllVariants, nullptr},
        {"MenuColorsPal|Use_Clone_Color", &BrushMenuToggleCloneColour, nullptr},
        {"MenuUnknown|DeleteStroke", &BrushMenuDeleteStroke, nullptr},
        {"MenuScriptsPal|Edit_Script", &BrushMenuEditScript, &BrushMenuEditScriptUpdate},
        {"MenuOther|Insert_Script_Delay", &BrushMenuInsertDelay, &BrushMenuInsertDelayUpdate},
    };
    attach_commands(rows);
}

} // namespace Zantiq::Orvella::App
