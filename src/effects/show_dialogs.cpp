// The effect dialogs' entry points and their table.
#include "effects/show_dialogs.h"

#include <vector>

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "effects/effect_declaration.h"
#include "effects/effects.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"

#include <string_view>

// The rows the build gathered.
#include "effects/effect_dialog_rows.inc"

namespace Zantiq::Orvella::Effects {

namespace {

using Form = EffectDialogForm;

// The entries of the effects not declared (effect_declaration.h), each from
// its dialog's row; each declared effect brings its own. Layout names are
// used exactly as written (some lack "Dialog", the ruler's has "Fx").
const EffectDialogRow* const kEntryRows[] = {ORVELLA_EFFECT_DIALOG_ROWS};

// The table's entries, then the declared effects' in their list's order.
const std::vector<EffectDialogEntry>& allEntries() {
    static const std::vector<EffectDialogEntry> all = [] {
        std::vector<EffectDialogEntry> v;
        for (const EffectDialogRow* row : kEntryRows) v.push_back(row->entry);
        for (const DeclaredEffect* d : declared_effects())
            if (d->menu.command != nullptr && d->opensDialog()) v.push_back(d->dialogEntry());
        return v;
    }();
    return all;
}

constexpr short kQuestionList = 111, kTracingPaperOffQuestion = 81;
constexpr short kChoiceAlert = 2;

// Brightness/Contrast reads the picture under its tracing paper: with the
// paper on, the user is asked to turn it off first; declined, nothing opens.
bool tracingPaperAllowsEffect(const EffectDialogEntry& entry) {
    if (std::string_view(entry.command) != "MenuTonalControl|BrightnessContrast" || !Document::is_tracing_paper_on())
        return true;
    if (stop_alert(kQuestionList, kTracingPaperOffQuestion, TKvoStringUTF8(), kChoiceAlert) != 1) return false;
    (void)Document::toggle_tracing_paper(false, false);
    return true;
}

// The menu item of an entry with a dialog: its form, or the other one while
// the modifier is held; then it becomes the last effect used. Its row's rule
// says when the item is offered; no second dialog opens while one works.
void EffectDialogCommand(const CMDParams& params) {
    const EffectDialogEntry* entry = find_effect_dialog_entry(params.guid);
    if (entry == nullptr || !effectDialogMayOpen()) return;
    if (!tracingPaperAllowsEffect(*entry)) return;
    if (show_effect_dialog_entry(*entry, SemiModalHost::get().alternateFormAsked(), params.brush) &&
        entry->command != nullptr)
        set_last_effect(entry->command);
}

} // namespace

// The posterize plug-in's dialog, still to come, shares Posterize's layout:
// its place in the table only.
extern const EffectDialogRow kPosterizePluginDialog{20, {nullptr, "PosterizePluginsDlg",
                                                         L"EffectsManager/FX Posterize Dialog",
                                                         EffectDialogForm::own, false, nullptr, nullptr}};

void showCloneSourceRefModifiedWarning() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c != nullptr && Picture::IsCloneReferenceCanvas(*c)) (void)Picture::CloneSourceReferenceModifiedWarningDialog(*c);
}

bool effectDialogMayOpen() {
    return !EffectsManager::getInstance()->runOpen() && !SemiModalDialog::anyOpen();
}

std::span<const EffectDialogEntry> effect_dialog_entries() { return allEntries(); }

const EffectDialogEntry* find_effect_dialog_entry(const std::string& command) {
    for (const EffectDialogEntry& entry : allEntries())
        if (entry.command != nullptr && command == entry.command) return &entry;
    return nullptr;
}

bool show_effect_dialog_entry(const EffectDialogEntry& entry, bool otherForm, Brush::IChosenBrush* brush) {
    if (entry.modal == nullptr && entry.semiModal == nullptr) return false;
    bool semiModal = entry.form == Form::semiModal;
    if (otherForm && entry.modal != nullptr && entry.semiModal != nullptr) semiModal = !semiModal;
    if (semiModal && entry.semiModal != nullptr)
        entry.semiModal(entry.layout, entry.checkLayer, brush);
    else if (entry.modal != nullptr)
        entry.modal(entry.layout, brush);
    else
        entry.semiModal(entry.layout, entry.checkLayer, brush);
    return true;
}

void showSmartBlurDialog() {
    if (const EffectDialogEntry* entry = find_effect_dialog_entry("MenuFocus|Smart_Blur"))
        (void)show_effect_dialog_entry(*entry, false);
}

void showRulerOptionsDialog() {
    if (const EffectDialogEntry* entry = find_effect_dialog_entry(kRulerOptionsCommand))
        (void)show_effect_dialog_entry(*entry, false);
}

void attach_effect_dialogs() {
    for (const EffectDialogEntry& entry : allEntries())
        if (entry.command != nullptr && (entry.modal != nullptr || entry.semiModal != nullptr))
            attach_command(entry.command, &EffectDialogCommand, nullptr);
    attach_command(kRulerOptionsCommand, [](const CMDParams&) {
        if (effectDialogMayOpen()) showRulerOptionsDialog();
    }, nullptr);
}
// Its start-up.
extern const EffectStartUpRow kEffectDialogsStartUp{"effect-dialogs",
                                                    {"declared-effects", "declared-layouts"},
                                                    &without_services<&attach_effect_dialogs>};

} // namespace Zantiq::Orvella::Effects
