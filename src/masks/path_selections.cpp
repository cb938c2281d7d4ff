// The path selections as the areas below reach them.
#include "masks/path_selections.h"

#include "masks/adjuster_pick.h"
#include "masks/drawing_mode.h"
#include "masks/frisket_ops.h"
#include "masks/native_paths.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_selection_script.h"
#include "masks/incremental_selection_script.h"
#include "masks/path_body_script.h"
#include "masks/selection_library_scripts.h"
#include "picture/canvas.h"
#include "picture/picture.h"

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Zantiq::Orvella::Masks {

namespace {

// Searches depth first and stops at the first selected record, so a selected member counts even
// when its group is neither selected nor open. The const_cast only serves the queue helpers;
// nothing is changed.
bool any_selected(const Utility::queue* q) {
    Utility::queue* head = const_cast<Utility::queue*>(q);
    if (emptyqueue(head)) return false;
    for (Utility::queue* link = head->next; link != head; link = link->next) {
        const frisket* f = frisket::of(link);
        if ((f->flags & FRI_SELECTED) != 0 || any_selected(&f->subpaths)) return true;
    }
    return false;
}

} // namespace

PathSelections& PathSelections::instance() {
    static PathSelections installed;
    return installed;
}

bool PathSelections::are_selected_friskets(const Picture::picture* p) {
    return p != nullptr && any_selected(&p->frisket_queue);
}

void PathSelections::free_frisket_queue(Utility::queue* q) {
    ::free_frisket_queue(q);
}

// The free function takes the destination first, so the arguments change places here. Without the
// global qualifier the name would mean this method.
void PathSelections::copy_frisket_queue(Utility::queue* from, Utility::queue* to) {
    ::copy_frisket_queue(to, from);
}

int PathSelections::remove_friskets_outside(Utility::queue* q, const Rect& r) {
    // 16.16 to the nearest whole pixel.
    const auto pixel = [](int32_t v) { return int32_t((int64_t(v) + 32768) >> 16); };
    int removed = 0;
    // Only the records directly in this queue are tested, a group as a whole by its stored bounds.
    // The callback unlinks and frees the record being visited, so for_each_frisket must allow
    // that.
    for_each_frisket(q, [&](frisket* f) {
        const int32_t left = pixel(f->bounds[0]), top = pixel(f->bounds[1]);
        const int32_t right = pixel(f->bounds[2]), bottom = pixel(f->bounds[3]);
        // Touching is not overlapping: with r.left at 10, a record whose right edge is 10.4 rounds
        // to 10 and is removed, while 10.5 rounds to 11 and may stay.
        if (left < r.right && right > r.left && top < r.bottom && bottom > r.top) return;
        Utility::remqueue(f);
        freefrisket(f);
        ++removed;
    });
    return removed;
}

void PathSelections::set_frisket_hotspot_display(Picture::canvas* c, bool show) {
    Masks::set_frisket_hotspot_display(c != nullptr ? c->GetEditArea() : nullptr, show);
}

bool paths_init() {
    Selection::PathSelections::set(&PathSelections::instance());
    Registered<FileIO::INativePaths>::set(&NativePaths::instance());
    attach_path_body_script(true);
    attach_selection_library_scripts(true);
    attach_frisket_selection_script(true);
    attach_incremental_selection_scripts(true);
    attach_drawing_mode_scripts(true);
    // The result is that of frisket_init alone; when it is false, the registrations above remain
    // in place.
    return frisket_init();
}

} // namespace Zantiq::Orvella::Masks
