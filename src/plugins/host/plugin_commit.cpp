// Committing layers into image layers, the plug-in layer's conversion and
// Revert To Original, with their undo, script lines and menu item.
#include "plugins/host/plugin_commit.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "databinding/data_source.h"
#include "layerops/layer_commands.h"
#include "layers/layer_convert.h"
#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/ui_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_lattice.h"
#include "platform/core/registered.h"
#include "platform/strings/string_table.h"
#include "plugins/host/host_services.h"
#include "prefs/user_prefs.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "utility/queues.h"

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace Zantiq::Orvella::Plugins::Host {

namespace {

using DataBinding::DataSource;

// Both tokens are taken from the script line rows in the header, so what is recorded and what the
// handlers answer to cannot drift apart.
constexpr short kCommitToken = kCommitToFloaterScriptLine.token,
                kRevertToken = kRevertToOriginalScriptLine.token;
constexpr short kCommitImageUndo = 284, kReplaceTextUndo = 312, kRevertUndo = 292;
constexpr short kShapeNotCommittedAlert = 573;
constexpr short kKindTexts = 400;

// Made on first use and owned by the host services. The value is text: "1" alone means the
// question is skipped, and the default is "0".
UserPreferences::String& DontShowSetting() {
    std::unique_ptr<UserPreferences::String>& setting = host_services().skip_commit_question;
    if (setting == nullptr)
        setting = std::make_unique<UserPreferences::String>("Commit/dont_show_question", TKvoStringUTF8("0"));
    return *setting;
}

// A shape commits when it is filled or stroked with some width and is more
// than one point.
bool Committable(const Picture::cruiser* item) {
    const auto* s = dynamic_cast<const Picture::shape*>(item);
    if (s == nullptr) return false;
    // A fill is enough by itself, whatever the stroke width; a stroke without a fill counts only
    // with a width above 0.
    const bool paints = (s->flags & Picture::kCruiserHasFill) != 0 || ((s->flags & Picture::kCruiserHasStroke) != 0 && s->stroke_width > 0);
    return paints && s->point_count != 1;
}

// The kind is tested first because Committable is also false for groups, text and plug-in layers,
// which must not be refused here.
bool FailsCommit(const Picture::cruiser* item) { return item->kind == Picture::kCruiserShape && !Committable(item); }

// Flag and source must both be there: a flagged layer without a source is handled as an ordinary
// image layer.
bool IsReference(const Picture::cruiser* item) {
    const auto* l = dynamic_cast<const Picture::layer*>(item);
    return item->kind == Picture::kCruiserImage && l != nullptr && l->is_reference && l->reference_source != nullptr;
}

// A text layer with no text object: nothing of it can be drawn.
bool IsEmptyText(const Picture::cruiser* item) {
    const auto* t = dynamic_cast<const Picture::text_cruiser*>(item);
    return item->kind == Picture::kCruiserText && t != nullptr && t->text == nullptr;
}

// The name of a layer's kind in the question.
std::wstring KindText(const Picture::cruiser* item) {
    // Index 0 means the kind has no name of its own, as for a text or an ordinary image layer; the
    // result is then empty.
    struct Kind {
        short index;
        const wchar_t* fallback; // without the string table
    } kind{0, L""};
    if (item != nullptr) {
        if (item->kind == Picture::kCruiserPlugin) kind = {59, L"plug-in layer"};
        else if (item->kind == Picture::kCruiserShape) kind = {60, L"shape"};
        else if (item->kind == Picture::kCruiserGroup) kind = {61, L"group"};
        else if (IsReference(item)) kind = {104, L"reference layer"};
    }
    std::wstring text;
    if (kind.index == 0) return {};
    if (!GetIndexString(text, kKindTexts, kind.index)) text = kind.fallback;
    return text;
}

// A reference layer becomes a plain image layer of its pixels.
bool CommitReference(Picture::canvas* c, Picture::layer* l) {
    // The neighbour below is kept because the commit puts another layer in this one's place, which
    // is then found again as before->next. A layer in no list is refused before an undo step is
    // opened.
    Utility::queue* before = l->link.prev;
    if (before == nullptr || !init_operations_undo(kCommitImageUndo, c)) return false;
    const bool done = l->Commit();
    if (done) {
        if (auto* copy = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(before->next)); copy != nullptr) {
            // The new layer still carries the reference. It gives back its use of the source,
            // never taking the count below 0, and is then cleared so that IsReference no longer
            // holds for it.
            if (copy->reference_source != nullptr && copy->reference_source->use_count > 0)
                --copy->reference_source->use_count;
            copy->is_reference = false;
            copy->reference_source = nullptr;
        }
    }
    // The step opened above is closed whether or not the commit worked.
    Picture::done_with_undo();
    return done;
}

// An empty text layer gives way to an empty image layer named like a new
// layer, just above it.
bool ReplaceEmptyText(Picture::canvas* c, Picture::cruiser* text) {
    if (!init_operations_undo(kReplaceTextUndo, c)) return false;
    Rect empty{0, 0, 0, 0};
    Picture::layer* l = make_floating_picture(c, &empty, 0xFF000000u, false, 50, 50, true);
    if (l == nullptr) return false;
    l->kind = Picture::kCruiserImage;
    l->opacity = 0xFFFF;
    // The new layer takes over the text layer's group, so both belong to the same holder.
    l->in_group = text->in_group;
    Layers::name_this_layer(l, c);
    // The text layer is the anchor for the insertion, so this has to come before it is unlinked
    // below.
    insqueue(&text->link, &l->link);
    add_undo_insert(l, nullptr, nullptr);
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    model.RunCreateRawLayer(c, l);
    Registered<Picture::IDocumentWindows>::get().inval_back(c, l, nullptr);
    // The selection moves over while the text layer can still be asked whether it was selected or
    // current.
    if (text->selected || c->selected_cruiser == text) model.set_floating_picture(c, l, true, true);
    // Recording the removal takes the layer out of its list.
    add_undo_delete(text, nullptr);
    // Unlinks only if the undo record has not done so already; taking a link out twice would
    // damage its neighbours. The cleared links then mark the layer as being in no list.
    if (text->link.next != nullptr) remqueue(&text->link);
    text->link.next = text->link.prev = nullptr;
    model.removeFromLayerView(text);
    model.DisposeWrapperForCruiser(text);
    Picture::done_with_undo();
    c->changes = true;
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.update_menus();
    return true;
}

// The layers selected under a holder, at any depth.
void CollectSelected(Picture::cruiser_group* holder, std::vector<Picture::cruiser*>& selected) {
    // The list is a ring whose head is the holder's own link, so an empty holder ends the loop at
    // once. A selected group is collected and its members are still searched.
    for (Utility::queue* link = holder->children.next; link != &holder->children; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (item->selected) selected.push_back(item);
        if (item->kind == Picture::kCruiserGroup) CollectSelected(static_cast<Picture::cruiser_group*>(item), selected);
    }
}

// The members of a holder selected when the commit began (`selected`: a
// commit selects the image layer it makes alone), bottom up, as the commit
// of the selection treats them; `top` also stops at a selected empty text
// layer.
enum class Walk { nothing, committed, stopped };

// Works through one holder and calls itself for open groups that are not selected. `selected` is a
// snapshot compared by pointer, so layers made or selected during the walk are not committed
// again. All conversions share `run`; the caller closes its undo step once the walk is over.
Walk CommitMembers(Picture::canvas* c, Picture::cruiser_group* holder, Layers::LayersModel& model, Layers::convert_run& run,
                   bool top, const std::vector<Picture::cruiser*>& selected) {
    Walk result = Walk::nothing;
    for (Utility::queue* link = holder->children.next; link != &holder->children;) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        link = link->next; // the item may leave the list
        // A group that is not selected is entered only when open, so selected layers inside a
        // closed one stay as they are. The inner call passes false for `top` and therefore never
        // returns Walk::stopped.
        if (std::find(selected.begin(), selected.end(), item) == selected.end()) {
            if (item->kind == Picture::kCruiserGroup && item->is_open &&
                CommitMembers(c, static_cast<Picture::cruiser_group*>(item), model, run, false, selected) ==
                    Walk::committed)
                result = Walk::committed;
            continue;
        }
        // References come first: they have the image kind, so the last branch would pass over
        // them. Selected ordinary image layers match no branch and do not count as committed.
        if (IsReference(item)) {
            if (CommitReference(c, static_cast<Picture::layer*>(item))) result = Walk::committed;
        } else if (FailsCommit(item)) {
            (void)stop_alert(kShapeNotCommittedAlert);
        } else if (top && IsEmptyText(item)) {
            // A replacement ends the whole walk, so selected layers further up are not reached.
            // With `top` false, an empty text layer is converted like the other kinds instead.
            return ReplaceEmptyText(c, item) ? Walk::stopped : result;
        } else if (item->kind != Picture::kCruiserImage) {
            // A selected group is handed over whole; its members are not walked here.
            Layers::convert_to_floater_proc(model, item, run);
            result = Walk::committed;
        }
    }
    return result;
}

void CatchUpSelection(Picture::canvas* c) {
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    (void)selections.is_selection_effect(c);
}

// The commit question's two data sources live while it is shown.
bool Ask(Picture::cruiser* target, bool& dont_show, const std::wstring& instruction) {
    bool found = false;
    std::wstring question =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Commit", L"CommitInstruction", found);
    // The built-in text carries the same {-} mark, so the replacement below works for either. With
    // a shape it reads "The shape is turned into an image layer first. Commit it?"
    if (!found || question.empty()) question = L"The {-} is turned into an image layer first. Commit it?";
    const std::wstring kind = instruction.empty() ? KindText(target) : instruction;
    // Only the first mark is replaced, by 3 characters' worth; a translated text without one is
    // shown unchanged.
    if (const size_t at = question.find(L"{-}"); at != std::wstring::npos) question.replace(at, 3, kind);
    DataSource<bool> dontShow("Dont-Show-Bool", dont_show, false);
    DataSource<std::wstring> text("Commit-Instruction", question, false);
    // Any answer other than 1 counts as a refusal and leaves the caller's `dont_show` untouched.
    if (Registered<Picture::IUserInterface>::get().run_modal("Commit") != 1) return false;
    dont_show = dontShow.getValue();
    // Wet watercolour settles into its layer before anything is committed.
    Registered<Picture::ILatticeWatercolor>::get().Finalize(true, false);
    return true;
}

// Serves only to check and name a layer for the question. The commit itself still gets the
// caller's pointer, so null goes on meaning the whole selection.
Picture::cruiser* TargetOf(Picture::cruiser* layer) {
    if (layer != nullptr) return layer;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr ? c->selected_cruiser : nullptr;
}

// The menu item commits the selected layers after the question.
void CMDCommitPluginFloater(const CMDParams&) { (void)commit_to_floater_dialog(nullptr); }

// "commit_to_floater" commits every selected layer; "commit_to_floater
// current" (bit 0 of the header) only the current wet layer, as Convert To
// Default Layer does. A line without the word keeps the first meaning.
struct CommitLine {
    int16_t current = 0;
};

const Script::TokenDescriptor<CommitLine> kCommitLine{
    kCommitToken, "commit_to_floater",
    {Script::HeaderFlagWord("current", &CommitLine::current, LayerOps::kCommitCurrentOnly)}};
const Script::TokenDescriptor<Script::NoValues> kRevertLine = Script::BareLine(kRevertToken, "revert_to_original");

// A plug-in layer becomes an image layer of its own pixels; the other
// kinds go to the owner registered before.
class PluginLayerCommit final : public Layers::ChainedVectorLayers {
public:
    // Passing true takes the layer's own pixels, not its base picture. pf_to_floater opens no undo
    // step, so the caller has to have one going.
    bool plugin_to_floater(Picture::cruiser_plugin* p) override { return pf_to_floater(p, true); }
};

} // namespace

bool commit_question_skipped() { return std::string(DontShowSetting().get()) == "1"; }

void set_commit_question_skipped(bool skipped) { DontShowSetting().set(TKvoStringUTF8(skipped ? "1" : "0")); }

// False covers several cases: no document, a shape that cannot be committed (refused here without
// an alert), a refused question, or nothing committed. `dont_show` may have become true even when
// the commit then returns false.
bool query_commit_floater(Picture::cruiser* layer, bool& dont_show, const std::wstring& instruction) {
    if (layer == nullptr && Picture::canvas::GetCanvasMainBuffer() == nullptr) return false;
    Picture::cruiser* target = TargetOf(layer);
    if (target != nullptr && FailsCommit(target)) return false;
    if (dont_show) return commit_to_floater(layer, false);
    if (!Ask(target, dont_show, instruction)) return false;
    return commit_to_floater(layer, false);
}

bool commit_to_floater_dialog(Picture::cruiser* layer) {
    if (layer == nullptr && Picture::canvas::GetCanvasMainBuffer() == nullptr) return false;
    Picture::cruiser* target = TargetOf(layer);
    if (target != nullptr && FailsCommit(target)) return false;
    if (commit_question_skipped()) return commit_to_floater(layer, false);
    bool dont_show = false;
    if (!Ask(target, dont_show, {})) return false;
    // Stored only after OK, so ticking the box and then cancelling does not silence later
    // questions.
    set_commit_question_skipped(dont_show);
    return commit_to_floater(layer, false);
}

// With a layer, only that one is treated, selected or not; with null, the selection is walked from
// the canvas down, closed groups left out.
bool commit_to_floater(Picture::cruiser* layer, bool commit_image_layer) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Layers::LayersModel* model = Layers::installed_model();
    if (c == nullptr || model == nullptr) return false;
    Layers::convert_run run;
    bool result = false;
    if (layer != nullptr) {
        if (IsReference(layer)) {
            result = CommitReference(c, static_cast<Picture::layer*>(layer));
        } else if (layer->kind == Picture::kCruiserImage) {
            auto* l = dynamic_cast<Picture::layer*>(layer);
            // The calls in this file pass false for `commit_image_layer`, so for them an ordinary
            // image layer gives false and no undo step is opened.
            if (commit_image_layer && l != nullptr && init_operations_undo(kCommitImageUndo, c)) {
                result = l->Commit();
                Picture::done_with_undo();
            }
        } else if (FailsCommit(layer)) {
            (void)stop_alert(kShapeNotCommittedAlert);
            // Leaves before the script line is recorded, as the replacement of an empty text layer
            // below does too.
            return false;
        } else if (IsEmptyText(layer)) {
            return ReplaceEmptyText(c, layer);
        } else {
            Layers::convert_to_floater_proc(*model, layer, run);
            result = true;
        }
    } else {
        std::vector<Picture::cruiser*> selected;
        CollectSelected(c, selected);
        // The canvas is passed twice: as the document, and as the outermost holder of the layers.
        const Walk walk = CommitMembers(c, c, *model, run, true, selected);
        if (walk == Walk::stopped) return true;
        result = walk == Walk::committed;
    }
    // Closed once here and not per layer, so the conversions sharing `run` are undone together.
    if (run.undo_going) Picture::done_with_undo();
    if (result) c->changes = true;
    // Flags of 0 leave out the "current" word, so on playback the line commits the selected
    // layers. It is recorded even when nothing was committed.
    rec_token_and_flags(kCommitToken, 0);
    CatchUpSelection(c);
    return result;
}

// The group itself is never among the layers committed, only what is selected below it. No script
// line is recorded here.
bool commit_floater_group(Picture::cruiser_group* group) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Layers::LayersModel* model = Layers::installed_model();
    if (group == nullptr || c == nullptr || model == nullptr) return false;
    Layers::convert_run run;
    std::vector<Picture::cruiser*> selected;
    CollectSelected(group, selected);
    const bool committed = CommitMembers(c, group, *model, run, false, selected) == Walk::committed;
    if (run.undo_going) Picture::done_with_undo();
    return committed;
}

// Works in two stages: the copy is made first, and only when it exists does the plug-in layer
// leave the list and the copy take its place. Up to that point a failure leaves the document's
// layers as they were.
bool pf_to_floater(Picture::cruiser_plugin* layer, bool from_layer_itself) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (layer == nullptr || c == nullptr || layer->kind != Picture::kCruiserPlugin || layer->link.prev == nullptr) return false;
    // Without `from_layer_itself` the pixels come from the base picture the plug-in layer holds,
    // which may be missing.
    Picture::layer* source = from_layer_itself ? layer : dynamic_cast<Picture::layer*>(layer->plugin_object);
    if (source == nullptr) return false;
    // The base picture takes on position, bounds, flags, name and note, so the copy made from it
    // stands where the plug-in layer stood and is named like it.
    if (source != layer) {
        source->selected = layer->selected;
        source->flags = layer->flags;
        source->h = layer->h;
        source->v = layer->v;
        source->bounds = layer->bounds;
        source->note = layer->note;
        source->name = layer->name;
    }
    // Shown as an image layer for the copy, so it copies as one.
    const int16_t kind = source->kind;
    source->kind = Picture::kCruiserImage;
    Rect area = layer->bounds;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::cruiser* copy = model.duplicate_cruiser(source, &area);
    // Put back before the copy is checked, so a failed copy does not leave the source posing as an
    // image layer.
    source->kind = kind;
    if (source != layer) source->selected = false;
    if (copy == nullptr) return false;
    copy->kind = Picture::kCruiserImage;
    // Read before the removal, which may change what is current.
    const bool current = c->selected_cruiser == layer;
    // The neighbour below stays in the list when the layer leaves. In A, P, B the place is A;
    // without P the list is A, B, and inserting after A gives A, copy, B.
    Utility::queue* place = layer->link.prev;
    // Recording the removal takes the layer out of its list.
    add_undo_delete(layer, nullptr);
    if (layer->link.next != nullptr) remqueue(&layer->link);
    layer->link.next = layer->link.prev = nullptr;
    model.removeFromLayerView(layer);
    model.DisposeWrapperForCruiser(layer);
    add_undo_insert(copy, nullptr, nullptr);
    insqueue(place, &copy->link);
    model.RunCreateRawLayer(c, copy);
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &area);
    if (current) model.set_floating_picture(c, copy, true, true);
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.redo_flo_list();
    model.update_menus();
    c->changes = true;
    return true;
}

// Everything that can rule the command out, including a missing base picture, is checked before
// the undo step opens, so a refusal leaves no empty step behind.
void pf_revert_to_original() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    auto* p = dynamic_cast<Picture::cruiser_plugin*>(c->selected_cruiser);
    if (p == nullptr || p->kind != Picture::kCruiserPlugin) return;
    auto* base = dynamic_cast<Picture::layer*>(p->plugin_object);
    if (base == nullptr || !init_operations_undo(kRevertUndo, c)) return;
    const bool done = pf_to_floater(p, false);
    Picture::done_with_undo();
    // Recorded only on success, so a session does not hold a revert that did nothing.
    if (done) rec_token(kRevertToken);
}

// Playback calls the commit directly and never shows the question. The handler answers true even
// when nothing was committed.
bool proc_commit_to_floater(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kCommitLine, [](const CommitLine& line) {
        if (line.current != 0) (void)LayerOps::general_commit();
        else (void)commit_to_floater(nullptr, false);
        return true;
    }, request, channel, header, text);
}

bool proc_revert_to_original(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kRevertLine, [](const Script::NoValues&) {
        pf_revert_to_original();
        return true;
    }, request, channel, header, text);
}

void register_plugin_commit() {
    std::unique_ptr<Layers::IVectorLayers>& kept = host_services().commit;
    if (kept == nullptr) kept = std::make_unique<PluginLayerCommit>();
    // The new link goes in front of the owner registered before, which stays reachable through
    // `behind`. The static_cast relies on this slot holding nothing but a PluginLayerCommit.
    join_chain(*static_cast<PluginLayerCommit*>(kept.get()), &Layers::ChainedVectorLayers::behind);
    attach_script_handler("proc_commit_to_floater", proc_commit_to_floater);
    attach_script_handler("proc_revert_to_original", proc_revert_to_original);
    (void)attach_command("MenuUnknown|CommitPluginFloater", &CMDCommitPluginFloater, nullptr);
}

} // namespace Zantiq::Orvella::Plugins::Host
