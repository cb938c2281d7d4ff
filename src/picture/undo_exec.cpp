// Undo and redo: the top-level commands, one entry or group stepped in either
// direction (the exchange itself by the handler of the entry's kind), dialog
// checkpoints, the enable states of Undo, Redo and Save, and the script faces
// of "undo" and "redo".
#include <string>
#include <vector>

#include "databinding/data_source.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_kinds.h"
#include "picture/undo_lattice.h"
#include "picture/undo_neighbour.h"
#include "picture/undo_records.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

using Zantiq::Orvella::DataBinding::DataSource;

// Whether Undo, Redo and Save are available, published to the interface.
DataSource<bool> g_UndoState("enable-undo", false, false);
DataSource<bool> g_RedoState("enable-redo", false, false);
DataSource<bool> g_SaveState("enable-save", false, false);

bool undo_on_main_thread();
void undo_state_pending();
bool take_undo_state_pending();

namespace {

DataSource<bool>& UndoState() { return g_UndoState; }
DataSource<bool>& RedoState() { return g_RedoState; }
DataSource<bool>& SaveState() { return g_SaveState; }

// Set by the top-level undo() and redo(): 0 once a step has been run, even if its entry refused to
// exchange, 1 when there is no canvas or no entry to step, 2 when AcceptStateChange declined.
int gLastResult = 0;

using Lock = std::lock_guard<std::recursive_mutex>;

// What a step refreshes: a group by its code, a single entry by its kind.
undo_refresh Classify(base_undo_stack_entry* e) {
    // The flag is tested before either cast, because only a single entry has an `op` to look up. A
    // group with code 1 counts as pixels, and a group with another code refreshes the layer list.
    if (e->is_group)
        return static_cast<group_undo_stack_entry*>(e)->code == 1 ? undo_refresh::canvas_pixels
                                                                   : undo_refresh::layers;
    return undo_kind_refresh(static_cast<undo_stack_entry*>(e)->op);
}

// Takes the kind by value, since the entry it was read from may already be disposed of by now.
void RefreshAfterStep(canvas* c, undo_refresh kind) {
    IUndoServices& services = Registered<IUndoServices>::get();
    if (kind == undo_refresh::layers) Registered<ILayersModel>::get().layers_changed(c);
    if (kind == undo_refresh::canvas_pixels) services.thumbnails_dirty(c);
    update_save_undo_redo_state();
    services.update_cut_copy_paste_state();
    services.autopaint_stop();
}

// Links an entry at the front of `to`, leaving the list it was in.
void MoveTo(base_undo_stack_entry* e, Utility::queue* to) {
    Lock hold(undo_queue_mutex());
    // A null `next` means the entry is in no list, so unlinking it a second time does nothing. The
    // reset below keeps that test true for the next call.
    if (e->link.next) Utility::remqueue(&e->link);
    e->link.next = e->link.prev = nullptr;
    if (to) insqueue(to, &e->link);
}

void Unlink(base_undo_stack_entry* e) { MoveTo(e, nullptr); }

} // namespace

int last_undo_result() { return gLastResult; }

// ---------------------------------------------------------------- enable states

void update_save_undo_redo_state() {
    // Listeners are told on the main thread only; an entry freed elsewhere
    // (the memory callback) leaves the refresh to the next main-thread step.
    if (!undo_on_main_thread()) {
        undo_state_pending();
        return;
    }
    // The returned flag is dropped because the states are worked out afresh below, whether or not
    // a refresh was waiting.
    take_undo_state_pending();
    canvas* c = canvas::GetCanvasMainBuffer();
    bool undo_on = false, redo_on = false;
    // A canvas with flag 0x4000 set is treated like no canvas at all: both states go false even if
    // its queues hold entries.
    if (c && !(c->flags & 0x4000)) {
        Lock hold(undo_queue_mutex());
        redo_on = !emptyqueue(&c->redo_queue);
        undo_on = !emptyqueue(&c->undo_queue);
    }
    // The lock taken above ends with its block, so this function does not hold it while listeners
    // run.
    RedoState().setValue(redo_on, nullptr);
    UndoState().setValue(undo_on, nullptr);
    // Must come last, as it reads back the two values just set. Save stays on after everything is
    // undone: with an empty undo queue and one entry to redo, false || true gives true.
    SaveState().setValue(UndoState().getValue() || RedoState().getValue(), nullptr);
}

bool undo_state() { return UndoState().getValue(); }
bool redo_state() { return RedoState().getValue(); }
bool save_state() { return SaveState().getValue(); }

// ---------------------------------------------------------------- one entry

void undo_stack_entry::undo(bool dispose, Utility::queue* to, Utility::queue* swap_queue,
                            bool* deferred_finalize, bool record) {
    Registered<ITextLayers>::get().text_undo_hook(this, false);
    // The redraw area starts as the whole canvas, so an exchange that does not narrow it still
    // redraws everything. Height comes before width: a canvas 800 wide and 600 high gives {0, 0,
    // 600, 800}.
    if (canvas_)
        undo_redraw = Rect{0, 0, canvas_->height, canvas_->width};
    undo_redo_inner(true, swap_queue, deferred_finalize);
    // A refusal counts only for an entry stepped alone and kept. For a member of a group, or with
    // `dispose`, the flag is just cleared and the step carries on, so a group is not left half
    // undone.
    if (step_refused && swap_queue == nullptr && !dispose) {
        // Nothing was exchanged: the entry stays the next one to undo.
        step_refused = false;
        return;
    }
    step_refused = false;
    // With `dispose`, a given `to` only means that the entry leaves its queue before it is freed.
    // Members of a group are passed null and stay linked in the group's list.
    if (to) Unlink(this);
    if (dispose) {
        // Nothing of the entry may be used after the dispose call, hence the immediate return. The
        // top-level undo() likewise leaves `in_use` alone when disposing.
        in_use = false;
        dispose_undo_stack_entry(this);
        return;
    }
    canvas* c = canvas_;
    ShowExchanged();
    Registered<IUndoServices>::get().menu_update();
    if (record) Registered<IUndoServices>::get().rec_token(kUndoLineToken);
    if (to) MoveTo(this, to);
    if (c) c->clone_update_pending = true;
}

// Shared by undo and redo once the exchange is done: picks one way to redraw `undo_redraw`, then
// marks the document changed. Undoing counts as a change just as redoing does.
void undo_stack_entry::ShowExchanged() {
    canvas* c = canvas_;
    if (c == nullptr) return;
    // A plug-in layer whose picture was the target renders itself again.
    auto* plugin = dynamic_cast<cruiser_plugin*>(c->selected_cruiser);
    if (plugin && target && target != c && target != plugin && plugin->plugin_object == target)
        do_pf_rerender = true;
    if (do_pf_rerender && c->selected_cruiser) {
        cruiser* selected = c->selected_cruiser;
        // Makes the redraw area relative to the selected layer by taking off its position: with
        // `h` at 40, a horizontal 100 becomes 60.
        offset_undo_redraw(undo_redraw, -selected->h, -selected->v);
        if (plugin) Registered<IPluginHost>::get().pf_render(plugin, &undo_redraw);
    } else if (target == c && c->GetEditArea() != nullptr) {
        c->Invalidate(undo_redraw);
    } else if (target == c) {
        // No window shows the document (a script plays): the layers above,
        // lenses among them, still hear of the area that changed.
        Registered<IDocumentWindows>::get().inval_back(c, nullptr, &undo_redraw);
    } else {
        Registered<IDocumentWindows>::get().inval_back(c, target, &undo_redraw);
    }
    // A target other than the canvas is taken to be a layer here. The exchange may have altered
    // its contents, so bounds computed before the step can no longer be relied on.
    if (target && target != c) recompute_mask_bounds(static_cast<layer*>(target), false);
    c->changes = true;
    Registered<IUndoServices>::get().inval_marquee_bits();
}

void undo_stack_entry::redo(Utility::queue* to, Utility::queue* swap_queue,
                            bool* deferred_finalize) {
    // Unlike undo, the entry changes queues before the exchange, which is why a refusal further
    // down has to put it back.
    if (to) MoveTo(this, to);
    Registered<ITextLayers>::get().text_undo_hook(this, true);
    if (canvas_)
        undo_redraw = Rect{0, 0, canvas_->height, canvas_->width};
    undo_redo_inner(false, swap_queue, deferred_finalize);
    if (step_refused && swap_queue == nullptr) {
        // Nothing was exchanged: the entry stays the next one to redo.
        step_refused = false;
        // Goes in at the front of the redo queue, so the next redo finds this same entry again.
        if (to && canvas_) MoveTo(this, &canvas_->redo_queue);
        return;
    }
    step_refused = false;
    canvas* c = canvas_;
    ShowExchanged();
    Registered<IUndoServices>::get().menu_update();
    // A member of a group is redone with its group, which records the step.
    if (swap_queue == nullptr) Registered<IUndoServices>::get().rec_token(kRedoLineToken);
    if (c) c->clone_update_pending = true;
}

void undo_stack_entry::undo_redo_inner(bool undoing, Utility::queue* swap_queue,
                                       bool* deferred_finalize) {
    if (!lbm_water) lattice_finalize();
    Registered<IDocumentWindows>::get().set_cursor(4);
    // An entry without a canvas exchanges nothing, because handlers count on it being set. The
    // callers still finish the step, so the entry changes queues all the same.
    if (canvas_ == nullptr) return;
    if (const undo_kind_handler* kind = undo_kinds().find(op); kind && kind->exchange)
        kind->exchange(*this, undo_step{undoing, swap_queue, deferred_finalize});
}

// ---------------------------------------------------------------- groups

// A group is one step of the user's: its members are undone and redone
// unrecorded, and the group records the one step (a taken-back group none).
void group_undo_stack_entry::undo(bool dispose, Utility::queue* to, Utility::queue*,
                                  bool* deferred_finalize, bool record) {
    // Undo walks from the front and redo from the back, so members A, B, C are undone in that
    // order and redone as C, B, A. The neighbour is read before each step, so the walk does not
    // depend on the member's links afterwards.
    for (Utility::queue* q = members.next; q != &members;) {
        Utility::queue* next = q->next;
        // The null `to` keeps the member in the group, and passing `members` as the swap queue
        // tells it that it is not stepped alone, so it cannot stop the step by refusing.
        FromLink(q)->undo(false, nullptr, &members, nullptr, false);
        q = next;
    }
    // Done before the delete below, so that the queue keeps no link to a deleted group.
    Unlink(this);
    if (dispose) {
        in_use = false;
        delete this;
        return;
    }
    if (record) Registered<IUndoServices>::get().rec_token(kUndoLineToken);
    if (to) MoveTo(this, to);
    if (deferred_finalize && *deferred_finalize) lattice_finalize();
}

void group_undo_stack_entry::redo(Utility::queue* to, Utility::queue* swap_queue, bool* deferred_finalize) {
    for (Utility::queue* q = members.prev; q != &members;) {
        Utility::queue* prev = q->prev;
        FromLink(q)->redo(nullptr, &members, deferred_finalize);
        q = prev;
    }
    // A null swap queue means the group itself is the user's step. A group stepped inside another
    // one gets the outer member list and records nothing.
    if (swap_queue == nullptr) Registered<IUndoServices>::get().rec_token(kRedoLineToken);
    if (to) MoveTo(this, to);
    // Members may only ask for finalising through the shared flag, so the engine is finalised once
    // after the last of them and not once for each.
    if (deferred_finalize && *deferred_finalize) lattice_finalize();
}

// The bare exchange, used when reverting to a checkpoint: nothing is redrawn, recorded or moved
// between queues. The walk is front to back, the order in which undo takes the members.
void group_undo_stack_entry::undo_redo_inner(bool undoing, Utility::queue*,
                                             bool* deferred_finalize) {
    for (Utility::queue* q = members.next; q != &members; q = q->next)
        FromLink(q)->undo_redo_inner(undoing, &members, deferred_finalize);
}

// ---------------------------------------------------------------- top level

namespace {

// Takes the front entry of a queue for a step: marked in use so that the
// memory callback leaves it alone until the step is over.
base_undo_stack_entry* TakeFront(Utility::queue* q) {
    Lock hold(undo_queue_mutex());
    if (emptyqueue(q)) return nullptr;
    base_undo_stack_entry* e = base_undo_stack_entry::FromLink(q->next);
    // Marked under the same lock as the look-up; otherwise the entry could be freed between being
    // found and being marked.
    e->in_use = true;
    return e;
}

} // namespace

void undo(bool dispose, bool) {
    canvas* c = canvas::GetCanvasMainBuffer();
    IUndoServices& services = Registered<IUndoServices>::get();
    if (c == nullptr) {
        gLastResult = 1;
        return;
    }
    // Asked before anything is touched, so a declined step leaves queues and document as they
    // were.
    if (!services.AcceptStateChange(842)) {
        gLastResult = 2;
        return;
    }
    services.ResetUnderpainting();
    undo_errors_in_operation = 0;
    services.ApplyUnderpainting();
    base_undo_stack_entry* entry = TakeFront(&c->undo_queue);
    if (entry == nullptr) {
        gLastResult = 1;
        update_save_undo_redo_state();
        return;
    }
    // Closing the operation ends its aliasing.
    entry->done_with_undo();
    services.invalidate_navigator();
    // Stays raised until the refresh is over, so code called from there still sees a step in
    // progress. Each increment needs its decrement on every way out.
    ++c->undo_in_progress;
    // ShowExchanged sets this flag but does not clear it, so a value left from an earlier step
    // would rerender a plug-in layer needlessly.
    do_pf_rerender = false;
    // Read before the step, because the exchange may change the entry's `op` and disposing frees
    // the entry.
    const undo_refresh kind = Classify(entry);
    bool finalize = false;
    entry->undo(dispose, &c->redo_queue, nullptr, &finalize, true);
    if (!dispose) entry->in_use = false;
    RefreshAfterStep(c, kind);
    --c->undo_in_progress;
    gLastResult = 0;
}

void redo() {
    canvas* c = canvas::GetCanvasMainBuffer();
    IUndoServices& services = Registered<IUndoServices>::get();
    if (c == nullptr) {
        gLastResult = 1;
        return;
    }
    {
        Lock hold(undo_queue_mutex());
        // Checked before AcceptStateChange, so an empty redo queue reports 1 and no state change
        // is asked for.
        if (emptyqueue(&c->redo_queue)) {
            gLastResult = 1;
            return;
        }
    }
    if (!services.AcceptStateChange(842)) {
        gLastResult = 2;
        return;
    }
    base_undo_stack_entry* entry = TakeFront(&c->redo_queue);
    // The lock was released after the first check, so the queue may have been emptied since.
    if (entry == nullptr) {
        gLastResult = 1;
        return;
    }
    ++c->undo_in_progress;
    do_pf_rerender = false;
    const undo_refresh kind = Classify(entry);
    bool finalize = false;
    entry->redo(&c->undo_queue, nullptr, &finalize);
    entry->in_use = false;
    RefreshAfterStep(c, kind);
    --c->undo_in_progress;
    gLastResult = 0;
}

bool check_last_undo(undo_op op, short name_code) {
    undo_errors_in_operation = 0;
    Registered<IUndoServices>::get().ApplyUnderpainting();
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    base_undo_stack_entry* newest = nullptr;
    {
        Lock hold(undo_queue_mutex());
        if (emptyqueue(&c->undo_queue)) return false;
        newest = base_undo_stack_entry::FromLink(c->undo_queue.next);
    }
    // Asking has a side effect: the newest entry is closed even when the answer turns out to be
    // false. The lock is not held by this function during the call and is taken again for the
    // comparison.
    newest->done_with_undo();
    Lock hold(undo_queue_mutex());
    if (emptyqueue(c->current_undo_list)) return false;
    base_undo_stack_entry* e = base_undo_stack_entry::FromLink(c->current_undo_list->next);
    // A group never matches, whatever its members hold.
    if (e->is_group) return false;
    auto* entry = static_cast<undo_stack_entry*>(e);
    return entry->op == op && entry->name_code == name_code;
}

void* get_undo_checkpoint() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    Lock hold(undo_queue_mutex());
    // With no history yet, the canvas's own address serves as the checkpoint, and reverting to it
    // takes back every entry. Null means that no checkpoint could be made.
    if (emptyqueue(&c->undo_queue)) return c;
    if (emptyqueue(c->current_undo_list)) return nullptr;
    return base_undo_stack_entry::FromLink(c->current_undo_list->next);
}

// Takes back the entries in front of the checkpoint and deletes them, so they cannot be redone. If
// C was the newest at the checkpoint and D and E followed, E is reverted first, then D, and C
// stays.
bool revert_to_undo_checkpoint(void* checkpoint) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (checkpoint == nullptr || c == nullptr) return false;
    ++c->undo_in_progress;
    std::vector<base_undo_stack_entry*> newer;
    {
        Lock hold(undo_queue_mutex());
        bool found = checkpoint == c;
        for (Utility::queue* q = c->undo_queue.next; !found && q != &c->undo_queue; q = q->next) {
            base_undo_stack_entry* e = base_undo_stack_entry::FromLink(q);
            // The checkpoint is only compared, not dereferenced, so one whose entry has left the
            // queue is simply not found and the call returns false with the document unchanged.
            if (e == checkpoint) found = true;
            else newer.push_back(e);
        }
        if (checkpoint == c)
            for (Utility::queue* q = c->undo_queue.next; q != &c->undo_queue; q = q->next)
                newer.push_back(base_undo_stack_entry::FromLink(q));
        if (!found || newer.empty()) {
            --c->undo_in_progress;
            return false;
        }
        // Marked while the lock is still held, since the loop below runs without it and the memory
        // callback must leave these entries alone.
        for (base_undo_stack_entry* e : newer) e->in_use = true;
    }
    for (base_undo_stack_entry* e : newer) {
        e->done_with_undo();
        Unlink(e);
        e->undo_redo_inner(true, nullptr, nullptr);
        delete e;
    }
    // The bare exchanges above redraw nothing, so the layer list and the whole view are refreshed
    // once here for all of them.
    Registered<ILayersModel>::get().layers_changed(c);
    Registered<IDocumentWindows>::get().inval_back(c, nullptr, nullptr);
    update_save_undo_redo_state();
    --c->undo_in_progress;
    return true;
}

// ---------------------------------------------------------------- script faces

namespace {

bool LineIsEmpty(const char* rest) {
    if (rest == nullptr) return true;
    for (; *rest; ++rest)
        if (*rest != ' ' && *rest != '\t' && *rest != '\r' && *rest != '\n') return false;
    return true;
}

// One call handles one phase: 0 hands out the keyword, token and flags, 1 parses a line, 2 writes
// it as text, 3 runs it. Other phases are accepted without doing anything.
bool ScriptFace(short phase, const char* rest, undo_script_io* io, const char* keyword, int token,
                int flags, bool undoing) {
    switch (phase) {
    case 0:
        if (io) {
            io->keyword = keyword;
            io->token = token;
            io->token_flags = flags;
        }
        return true;
    case 1:
        // The commands take no arguments: "undo" followed by blanks or a line end passes, while
        // "undo 3" is rejected.
        if (!LineIsEmpty(rest)) return false;
        if (io) io->token = token;
        return true;
    case 2:
        if (io) io->text = std::string(keyword) + "\n";
        return true;
    case 3:
        // The phase reports true even if there was nothing to step; last_undo_result() tells how
        // the step ended.
        if (undoing)
            undo(false);
        else
            redo();
        return true;
    default:
        return true;
    }
}

} // namespace

bool proc_undo(short phase, const char* rest, undo_script_io* io) {
    return ScriptFace(phase, rest, io, "undo", kUndoLineToken, 66, true);
}

bool proc_redo(short phase, const char* rest, undo_script_io* io) {
    return ScriptFace(phase, rest, io, "redo", kRedoLineToken, 2, false);
}

} // namespace Zantiq::Orvella::Picture
