// Menu refresh, the modal menu state and the edit items' state.
#include "commands/menu_refresh.h"

#include "commands/command_table.h"
#include "commands/menu_categories.h"
#include "commands/menu_gantry.h"
#include "commands/menu_state.h"
#include "commands/menu_update_manager.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/undo_names.h"
#include "script/playback.h"
#include "tools/tool_selector.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Commands::MenuFacts;
using Zantiq::Orvella::Commands::MenuGantry;

namespace {

// A request that is held back is not remembered, so whoever clears one of these flags has to ask
// for a refresh again, as modal_menu_state does on leaving.
bool refreshHeldBack() {
    return isFullPlayback() || in_modal_menu_state || customizing_keys || tearing_off_menu ||
           (dont_flo_reset && dont_scr_reset) || no_menu_update;
}

void refresh() {
    if (refreshHeldBack()) return;
    complete_menu_update();
    // Told only after complete_menu_update has returned, and not at all when the refresh was held
    // back.
    MenuGantry::get().MenusRefreshed();
}

constexpr int kTextTool = 15;

// All four must hold: a document, a current layer of the text kind, an edit in progress and the
// text tool chosen.
bool editingText() {
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    return doc && doc->selected_cruiser && doc->selected_cruiser->kind == Picture::kCruiserText &&
           MenuFacts::get().EditingText() && Zantiq::Orvella::Tools::g_Tool().number() == kTextTool;
}

} // namespace

void menu_update() { refresh(); }

void update_last_commands() {
    // These calls stand outside the held-back test, so both categories are updated even when
    // refresh then does nothing.
    update_menu_category(111, 1);
    update_menu_category(112, 1);
    refresh();
}

void modal_menu_state(bool on) {
    auto& gantry = MenuGantry::get();
    if (on) {
        // Set first, so that a menu_update arriving during the calls below is held back.
        in_modal_menu_state = true;
        gantry.EnableMenuGroup("MainOrvellaMenuBar", false);
        gantry.EnableMenuGroup("PaletteMenus", false);
        gantry.ModalAnimation(true);
        if (!isFullPlayback()) gantry.SendMessage("show-modal");
        return;
    }
    // Has to be cleared before refresh, which would otherwise return at once and leave the menus
    // without the changes made meanwhile.
    in_modal_menu_state = false;
    gantry.EnableMenuGroup("MainOrvellaMenuBar", true);
    gantry.EnableMenuGroup("PaletteMenus", true);
    refresh();
    gantry.SendMessage("close-modal");
    gantry.ModalAnimation(false);
}

bool update_undo_menu(std::wstring& text) {
    return Picture::undo_menu_text(Picture::canvas::GetCanvasMainBuffer(), false, text);
}

bool update_redo_menu(std::wstring& text) {
    return Picture::undo_menu_text(Picture::canvas::GetCanvasMainBuffer(), true, text);
}

bool update_paste() {
    auto& facts = MenuFacts::get();
    // While text is edited only clipboard text counts, not a copied layer. The document needs no
    // test here, since editingText has found one.
    if (editingText()) return facts.ClipboardTextSize() != 0;
    return (facts.ClipboardHasItem() || facts.ClipboardTextSize() != 0) && Picture::canvas::GetCanvasMainBuffer();
}

bool update_paste_in_new_image() {
    auto& facts = MenuFacts::get();
    if (editingText()) return false;
    if (!facts.ClipboardHasItem() && facts.ClipboardTextSize() == 0) return false;
    // Text rules the item out even when a layer is on the clipboard too; past this point the
    // layer's kind decides.
    if (facts.ClipboardTextSize() > 0) return false;
    const int kind = facts.ClipboardLayerKind();
    return kind == Picture::kCruiserImage || kind == Picture::kCruiserWaterColor || kind == Picture::kCruiserLiquidInk;
}
