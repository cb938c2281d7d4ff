// A document's undo and redo queues: the latest entries, cleaning and
// disposal, grouped undo, the undo-level limit, and the tile store's
// free-memory callback that gives up the oldest undo level.
#include <thread>
#include <vector>

#include "picture/canvas.h"
#include "picture/media_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_kinds.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_table.h"
#include "resources/string_lists.h"
#include "rip/orvella_rip.h"
#include "rip/rip_host.h"
#include "utility/start_up_rows.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

int16_t max_undo_vector[1] = {5};

bool undo_on_main_thread();

std::recursive_mutex& undo_queue_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

undo_stack_entry* AsEntry(base_undo_stack_entry* e) {
    return e && !e->is_group ? static_cast<undo_stack_entry*>(e) : nullptr;
}

base_undo_stack_entry* Front(Utility::queue* q) {
    return q == nullptr || emptyqueue(q) ? nullptr : base_undo_stack_entry::FromLink(q->next);
}

base_undo_stack_entry* Back(Utility::queue* q) {
    return q == nullptr || emptyqueue(q) ? nullptr : base_undo_stack_entry::FromLink(q->prev);
}

// The newest real entry of a committed queue: a group gives its newest member.
undo_stack_entry* LatestOf(Utility::queue* q) {
    base_undo_stack_entry* e = Front(q);
    if (e && e->is_group) e = Front(&static_cast<group_undo_stack_entry*>(e)->members);
    return AsEntry(e);
}

// Whether freeing the entry touches nothing but its saved tiles: no held
// layers or path selections, whose disposal belongs to the main thread.
bool OnlyTiles(base_undo_stack_entry* e) {
    if (e->is_group) {
        Utility::queue* members = &static_cast<group_undo_stack_entry*>(e)->members;
        for (Utility::queue* q = members->next; q != members; q = q->next)
            if (!OnlyTiles(base_undo_stack_entry::FromLink(q))) return false;
        return true;
    }
    auto* entry = static_cast<undo_stack_entry*>(e);
    auto none = [](const Utility::queue& q) {
        return q.next == nullptr || emptyqueue(const_cast<Utility::queue*>(&q));
    };
    const undo_kind_handler* kind = undo_kinds().find(entry->op);
    return !(kind && kind->owns_objects) && none(entry->friskets) && none(entry->changes) && none(entry->saved_layers) &&
           none(entry->data_swaps) && none(entry->mosaic_tiles) && entry->detached_layer_mask == nullptr;
}

// Unlinks the oldest entry of `q` when it may be freed now: not being filled
// or stepped, and, off the main thread, holding only tiles. Never a newer
// one instead: history must stay whole from the newest entry back.
base_undo_stack_entry* TakeOldestIdle(Utility::queue* q) {
    if (q == nullptr || emptyqueue(q)) return nullptr;
    base_undo_stack_entry* e = base_undo_stack_entry::FromLink(q->prev);
    if (e->in_use || e->building) return nullptr;
    if (!undo_on_main_thread() && !OnlyTiles(e)) return nullptr;
    Utility::remqueue(&e->link);
    e->link.next = e->link.prev = nullptr;
    return e;
}

} // namespace

Utility::queue* canvas::get_undo_stack() {
    return meta_undo_depth > 0 && meta_undo && meta_undo->group ? &meta_undo->group->members
                                                                : &undo_queue;
}

Utility::queue* canvas::get_redo_stack() {
    return meta_undo_depth > 0 && meta_undo && meta_undo->group ? &meta_undo->group->members
                                                                : &redo_queue;
}

undo_stack_entry* canvas::get_latest_commited_undo() {
    Lock hold(undo_queue_mutex());
    return LatestOf(&undo_queue);
}

undo_stack_entry* canvas::get_latest_commited_redo() {
    Lock hold(undo_queue_mutex());
    return LatestOf(&redo_queue);
}

undo_stack_entry* canvas::get_latest_active_undo() {
    Lock hold(undo_queue_mutex());
    if (meta_undo_depth > 0 && meta_undo && meta_undo->group &&
        !emptyqueue(&meta_undo->group->members))
        return AsEntry(Front(&meta_undo->group->members));
    return LatestOf(&undo_queue);
}

undo_stack_entry* canvas::get_latest_active_redo() {
    Lock hold(undo_queue_mutex());
    if (meta_undo_depth > 0 && meta_undo && meta_undo->group &&
        !emptyqueue(&meta_undo->group->members))
        return AsEntry(Back(&meta_undo->group->members));
    return LatestOf(&redo_queue);
}

undo_stack_entry* canvas::get_second_latest_active_undo() {
    return get_undo_of(get_latest_active_undo());
}

undo_stack_entry* canvas::get_undo_of(undo_stack_entry* entry) {
    if (entry == nullptr || entry->link.next == nullptr) return nullptr;
    Lock hold(undo_queue_mutex());
    // The list holding the entry: the queues, the open group's members, or
    // the members of a group standing in a queue.
    auto holds = [&](Utility::queue* head) {
        for (Utility::queue* q = head->next; q && q != head; q = q->next)
            if (q == &entry->link) return true;
        return false;
    };
    Utility::queue* list = nullptr;
    std::vector<Utility::queue*> heads = {&undo_queue, &redo_queue};
    if (meta_undo && meta_undo->group) heads.push_back(&meta_undo->group->members);
    for (Utility::queue* q : {&undo_queue, &redo_queue})
        for (Utility::queue* l = q->next; l != q; l = l->next)
            if (base_undo_stack_entry* e = base_undo_stack_entry::FromLink(l); e->is_group)
                heads.push_back(&static_cast<group_undo_stack_entry*>(e)->members);
    for (Utility::queue* head : heads)
        if (holds(head)) {
            list = head;
            break;
        }
    if (list == nullptr) return nullptr;
    if (countqueue(list) < 3) return entry;
    Utility::queue* next = entry->link.next;
    if (next == list) return nullptr;
    return AsEntry(base_undo_stack_entry::FromLink(next));
}

void canvas::clean_undo_stack() {
    base_undo_stack_entry* oldest = nullptr;
    {
        Lock hold(undo_queue_mutex());
        if (countqueue(&undo_queue) >= max_undo_vector[0]) oldest = Back(&undo_queue);
    }
    if (oldest) dispose_undo_stack_entry(oldest);
}

void canvas::clean_redo_stack() { dispose_undo_queue(&redo_queue, true); }

void canvas::dispose_undo_redo() {
    for (Utility::queue* q : {&undo_queue, &redo_queue}) {
        for (;;) {
            base_undo_stack_entry* oldest;
            {
                Lock hold(undo_queue_mutex());
                oldest = Back(q);
            }
            if (oldest == nullptr) break;
            dispose_undo_stack_entry(oldest);
        }
    }
}

void canvas::removeLastRedo() {
    base_undo_stack_entry* oldest;
    {
        Lock hold(undo_queue_mutex());
        oldest = Back(&redo_queue);
    }
    dispose_redo_stack_entry(oldest);
}

// ---------------------------------------------------------------- grouped undo

canvas::CMetaUndo::CMetaUndo(canvas* c, short index, short code) : owner(c), name_index(index) {
    start(code);
}

canvas::CMetaUndo::CMetaUndo(canvas* c, const std::wstring& category, const std::wstring& key,
                             short code)
    : owner(c), name_category(category), name_key(key), name_index(0) {
    start(code);
}

void canvas::CMetaUndo::start(int code) {
    owner->clean_redo_stack();
    owner->clean_undo_stack();
    group = new group_undo_stack_entry(short(code));
}

void canvas::CMetaUndo::commitMetaUndoGroup() {
    if (group == nullptr) return;
    {
        Lock hold(undo_queue_mutex());
        insqueue(&owner->undo_queue, &group->link);
    }
    update_save_undo_redo_state();
}

canvas::CMetaUndo::~CMetaUndo() {
    if (group == nullptr || emptyqueue(&group->members)) return;
    std::wstring name;
    if (name_index > 0) {
        // Without a text of its own the members keep the names of their codes.
        if (!GetIndexString(name, 17, name_index)) return;
    } else
        name = Zantiq::Orvella::Platform::String::Table::instance()->getString(name_category,
                                                                                name_key);
    if (name.size() >= 512) return;
    for (Utility::queue* q = group->members.next; q != &group->members; q = q->next)
        if (undo_stack_entry* member = AsEntry(base_undo_stack_entry::FromLink(q)))
            member->custom_name = name;
}

void canvas::startMetaUndo(short index, short code) {
    if (meta_undo_depth != 0) {
        ++meta_undo_depth;
        return;
    }
    meta_undo = new CMetaUndo(this, index, code);
    current_undo_list = current_redo_list = &meta_undo->group->members;
    meta_undo_depth = 1;
}

void canvas::startMetaUndo(const std::wstring& category, const std::wstring& key, short code) {
    if (meta_undo_depth != 0) {
        ++meta_undo_depth;
        return;
    }
    meta_undo = new CMetaUndo(this, category, key, code);
    current_undo_list = current_redo_list = &meta_undo->group->members;
    meta_undo_depth = 1;
}

void canvas::finalizeMetaUndo(bool commit) {
    if (meta_undo_depth <= 0) return; // no group open: nothing to close
    if (--meta_undo_depth != 0) return;
    group_undo_stack_entry* group = meta_undo ? meta_undo->group : nullptr;
    if (commit && meta_undo) meta_undo->commitMetaUndoGroup();
    delete meta_undo;
    meta_undo = nullptr;
    current_undo_list = &undo_queue;
    current_redo_list = &redo_queue;
    if (!commit && group) {
        // A discarded group is freed: its members first end the aliasing of
        // their saved tiles, so no picture reads through them afterwards.
        group->done_with_undo();
        delete group;
    }
}

void canvas::SilentDeselectAndDropAllAndDryDigitalWet(canvas* c, bool flag) {
    if (c == nullptr) return;
    Registered<ISelections>::get().do_selection_remove(c);
    if (!emptyqueue(&c->children)) Registered<ISelections>::get().drop_all(c, flag, false);
    IMediaState& media = Registered<IMediaState>::get();
    if (c->digital_wet) media.dry_all_digital_wet(c);
    media.clear_impasto(c, flag);
}

// ---------------------------------------------------------------- limit

void update_undo_levels(short levels) {
    if (levels < 1) levels = 1;
    if (levels > 255) levels = 255;
    if (canvas* c = canvas::GetCanvasMainBuffer()) {
        for (;;) {
            base_undo_stack_entry* oldest = nullptr;
            {
                Lock hold(undo_queue_mutex());
                if (countqueue(&c->undo_queue) + countqueue(&c->redo_queue) <= levels) break;
                oldest = Back(&c->undo_queue);
                if (oldest == nullptr) oldest = Back(&c->redo_queue);
            }
            if (oldest == nullptr) break;
            dispose_undo_stack_entry(oldest);
        }
    }
    max_undo_vector[0] = levels;
}

void load_undo_levels(const uint8_t* record, size_t size) {
    // A record's first byte is the limit; 0 counts as unset.
    const int levels = record != nullptr && size >= 1 && record[0] > 0 ? record[0] : kStartUndoLevels;
    max_undo_vector[0] = int16_t(levels);
}

namespace {
// The thread that set up the undo unit: the main thread.
const std::thread::id gMainThread = std::this_thread::get_id();
std::atomic<bool> gStatePending{false};
} // namespace

bool undo_on_main_thread() { return std::this_thread::get_id() == gMainThread; }
void undo_state_pending() { gStatePending = true; }
bool take_undo_state_pending() { return gStatePending.exchange(false); }

bool dispose_oldest_undo() {
    base_undo_stack_entry* oldest = nullptr;
    {
        // Chosen and unlinked under the lock: neither the main thread nor
        // another thread asking for memory can take or free it meanwhile.
        Lock hold(undo_queue_mutex());
        // Read as one word: the main thread may be switching documents.
        canvas* c = __atomic_load_n(canvas::GetPointerToCanvasMainBuffer(), __ATOMIC_ACQUIRE);
        if (c == nullptr) return false;
        oldest = TakeOldestIdle(&c->undo_queue);
        if (oldest == nullptr) oldest = TakeOldestIdle(&c->redo_queue);
        if (oldest == nullptr) return false;
    }
    delete oldest;
    return true;
}

namespace {
// The tile store asks for memory back: the oldest idle undo level goes.
class UndoMemoryHost : public RIP::IRipMemoryHost {
public:
    bool FreeMemoryRequest() override { return dispose_oldest_undo(); }
};
} // namespace

void install_undo_memory_callback() {
    static UndoMemoryHost host;
    RIP::RipMemoryHost::set(&host);
}

// Before the brush engine takes memory from the tile store.
extern const Utility::StartUpRow kUndoMemoryStartUp{
    .name = "undo-memory", .phase = Utility::StartUpPhase::modules, .run = [] {
        install_undo_memory_callback();
        return true;
    }};

} // namespace Zantiq::Orvella::Picture
