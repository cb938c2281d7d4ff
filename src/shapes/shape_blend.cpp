// Blends between shapes: point insertion, start alignment and equalisation
// by arc length, the legality walk, the per-pair series and the
// interpolation of shape attributes.
#include "shapes/shape_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/menu_refresh.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "utility/pixel.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// One in 16.16 fixed point, the scale of coordinates, of t along a segment and of blend weights.
constexpr int32_t kBlendOne = 0x10000;
constexpr int32_t kTolerance = 4096; // 1/16 pixel
constexpr short kNoMemory = 11;
constexpr short kShapeNames = 25, kBlendGroupName = 7;

// Only groups and shapes have a child list. The null for other kinds is accepted by members(),
// which then returns an empty list.
Utility::queue* children_of(Picture::cruiser* item) {
    if (item->kind == Picture::kCruiserGroup) return &static_cast<Picture::cruiser_group*>(item)->children;
    if (item->kind == Picture::kCruiserShape) return &static_cast<Picture::shape*>(item)->children;
    return nullptr;
}

// Takes a snapshot of a circular list whose head is not itself an item, so callers may change the
// list while they go through the result. A head that was never linked counts as empty.
std::vector<Picture::cruiser*> members(Utility::queue* head) {
    std::vector<Picture::cruiser*> out;
    if (head == nullptr || head->next == nullptr) return out;
    for (Utility::queue* q = head->next; q != head; q = q->next)
        out.push_back(Picture::cruiser::FromLink(q));
    return out;
}

bool is_open_path(const Picture::shape* s) { return (s->flags & kShapePathOpen) != 0; }

// ---- point insertion

int32_t trunc16(int64_t a, int64_t b) { return int32_t(a * b / kBlendOne); } // truncates toward zero

// The split of one coordinate of a curved segment through the power basis.
struct split_axis {
    int64_t wing0, handle0, n, wing1, handle1;
};
// Writes the curve as p0 + a*t + h*t^2 + e*t^3 and reads the controls of both halves from those
// terms. In 64 bits the products of coordinates and t do not overflow. For 0, 100, 200, 300 at t =
// 32768, a is 300 and h and e are 0, so the first half gets 50 and 100, the new point is 150, and
// the second half gets 200 and 250.
split_axis split_curve(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int64_t t) {
    const int64_t a = 3 * (p1 - p0), h = 3 * (p0 - 2 * p1 + p2), e = p3 - 3 * p2 + 3 * p1 - p0;
    const int64_t t2 = t * t / kBlendOne, t3 = t * t2 / kBlendOne, s = kBlendOne - t;
    const int64_t at = a * t / kBlendOne, ht2 = h * t2 / kBlendOne;
    split_axis out;
    out.wing0 = p0 + at / 3;
    out.handle0 = p0 + (ht2 + 2 * at) / 3;
    out.n = p0 + at + ht2 + e * t3 / kBlendOne;
    // The slope at t scaled to the remaining part s of the segment; a third of it leads from the
    // new point to its wing.
    const int64_t d = (a + 2 * (t * h / kBlendOne) + 3 * (t2 * e / kBlendOne)) * s / kBlendOne;
    out.wing1 = out.n + d / 3;
    out.handle1 = out.n + ((h + 3 * (e * t / kBlendOne)) * (s * s / kBlendOne) / kBlendOne + 2 * d) / 3;
    return out;
}

bool same(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) { return a.x == b.x && a.y == b.y; }

// ---- start alignment

struct align_state {
    // The best point so far on the current contour: its y, the record whose segment holds it, and
    // the fraction along that segment. The pointer first is the base from which record indexes are
    // counted.
    int32_t win_y = 0;
    int16_t win_index = 0;
    int32_t win_t = 0;
    control_point* first = nullptr;
};
// One contour's winner, applied once the walk is over.
struct align_target {
    Picture::shape* contour;
    int16_t index;
    int32_t t;
};
struct align_walk {
    align_state now;
    std::vector<align_target> targets;
};

void ot_fp(align_walk& w, const path_point& p, control_point* record) {
    w.now.win_y = p.y;
    w.now.first = record;
    w.now.win_index = 0;
    w.now.win_t = 0;
}

// Only a strictly greater y replaces the winner, so among equal heights the earliest point stays.
// The index is a pointer difference, which holds only while the records stay where they are during
// the walk.
void ot_np(align_walk& w, const path_point& p, control_point* record) {
    if (p.y <= w.now.win_y || w.now.first == nullptr) return;
    w.now.win_y = p.y;
    w.now.win_index = int16_t(record - w.now.first);
    w.now.win_t = p.t;
}

// A straight horizontal edge from record i to the next.
bool flat_edge(const control_point* r, int n, int i) {
    const control_point& next = r[i + 1 < n ? i + 1 : 0];
    return same(r[i].point, r[i].wing) && same(r[i].handle, next.point) && r[i].point.y == next.point.y;
}

// Makes the chosen spot record 0 of a closed contour, adding a point there if no vertex is near.
// With index 2, t = 0 and a flat edge from 2 to 3, t becomes 32768, a new record 3 is added at the
// middle, and record 3 becomes the start.
void rotate_start(Picture::shape* s, int16_t index, int32_t t) {
    int n = 0;
    control_point* r = shape_points(s, n);
    if (r == nullptr || n < 2) return;
    int start = index;
    if (t == 0) {
        // The winner is a vertex here. If it is one end of a flat edge, the middle of that edge is
        // taken instead, so the choice does not hang on which end was met first.
        const int before = start == 0 ? n - 1 : start - 1;
        if (flat_edge(r, n, start))
            t = kBlendOne / 2;
        else if (flat_edge(r, n, before)) {
            start = before;
            t = kBlendOne / 2;
        }
    }
    // Within 1/256 of either end the existing vertex is used, which avoids a very short segment.
    if (t > 65280) {
        ++start;
    } else if (t > 256) {
        (void)add_blend_point(s, start, t);
        ++start;
    }
    // Adding a point can move the block and raises the count, so both are read again before use.
    r = shape_points(s, n);
    if (r == nullptr) return;
    // Stepping past the last record leads back to record 0, and then there is nothing to rotate.
    start %= n;
    if (start == 0) return;
    std::vector<control_point> head(r, r + start);
    std::memmove(r, r + start, size_t(n - start) * sizeof(control_point));
    std::memcpy(r + (n - start), head.data(), size_t(start) * sizeof(control_point));
    // The record after the last must repeat the new first one.
    r[n] = r[0];
}

// Finds the point of greatest y on each closed contour, measured on the flattened outline so that
// the crest of a curve counts as well as a vertex.
void orient_shape_top(Picture::shape* s) {
    if (is_open_path(s)) return;
    align_walk w;
    shape_procs table;
    std_shape_procs(&table, kWalkFlatten | kWalkPictureSpace);
    table.tolerance = kTolerance;
    table.context = &w;
    table.fp = [](void* c, const path_point& p, control_point* r) -> int16_t {
        ot_fp(*static_cast<align_walk*>(c), p, r);
        return 0;
    };
    table.np = [](void* c, const path_point& p, control_point* r) -> int16_t {
        ot_np(*static_cast<align_walk*>(c), p, r);
        return 0;
    };
    table.last = [](void* c, Picture::shape* contour) -> int16_t {
        auto& walk = *static_cast<align_walk*>(c);
        if (!is_open_path(contour)) walk.targets.push_back({contour, walk.now.win_index, walk.now.win_t});
        // Clears the winner so that the next contour does not start with this one's record
        // pointer.
        walk.now = align_state{};
        return 0;
    };
    (void)process_shape(s, &table);
    // Rotation waits until the walk is over, because it reorders records and may resize the block
    // that the walk is reading.
    for (const align_target& target : w.targets) rotate_start(target.contour, target.index, target.t);
}

// ---- equalisation

struct outline_walk {
    std::vector<int> records; // the record of each counted segment
    std::vector<double> ends; // where each ends, as a fraction of the length
};

// Flattens the segment to the tolerance and adds up the chords, in pixels rather than fixed point.
double segment_length(const control_point& from, const control_point& to) {
    bez_segment seg;
    seg.x[0] = from.point.x, seg.y[0] = from.point.y;
    seg.x[1] = from.wing.x, seg.y[1] = from.wing.y;
    seg.x[2] = from.handle.x, seg.y[2] = from.handle.y;
    seg.x[3] = to.point.x, seg.y[3] = to.point.y;
    std::vector<path_point> out(kBezPointsMost);
    const int got = bezeval_t(seg, kTolerance, out.data());
    double length = 0;
    for (int i = 1; i < got; ++i)
        length += std::hypot((out[size_t(i)].x - out[size_t(i - 1)].x) / 65536.0,
                             (out[size_t(i)].y - out[size_t(i - 1)].y) / 65536.0);
    return length;
}

// Lists the segments that count and where each ends along the whole outline. Lengths of 10 and 30
// give ends of 0.25 and 1.0. A closed outline also has the segment from its last record back to
// the first; records of segment kind 0 are passed over.
outline_walk walk_outline(Picture::shape* s) {
    outline_walk w;
    int n = 0;
    control_point* r = shape_points(s, n);
    if (r == nullptr) return w;
    const int segments = is_open_path(s) ? n - 1 : n;
    std::vector<double> lengths;
    double total = 0;
    for (int i = 0; i < segments; ++i) {
        if (r[i].SegmentKind() == 0) continue;
        w.records.push_back(i);
        lengths.push_back(segment_length(r[i], r[i + 1 < n ? i + 1 : 0]));
        total += lengths.back();
    }
    // An outline of no length spreads its vertices evenly.
    double sum = 0;
    for (size_t k = 0; k < lengths.size(); ++k) {
        sum += lengths[k];
        w.ends.push_back(total > 0 ? sum / total : double(k + 1) / double(lengths.size()));
    }
    // Rounding in the sum could leave the last end slightly off 1.0, and the merge relies on both
    // outlines finishing at the same value.
    if (!w.ends.empty()) w.ends.back() = 1.0;
    return w;
}

// One outline's place in the merge.
struct merge_side {
    Picture::shape* s;
    outline_walk w;
    // Position in the list of original segments, which is not changed by splits. The field
    // inserted counts the points added so far, and start is the fraction where the unsplit rest of
    // the current segment begins.
    size_t current = 0;
    int inserted = 0;
    double start = 0;

    bool done() const { return current >= w.records.size(); }
    double end() const { return done() ? 1.0 : w.ends[current]; }
    // The listed indexes date from before any split, and each added point pushes the later records
    // up by one.
    int record() const { return w.records[done() ? w.records.size() - 1 : current] + inserted; }
    void next() {
        if (!done()) {
            start = end();
            ++current;
        }
    }
    // Splits the current segment where the other outline has its vertex.
    bool split_at(double at) {
        // Turns a fraction of the outline into a fraction of the remaining segment: from 0.0 to
        // 0.5 with a vertex at 0.25, t is 32768. The clamp keeps t off 0 and 65536, which
        // add_blend_point refuses.
        const double span = end() - start;
        int32_t t = span > 0 ? int32_t(65536.0 * (at - start) / span + 0.5) : 256;
        t = std::clamp(t, int32_t(256), int32_t(65535));
        if (!add_blend_point(s, record(), t)) return false;
        // The segment stays current, but record() now gives its second half, which starts at the
        // split.
        ++inserted;
        start = at;
        return true;
    }
};

// Merges the two lists of ends so that each outline gets a vertex where the other has one. Ends
// {0.5, 1} and {0.3, 1} split the first at 0.3 and the second at 0.5, leaving three segments in
// each. Points added before a failure remain.
bool equalize_shapes(Picture::shape* a, Picture::shape* b) {
    merge_side A{a, walk_outline(a)}, B{b, walk_outline(b)};
    if (A.w.records.empty() || B.w.records.empty()) return false;
    while (!A.done() || !B.done()) {
        const double eA = A.end(), eB = B.end();
        // Vertices within a hundredth of the length count as a match, so no sliver is cut between
        // them. A side that is already done ignores next().
        if (std::fabs(eA - eB) <= 0.01) {
            A.next();
            B.next();
        } else if (eB < eA) {
            if (!A.split_at(eB)) return false;
            B.next();
        } else {
            if (!B.split_at(eA)) return false;
            A.next();
        }
    }
    return true;
}

// ---- visiting the selection

struct visited {
    Picture::cruiser* item;
    int depth;
};

// Goes from the tail of the list to its head. A selected item is taken whole and not entered; an
// unselected group is entered only when it is open, one level deeper.
void visit(Utility::queue* head, int depth, std::vector<visited>& out) {
    if (head == nullptr || head->next == nullptr) return;
    for (Utility::queue* q = head->prev; q != head; q = q->prev) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->selected)
            out.push_back({item, depth});
        else if (item->kind == Picture::kCruiserGroup && item->is_open)
            visit(&static_cast<Picture::cruiser_group*>(item)->children, depth + 1, out);
    }
}

std::vector<visited> visit_selection(Picture::canvas* c) {
    std::vector<visited> out;
    if (c != nullptr) visit(&c->children, 0, out);
    return out;
}

// Compares the trees of both items in order: the kinds must match, shapes must both be open or
// both closed, and the child counts must agree at each level. Kinds other than shape and group are
// refused.
bool topologically_similar(Picture::cruiser* a, Picture::cruiser* b) {
    if (a->kind != b->kind) return false;
    if (a->kind == Picture::kCruiserShape && is_open_path(static_cast<Picture::shape*>(a)) != is_open_path(static_cast<Picture::shape*>(b)))
        return false;
    if (a->kind != Picture::kCruiserShape && a->kind != Picture::kCruiserGroup) return false;
    const std::vector<Picture::cruiser*> ma = members(children_of(a)), mb = members(children_of(b));
    if (ma.size() != mb.size()) return false;
    for (size_t i = 0; i < ma.size(); ++i)
        if (!topologically_similar(ma[i], mb[i])) return false;
    return true;
}

// ---- interpolation

int32_t mix(double x, double y, int32_t w) {
    return int32_t(std::trunc(y * w / 65536.0)) + int32_t(std::trunc(x * (65536 - w) / 65536.0));
}

int32_t mix_point(int32_t x, int32_t y, int32_t w) { return clamp_to_plane(int64_t(mix(x, y, w))); }

// Opacity uses the full 16 bits in a signed field, so it is widened as unsigned; otherwise 65535
// would be mixed as -1.
int16_t mix_opacity(int16_t x, int16_t y, int32_t w) {
    return int16_t(uint16_t(std::min(mix(uint16_t(x), uint16_t(y), w), 65535)));
}

// Adds half a unit and rounds down. Division in C++ truncates toward zero, hence the correction
// for negative values: from 200 to 100 at 16384 the quotient is -24.5, which becomes -25 and gives
// 175.
int32_t step(int32_t a, int32_t b, int32_t w) {
    const int64_t num = int64_t(b - a) * w + 32768;
    int64_t q = num / 65536;
    if (num % 65536 != 0 && num < 0) --q; // floor
    return int32_t(a + q);
}

// Turns step k into a position between 0 and 1, first along a logarithmic curve set by the slope
// factor, then by the ramp kind. With count 3, k 2 and slope 4, t is 0.5 and u about 0.66; kind 2
// squares that to about 0.44. The slope factor must be positive. An unknown kind leaves last as it
// was.
double ramp(const blend_settings& set, int k, double& last) {
    const double t = double(k) / double(set.count + 1);
    const double s = set.slope_factor;
    // A slope factor of 1 would divide zero by zero, so it is taken as the straight line.
    const double u = s == 1.0 ? t : std::log((s - 1.0) * t + 1.0) / std::log(s);
    switch (set.ramp_kind) {
    case 1: last = u; break;
    case 2: last = u * u; break;
    case 3: last = 1.0 - (1.0 - u) * (1.0 - u); break;
    case 4: last = (3.0 - 2.0 * u) * u * u; break;
    default: break;
    }
    return last;
}

void orient_group(Picture::cruiser* item) {
    for (Picture::cruiser* m : members(children_of(item))) {
        if (m->kind == Picture::kCruiserGroup)
            orient_group(m);
        else if (m->kind == Picture::kCruiserShape)
            (void)orient_shape(static_cast<Picture::shape*>(m), 1);
    }
}

// What harmonising lent one shape of the pair (the attribute's flag, its
// colour and its width or opacity), kept so that all of it goes back: the
// user's shapes end the blend as they began.
struct lent {
    // Null means that nothing was lent, which is what take_back tests.
    Picture::shape* to = nullptr;
    uint32_t flag = 0;
    uint32_t colour = 0;
    int32_t zeroed = 0;
};
struct harmony {
    lent stroke, fill;
};

// When only one of the two has the attribute, the other gets it with the
// one's colour and a zero width or opacity.
template <class T> lent lend(Picture::shape* a, Picture::shape* b, uint32_t flag, uint32_t Picture::shape::*colour, T Picture::shape::*zeroed) {
    const bool ha = (a->flags & flag) != 0, hb = (b->flags & flag) != 0;
    // Both have the attribute or both lack it, so there is nothing to lend or to undo.
    if (ha == hb) return {};
    Picture::shape* to = ha ? b : a;
    const Picture::shape* from = ha ? a : b;
    // The old values must be saved before the lines below overwrite them.
    const lent was{to, flag, to->*colour, int32_t(to->*zeroed)};
    to->flags |= flag;
    to->*colour = from->*colour;
    to->*zeroed = 0;
    return was;
}

harmony harmonise(Picture::shape* a, Picture::shape* b) {
    harmony h;
    h.stroke = lend(a, b, Picture::kCruiserHasStroke, &Picture::shape::stroke_color, &Picture::shape::stroke_width);
    h.fill = lend(a, b, Picture::kCruiserHasFill, &Picture::shape::fill_color, &Picture::shape::fill_opacity);
    return h;
}

// Clearing the flag restores it exactly, since lend only sets a flag that was clear on that shape.
void take_back(const harmony& h) {
    if (Picture::shape* s = h.stroke.to) {
        s->flags &= ~h.stroke.flag;
        s->stroke_color = h.stroke.colour;
        s->stroke_width = h.stroke.zeroed;
    }
    if (Picture::shape* s = h.fill.to) {
        s->flags &= ~h.fill.flag;
        s->fill_color = h.fill.colour;
        s->fill_opacity = int16_t(h.fill.zeroed);
    }
}

void name_group(Picture::cruiser_group* group, Picture::canvas* c) {
    // The counter stops at 32767; groups named after that share the number.
    if (c->shape_counter < INT16_MAX) ++c->shape_counter;
    TKvoStringUTF8 pattern;
    const bool found = GetIndexString(pattern, kShapeNames, kBlendGroupName);
    std::string text = found && pattern.GetUTF8() != nullptr ? pattern.GetUTF8() : "";
    if (text.empty()) text = "Blend %d";
    const std::string digits = std::to_string(c->shape_counter);
    // The number is put in by text replacement, not by a format call, so any other percent sign in
    // the string stays literal.
    if (const auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, digits);
    else
        text += " " + digits;
    if (text.size() > 255) text.resize(255);
    group->name.FromUTF8(text.c_str());
}

} // namespace

blend_settings& current_blend_settings() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static blend_settings settings;
    return settings;
}

// Splits the segment that leaves record index at t and keeps its course, up to rounding. The new
// point becomes record index + 1. All refusals, a failed resize included, come before any record
// is changed.
bool add_blend_point(Picture::shape* s, int index, int32_t t) {
    int n = 0;
    control_point* r = shape_points(s, n);
    if (r == nullptr || index < 0 || index >= n || t <= 0 || t >= kBlendOne) return false;
    // The last record of an open path has no segment after it.
    if (index == n - 1 && is_open_path(s)) return false;
    if (n + 1 > INT16_MAX) return false;
    // Room for the n old records, the new one and the repeat of the first at the end.
    const Size wanted = Size((n + 2) * sizeof(control_point));
    const bool locked = lock_shape(s);
    // A locked block cannot move to grow, so it is unlocked for the resize. The answer of the
    // first lock call goes to the final unlock on both ways out.
    unlock_shape(s, true);
    SetHandleSize(s->points, wanted);
    const bool grown = MemError() == noErr && GetHandleSize(s->points) >= wanted;
    (void)lock_shape(s);
    if (!grown) {
        unlock_shape(s, locked);
        return false;
    }
    // The resize may have moved the block, which makes the earlier pointer stale.
    r = reinterpret_cast<control_point*>(*s->points);
    const int next = index + 1 < n ? index + 1 : 0;
    // Copied out now because the shift below moves these records.
    const Utility::CFixedPoint2 p0 = r[index].point, p1 = r[index].wing, p2 = r[index].handle, p3 = r[next].point;
    // Leaves record index doubled, so both halves start with the old contents and only what
    // differs is written afterwards.
    std::memmove(&r[index + 1], &r[index], size_t(n - index) * sizeof(control_point));
    control_point& split = r[index];
    control_point& added = r[index + 1];
    // Controls lying on the end points mark a straight segment. The new inner controls go halfway:
    // from 0 to 100 at a quarter, the point is 25 and the controls are 12 and 62. The halves
    // therefore no longer match this test, and a later split of one takes the curve branch.
    if (same(p0, p1) && same(p2, p3)) {
        const Utility::CFixedPoint2 nn(p0.x + trunc16(int64_t(p3.x) - p0.x, t), p0.y + trunc16(int64_t(p3.y) - p0.y, t));
        split.handle = Utility::CFixedPoint2(int32_t((int64_t(p0.x) + nn.x) / 2), int32_t((int64_t(p0.y) + nn.y) / 2));
        added.point = nn;
        added.wing = Utility::CFixedPoint2(int32_t((int64_t(nn.x) + p3.x) / 2), int32_t((int64_t(nn.y) + p3.y) / 2));
        added.handle = p3;
    } else {
        const split_axis x = split_curve(p0.x, p1.x, p2.x, p3.x, t), y = split_curve(p0.y, p1.y, p2.y, p3.y, t);
        split.wing = Utility::CFixedPoint2(clamp_to_plane(x.wing0), clamp_to_plane(y.wing0));
        split.handle = Utility::CFixedPoint2(clamp_to_plane(x.handle0), clamp_to_plane(y.handle0));
        added.point = Utility::CFixedPoint2(clamp_to_plane(x.n), clamp_to_plane(y.n));
        added.wing = Utility::CFixedPoint2(clamp_to_plane(x.wing1), clamp_to_plane(y.wing1));
        added.handle = Utility::CFixedPoint2(clamp_to_plane(x.handle1), clamp_to_plane(y.handle1));
    }
    added.flags = kPointSegmentCubic;
    s->point_count = int16_t(n + 1);
    r[n + 1] = r[0];
    unlock_shape(s, locked);
    return true;
}

void orient_top(Picture::cruiser* item) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserGroup)
        for (Picture::cruiser* m : members(children_of(item))) orient_top(m);
    else if (item->kind == Picture::kCruiserShape)
        orient_shape_top(static_cast<Picture::shape*>(item));
}

// False means that some pair could not be fully matched, though the rest has still been worked on.
bool equalize(Picture::cruiser* a, Picture::cruiser* b) {
    if (a == nullptr || b == nullptr || a->kind != b->kind) return false;
    bool whole = true;
    if (a->kind == Picture::kCruiserShape) whole = equalize_shapes(static_cast<Picture::shape*>(a), static_cast<Picture::shape*>(b));
    else if (a->kind != Picture::kCruiserGroup) return false;
    const std::vector<Picture::cruiser*> ma = members(children_of(a)), mb = members(children_of(b));
    // The recursive call stands before whole so that it runs even after an earlier pair has
    // failed.
    for (size_t i = 0; i < std::min(ma.size(), mb.size()); ++i) whole = equalize(ma[i], mb[i]) && whole;
    return whole;
}

// Gives 0 when the selection can blend, 1 for fewer than two items and 2 for items that do not
// match. Comparing neighbours is enough, as similarity carries along the chain.
int16_t tween_legal(Picture::canvas* c) {
    const std::vector<visited> items = visit_selection(c);
    if (items.size() < 2) return 1;
    if (items[0].item->kind != Picture::kCruiserShape && items[0].item->kind != Picture::kCruiserGroup) return 2;
    for (size_t i = 1; i < items.size(); ++i)
        if (items[i].depth != items[i - 1].depth || !topologically_similar(items[i - 1].item, items[i].item))
            return 2;
    return 0;
}

// The weight w is the share of b. Space 1 mixes red, green and blue; 2 and 3 mix hue, saturation
// and value, with the hue going upward or downward round its circle of 256. Any other space gives
// 0.
uint32_t tween_color(uint32_t a, uint32_t b, int32_t w, int16_t color_space) {
    if (color_space == 1) {
        uint32_t out = 0;
        for (int shift : {16, 8, 0})
            out |= uint32_t(step(int32_t((a >> shift) & 0xFF), int32_t((b >> shift) & 0xFF), w)) << shift;
        return out;
    }
    if (color_space != 2 && color_space != 3) return 0;
    const uint32_t ha = Utility::rgb2hsv(a), hb = Utility::rgb2hsv(b);
    const int32_t hueA = int32_t(ha >> 24);
    int32_t hueB = int32_t(hb >> 24);
    // Going upward from hue 240 to 16, the target becomes 272; halfway is 256, which the mask
    // below wraps to 0.
    if (color_space == 2 && hueB < hueA) hueB += 256;
    if (color_space == 3 && hueB > hueA) hueB -= 256;
    const int32_t hue = step(hueA, hueB, w) & 0xFF;
    const int32_t sat = step(int32_t((ha >> 16) & 0xFF), int32_t((hb >> 16) & 0xFF), w);
    const int32_t val = step(int32_t((ha >> 8) & 0xFF), int32_t((hb >> 8) & 0xFF), w);
    return Utility::hsv2rgb(uint32_t(hue) << 24 | uint32_t(sat & 0xFF) << 16 | uint32_t(val & 0xFF) << 8);
}

// Changes s in place toward e, which is only read. Weight w1 drives the points and stroke width,
// w2 the colours and opacities, so shape and colour can advance at different rates.
void tween_cruisers(Picture::cruiser* s, Picture::cruiser* e, int32_t w1, int32_t w2, int16_t color_space) {
    if (s == nullptr || e == nullptr || s->kind != e->kind) return;
    const std::vector<Picture::cruiser*> ms = members(children_of(s)), me = members(children_of(e));
    if (s->kind == Picture::kCruiserGroup) {
        for (size_t i = 0; i < std::min(ms.size(), me.size()); ++i) tween_cruisers(ms[i], me[i], w1, w2, color_space);
        // The group's rectangle depends on its members, so it follows them.
        Registered<Picture::ILayersModel>::get().compute_group_rect(static_cast<Picture::cruiser_group*>(s));
        return;
    }
    if (s->kind != Picture::kCruiserShape) return;
    auto* a = static_cast<Picture::shape*>(s);
    auto* b = static_cast<Picture::shape*>(e);
    a->fill_color = tween_color(a->fill_color, b->fill_color, w2, color_space);
    a->stroke_color = tween_color(a->stroke_color, b->stroke_color, w2, color_space);
    a->stroke_width = mix(a->stroke_width, b->stroke_width, w1);
    a->fill_opacity = mix_opacity(a->fill_opacity, b->fill_opacity, w2);
    a->stroke_opacity = mix_opacity(a->stroke_opacity, b->stroke_opacity, w2);
    int na = 0, nb = 0;
    control_point* ra = shape_points(a, na);
    control_point* rb = shape_points(b, nb);
    if (ra != nullptr && rb != nullptr) {
        // Points pair by index, only as far as both outlines reach.
        for (int i = 0; i < std::min(na, nb); ++i) {
            for (auto member : {&control_point::point, &control_point::wing, &control_point::handle}) {
                Utility::CFixedPoint2& p = ra[i].*member;
                const Utility::CFixedPoint2& q = rb[i].*member;
                p = Utility::CFixedPoint2(mix_point(p.x, q.x, w1), mix_point(p.y, q.y, w1));
            }
        }
        ra[na] = ra[0];
    }
    for (size_t i = 0; i < std::min(ms.size(), me.size()); ++i) tween_cruisers(ms[i], me[i], w1, w2, color_space);
    shape_bounds(a);
}

// Copies a group with its whole tree. If one member fails, disposing the new group also disposes
// the members already appended to it.
Picture::cruiser* copy_blend_item(Picture::cruiser* item) {
    if (item == nullptr) return nullptr;
    if (item->kind == Picture::kCruiserShape) return copyshape(static_cast<Picture::shape*>(item));
    if (item->kind != Picture::kCruiserGroup) return nullptr;
    Picture::cruiser_group* group = Layers::make_empty_cruiser_group();
    if (group == nullptr) return nullptr;
    group->name = item->name;
    group->flags = item->flags;
    group->bounds = item->bounds;
    group->is_open = item->is_open;
    for (Picture::cruiser* m : members(children_of(item))) {
        Picture::cruiser* copy = copy_blend_item(m);
        if (copy == nullptr) {
            dispose_cruiser(group);
            return nullptr;
        }
        copy->in_group = true;
        append_cruiser(&group->children, copy);
    }
    return group;
}

// Builds the steps from a toward b in a new named group and puts it in the document. On failure it
// returns null before anything is inserted, with lent attributes taken back and working copies
// disposed.
Picture::cruiser_group* tween(Picture::cruiser* a, Picture::cruiser* b, Picture::canvas* c) {
    if (a == nullptr || b == nullptr || c == nullptr) return nullptr;
    // A copy, so the count and ramp stay fixed for the whole run.
    const blend_settings set = current_blend_settings();
    Picture::cruiser* start = a;
    Picture::cruiser* end = b;
    Picture::cruiser* copyA = nullptr;
    Picture::cruiser* copyB = nullptr;
    auto dispose_copies = [&] {
        dispose_cruiser(copyA);
        dispose_cruiser(copyB);
    };
    if (set.arc_length) {
        copyA = copy_blend_item(a);
        copyB = copy_blend_item(b);
        if (copyA == nullptr || copyB == nullptr) {
            dispose_copies();
            stop_alert(kNoMemory);
            return nullptr;
        }
        // Rotation must come before equalising, because the length fractions are measured from the
        // start point.
        if (set.align_start_points) {
            orient_top(copyA);
            orient_top(copyB);
        }
        // A pair whose points could not all be matched still blends: its
        // points pair by index as far as both reach.
        (void)equalize(copyA, copyB);
        start = copyA;
        end = copyB;
    }
    Picture::cruiser_group* group = Layers::make_empty_cruiser_group();
    if (group == nullptr) {
        dispose_copies();
        stop_alert(kNoMemory);
        return nullptr;
    }
    name_group(group, c);
    harmony added;
    // Without arc length these are the user's own shapes, so each way out from here on has to call
    // take_back.
    if (start->kind == Picture::kCruiserShape && end->kind == Picture::kCruiserShape)
        added = harmonise(static_cast<Picture::shape*>(start), static_cast<Picture::shape*>(end));
    double r = 0;
    for (int k = 1; k <= set.count; ++k) {
        // The plain t weights the colours while the ramped r weights the geometry. With count 3, k
        // 1, slope 1 and ramp kind 2, t is 0.25 and r 0.0625, so the weights are 16384 and 4096.
        const double t = double(k) / double(set.count + 1);
        ramp(set, k, r);
        // Each step is made afresh from the start item, so rounding does not build up from one
        // step to the next.
        Picture::cruiser* step_item = copy_blend_item(start);
        if (step_item == nullptr) {
            dispose_cruiser(group);
            take_back(added);
            dispose_copies();
            stop_alert(kNoMemory);
            return nullptr;
        }
        step_item->selected = false;
        step_item->in_group = true;
        append_cruiser(&group->children, step_item);
        tween_cruisers(step_item, end, int32_t(65536.0 * r + 0.5), int32_t(65536.0 * t + 0.5), set.color_space);
    }
    // This comes before the copies are disposed, since the lent record may point into them.
    take_back(added);
    dispose_copies();
    // Ahead of the end item in its list; with prepared copies, at the end
    // of the document's own list.
    if (set.arc_length) {
        group->in_group = false;
        insqueue(c->children.prev, &group->link);
    } else {
        group->in_group = b->in_group;
        insqueue(b->link.prev, &group->link);
    }
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    model.RunCreateRawLayer(c, group);
    for (Picture::cruiser* m : members(&group->children)) model.RunCreateRawLayer(c, m);
    return group;
}

// Blends each neighbouring pair of the selection within one undo step. It checks only that two
// items are selected; whether they match is for tween_legal to say.
bool tweenproc(Picture::canvas* c) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr) return false;
    // The list is taken once, before any group goes in; the new groups are selected too and would
    // otherwise be picked up as blend items.
    const std::vector<visited> items = visit_selection(c);
    if (items.size() < 2) return false;
    if (!init_operations_undo(kBlendToken, c)) return false;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    size_t made = 0;
    for (size_t k = 0; k + 1 < items.size(); ++k) {
        Rect bounds = items[k].item->bounds;
        Picture::inval_picture_rect(c, &bounds);
        Picture::cruiser_group* group = tween(items[k + 1].item, items[k].item, c);
        // Groups made before the failure stay, and the undo step is still closed below.
        if (group == nullptr) break;
        orient_group(group);
        auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(group)));
        add_undo_insert(group, parent, c);
        group->selected = true;
        // The rectangle is computed before it is read for the redraw area.
        model.compute_group_rect(group);
        Rect area = group->bounds;
        selections.inval_floating_selection(c, group, &area);
        ++made;
    }
    if (made > 0) {
        Rect last = items.back().item->bounds;
        Picture::inval_picture_rect(c, &last);
        // The groups were selected after they went in: the layer list is
        // read again so that the panel shows them chosen.
        model.layers_changed(c);
    }
    Picture::done_with_undo();
    c->changes = true;
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    menu_update();
    return made > 0;
}

} // namespace Zantiq::Orvella::Shapes
