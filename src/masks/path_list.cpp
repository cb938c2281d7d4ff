// The path-list walks over a picture's path-selection queue and the commands
// built on them (deselect-all, derender-all, outermost group, feather reset).
#include "masks/path_list.h"

#include "commands/update_dispatch.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "selection/selection_marquee.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr short kPathFeatherCategory = 260;

// Walks one queue of rows from its last record to its first: each row is
// tagged with its level and handed to `proc` under the running `index`.
// When `proc` answers 0 the walk stops (false) after `stopped(row)`;
// otherwise a row the procedure did not unlink (and may have freed) is
// entered through `below(row)`, which answers false when the walk below it
// stopped.
template <class Stopped, class Below>
bool walk_queue(Utility::queue* head, fri_list_proc proc, short level, int16_t& index,
                Stopped&& stopped, Below&& below) {
    if (head == nullptr || head->prev == nullptr) return true;
    for (Utility::queue* q = head->prev; q != head;) {
        Utility::queue* before = q->prev;
        frisket* f = frisket::of(q);
        f->grouplevel = level;
        if (proc != nullptr && proc(f, index, level) == 0) {
            stopped(f);
            return false;
        }
        ++index;
        const bool still_linked = before->next == q;
        if (still_linked && !below(f)) return false;
        q = before;
    }
    return true;
}

// The open-group walk. `top` is the top-level group above this queue (null
// at the top level), `holder` the group that holds it directly; a stop
// records the row and where it lies.
bool walk_rows(Picture::picture* pic, Utility::queue* head, fri_list_proc proc, short level, frisket* top,
               frisket* holder) {
    fri_list_state& s = fri_list();
    return walk_queue(
        head, proc, level, s.fri_index,
        [&](frisket* f) {
            s.fri_aborted = true;
            s.fri_stop_row = f;
            if (holder == nullptr) {
                s.fri_containing_pic = pic;
                s.fri_containing_fri = nullptr;
            } else {
                s.fri_containing_pic = nullptr;
                s.fri_containing_fri = holder;
                s.fri_outermost_fri = top;
            }
        },
        [&](frisket* f) {
            return !(f->group && f->open) ||
                   walk_rows(pic, &f->subpaths, proc, short(level + 1), top != nullptr ? top : f, f);
        });
}

// The walk through every group, open or not; a stop is only flagged.
bool walk_all(Utility::queue* head, fri_list_proc proc, short level) {
    fri_list_state& s = fri_list();
    return walk_queue(
        head, proc, level, s.fr2_index, [&](frisket*) { s.fr2_aborted = true; },
        [&](frisket* f) { return !f->group || walk_all(&f->subpaths, proc, short(level + 1)); });
}

short clear_selected_proc(frisket* f, short, short) {
    f->flags &= uint16_t(~FRI_SELECTED);
    return 1;
}

short clear_rendered_proc(frisket* f, short, short) {
    f->flags &= uint16_t(~FRI_RENDERED);
    return 1;
}

short first_selected_plain_proc(frisket* f, short, short) {
    return !f->group && (f->flags & FRI_SELECTED) != 0 ? 0 : 1;
}

short is_sought_proc(frisket* f, short, short) {
    return f == fri_list().ocg_fri ? 0 : 1;
}

} // namespace

fri_list_state& fri_list() {
    static fri_list_state state;
    return state;
}

void fri_list_traverse_init() {
    fri_list_state& s = fri_list();
    s.fri_index = 0;
    s.fri_aborted = false;
    s.fri_containing_pic = nullptr;
    s.fri_containing_fri = nullptr;
    s.fri_outermost_fri = nullptr;
    s.fri_stop_row = nullptr;
}

void fri_list_traverse(Picture::picture* pic, fri_list_proc proc, short level) {
    if (pic == nullptr) return;
    walk_rows(pic, &pic->frisket_queue, proc, level, nullptr, nullptr);
}

short fri_list_traverse_term() {
    return fri_list().fri_index;
}

void fri_list_traverse_all(Utility::queue* q, fri_list_proc proc, short level) {
    fri_list_state& s = fri_list();
    s.fr2_index = 0;
    s.fr2_aborted = false;
    walk_all(q, proc, level);
}

void reset_feather() {
    fri_list_state& s = fri_list();
    s.feather_radius = 0;
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr) return;
    fri_list_traverse_init();
    fri_list_traverse(main, first_selected_plain_proc, 1);
    if (!s.fri_aborted || s.fri_stop_row == nullptr) return;
    s.feather_radius = s.fri_stop_row->feather_radius;
    update_fixed_dispatcher(kPathFeatherCategory, s.feather_radius, false);
}

void fri_deselect_all_friskets() {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr) return;
    fri_list_traverse_init();
    fri_list_traverse(main, clear_selected_proc, 1);
    fri_list_traverse_all(&main->frisket_queue, clear_selected_proc, 1);
}

void fri_derender_all_friskets(Picture::picture* pic) {
    if (pic == nullptr) return;
    fri_list_traverse_init();
    fri_list_traverse(pic, clear_rendered_proc, 1);
    fri_list_traverse_all(&pic->frisket_queue, clear_rendered_proc, 1);
}

frisket* fri_outermost_enclosing_group(frisket* f) {
    fri_list_state& s = fri_list();
    s.ocg_fri = f;
    fri_list_traverse_init();
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr || f == nullptr) return nullptr;
    fri_list_traverse(main, is_sought_proc, 1);
    return s.fri_outermost_fri;
}

void redo_fri_list(Picture::canvas& document) {
    if (!emptyqueue(&document.frisket_queue) || document.has_mask_selection) return;
    Registered<Picture::IMasks>::get().external_set_pencil(0);
    Zantiq::Orvella::Selection::set_marquee_state(&document, false);
}
