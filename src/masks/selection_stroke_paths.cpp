// Stroke Selection's paths: the selection mask traced into outlines for the
// strokes, the document's path selections set aside meanwhile.
#include "masks/selection_stroke_paths.h"

#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/path_rendering_service.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Moves the records of one queue to another (empty) head, in order.
void MoveQueue(Utility::queue* from, Utility::queue* to) {
    initqueue(to);
    if (from->next == nullptr || emptyqueue(from)) {
        initqueue(from);
        return;
    }
    to->next = from->next;
    to->prev = from->prev;
    to->next->prev = to;
    to->prev->next = to;
    initqueue(from);
}

// The canvas's path selections, set aside for as long as it lives.
class SetAsidePaths {
public:
    explicit SetAsidePaths(Picture::canvas* c) : mCanvas(c) { MoveQueue(&c->frisket_queue, &mHeld); }
    ~SetAsidePaths() {
        free_frisket_queue(&mCanvas->frisket_queue);
        MoveQueue(&mHeld, &mCanvas->frisket_queue);
    }
    SetAsidePaths(const SetAsidePaths&) = delete;
    SetAsidePaths& operator=(const SetAsidePaths&) = delete;

private:
    Picture::canvas* mCanvas;
    Utility::queue mHeld{};
};

} // namespace

selection_path selection_path_of(const frisket& f) {
    selection_path p;
    p.rendered = (f.flags & FRI_RENDERED) != 0;
    p.group = f.group;
    if (const frisket_point* points = f.has_points() ? f.point_array() : nullptr) {
        p.points.reserve(size_t(f.point_count) + 1);
        for (int i = 0; i <= f.point_count; ++i) p.points.emplace_back(points[i].x, points[i].y);
    }
    Utility::queue* members = const_cast<Utility::queue*>(&f.subpaths);
    for_each_frisket(members, [&](frisket* sub) { p.children.push_back(selection_path_of(*sub)); });
    return p;
}

bool SelectionStrokePaths::HasPathSelection(Picture::canvas* c) { return Selection::is_selection(c); }

std::vector<selection_path> SelectionStrokePaths::TraceSelection(Picture::canvas* c) {
    std::vector<selection_path> out;
    if (c == nullptr) return out;
    const SetAsidePaths held(c);
    const Rect whole{0, 0, c->height, c->width};
    frisket* traced = selection_tracer().tracer().generate_frisket_from_mask(c, whole);
    if (traced == nullptr) return out;
    traced->flags |= FRI_RENDERED;
    if (!emptyqueue(&traced->subpaths)) out.push_back(selection_path_of(*traced));
    freefrisket(traced);
    return out;
}

// The path selections were never changed: only the marquee is drawn again.
void SelectionStrokePaths::SelectionRestored(Picture::canvas* c) {
    if (c == nullptr || !Selection::is_selection(c)) return;
    Rect bounds{0, 0, c->height, c->width};
    Selection::dirty_selection(c, &bounds);
}

void install_selection_stroke_paths() {
    static SelectionStrokePaths paths;
    SelectionPaths::set(&paths);
}

} // namespace Zantiq::Orvella::Masks
