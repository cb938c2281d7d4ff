// Tracing the selection mask: every 2 x 2 cell of pixel centres whose corners
// differ in insideness (value below 128) gives one or two contour segments,
// placed by interpolation at level 128; segments join into chains by their
// end points (found through a table of open chain ends, so a large mask costs
// no search over all chains), closed chains become straightened outlines, and
// the outlines nest into outer outlines and holes.
#include "masks/mask_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "masks/feather.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::Masks {

namespace {

struct TracePoint {
    int32_t x, y;
    bool operator==(const TracePoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TracePoint& o) const { return !(*this == o); }
};

uint64_t point_key(TracePoint p) { return (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y); }

// A chain of contour points; `flipped` reverses its logical order so that a
// chain can be turned round without moving its points.
struct TraceChain {
    std::deque<TracePoint> pts;
    bool flipped = false;
    int prev = -1, next = -1;

    size_t size() const { return pts.size(); }
    TracePoint head() const { return flipped ? pts.back() : pts.front(); }
    TracePoint tail() const { return flipped ? pts.front() : pts.back(); }
    TracePoint at(size_t i) const { return flipped ? pts[pts.size() - 1 - i] : pts[i]; }
    void push_head(TracePoint p) { flipped ? pts.push_back(p) : pts.push_front(p); }
    void push_tail(TracePoint p) { flipped ? pts.push_front(p) : pts.push_back(p); }
};

// The open chains in their order, with their end points indexed.
class OpenChains {
public:
    template <class Closed>
    void insert_edge(TracePoint p, TracePoint q, Closed&& closed) {
        const int c = first_match(p, q);
        if (c < 0) {
            create(p, q);
            return;
        }
        TraceChain& chain = mChains[size_t(c)];
        unindex(c);
        bool at_head;
        if (chain.head() == p) {
            chain.push_head(q);
            at_head = true;
        } else if (chain.head() == q) {
            chain.push_head(p);
            at_head = true;
        } else if (chain.tail() == p) {
            chain.push_tail(q);
            at_head = false;
        } else {
            chain.push_tail(p);
            at_head = false;
        }
        if (chain.head() == chain.tail()) {
            close(c, closed);
            return;
        }
        const TracePoint end = at_head ? chain.head() : chain.tail();
        const int other = first_with_end(end, c);
        if (other >= 0) join(c, at_head, other);
        if (mChains[size_t(c)].head() == mChains[size_t(c)].tail()) {
            close(c, closed);
            return;
        }
        index(c);
    }

    // Recycles every chain still open.
    void clear() {
        mChains.clear();
        mFree.clear();
        mEnds.clear();
        mFirst = -1;
    }

private:
    // The chain with an end at p or q that comes first in the open order.
    int first_match(TracePoint p, TracePoint q) const {
        int best = -1;
        for (TracePoint point : {p, q}) {
            const auto it = mEnds.find(point_key(point));
            if (it == mEnds.end()) continue;
            for (int c : it->second)
                if (best < 0 || (c != best && comes_before(c, best))) best = c;
        }
        return best;
    }
    int first_with_end(TracePoint e, int except) const {
        const auto it = mEnds.find(point_key(e));
        if (it == mEnds.end()) return -1;
        int best = -1;
        for (int c : it->second)
            if (c != except && (best < 0 || (c != best && comes_before(c, best)))) best = c;
        return best;
    }
    // Whether chain a lies before chain b in the open order (rarely asked:
    // only where several chains end at one point).
    bool comes_before(int a, int b) const {
        for (int c = mFirst; c >= 0; c = mChains[size_t(c)].next) {
            if (c == a) return true;
            if (c == b) return false;
        }
        return false;
    }

    void create(TracePoint p, TracePoint q) {
        int c;
        if (!mFree.empty()) {
            c = mFree.back();
            mFree.pop_back();
        } else {
            c = int(mChains.size());
            mChains.emplace_back();
        }
        TraceChain& chain = mChains[size_t(c)];
        chain.pts.clear();
        chain.flipped = false;
        chain.pts.push_back(p);
        chain.pts.push_back(q);
        // Filed right after the first open chain, or first.
        if (mFirst < 0) {
            chain.prev = chain.next = -1;
            mFirst = c;
        } else {
            TraceChain& head = mChains[size_t(mFirst)];
            chain.prev = mFirst;
            chain.next = head.next;
            if (head.next >= 0) mChains[size_t(head.next)].prev = c;
            head.next = c;
        }
        index(c);
    }
    void unlink(int c) {
        TraceChain& chain = mChains[size_t(c)];
        if (chain.prev >= 0) mChains[size_t(chain.prev)].next = chain.next;
        else mFirst = chain.next;
        if (chain.next >= 0) mChains[size_t(chain.next)].prev = chain.prev;
        chain.prev = chain.next = -1;
    }
    void recycle(int c) {
        unlink(c);
        mChains[size_t(c)].pts.clear();
        mFree.push_back(c);
    }
    template <class Closed>
    void close(int c, Closed&& closed) {
        unlink(c);
        closed(mChains[size_t(c)]);
        mChains[size_t(c)].pts.clear();
        mFree.push_back(c);
    }
    void index(int c) {
        const TraceChain& chain = mChains[size_t(c)];
        mEnds[point_key(chain.head())].push_back(c);
        mEnds[point_key(chain.tail())].push_back(c);
    }
    void unindex(int c) {
        const TraceChain& chain = mChains[size_t(c)];
        for (TracePoint end : {chain.head(), chain.tail()}) {
            const auto it = mEnds.find(point_key(end));
            if (it == mEnds.end()) continue;
            auto& list = it->second;
            const auto at = std::find(list.begin(), list.end(), c);
            if (at != list.end()) list.erase(at);
            if (list.empty()) mEnds.erase(it);
        }
    }

    // Joins chain `other` onto the end of chain c that was just extended:
    // all of other's points, the shared one included, in the order that
    // keeps the joined chain continuous. The shorter sequence moves.
    void join(int c, bool at_head, int other) {
        unindex(other);
        TraceChain& a = mChains[size_t(c)];
        TraceChain& b = mChains[size_t(other)];
        const TracePoint end = at_head ? a.head() : a.tail();
        // The joined chain is first + second, each a chain seen in an order.
        TraceChain* first;
        TraceChain* second;
        if (!at_head) {
            if (b.head() != end) b.flipped = !b.flipped;
            first = &a;
            second = &b;
        } else {
            if (b.tail() != end) b.flipped = !b.flipped;
            first = &b;
            second = &a;
        }
        if (first->size() >= second->size()) {
            for (size_t i = 0; i < second->size(); ++i) first->push_tail(second->at(i));
            if (first != &a) {
                std::swap(a.pts, b.pts);
                std::swap(a.flipped, b.flipped);
            }
        } else {
            for (size_t i = first->size(); i-- > 0;) second->push_head(first->at(i));
            if (second != &a) {
                std::swap(a.pts, b.pts);
                std::swap(a.flipped, b.flipped);
            }
        }
        recycle(other);
    }

    std::vector<TraceChain> mChains;
    std::vector<int> mFree;
    std::unordered_map<uint64_t, std::vector<int>> mEnds;
    int mFirst = -1;
};

constexpr int32_t kHalfPixel = 32768;

// The straightening of one closed chain: points linked forward so that runs
// of points can be dropped in place.
class Straightener {
public:
    explicit Straightener(const TraceChain& chain) : pts(chain.size()), next(chain.size()) {
        for (size_t i = 0; i < chain.size(); ++i) {
            pts[i] = chain.at(i);
            next[i] = int(i) + 1;
        }
        if (!next.empty()) next.back() = -1;
    }

    void run() {
        for (int pass = 0; pass < 9; ++pass) {
            int a = 0;
            while (a >= 0 && next[size_t(a)] >= 0) {
                int n = 0, b = a;
                while (n < 10 && next[size_t(b)] >= 0) {
                    b = next[size_t(b)];
                    ++n;
                }
                find_edge(a, b, n); // windows of three segments or more
                a = b;
            }
        }
    }
    template <class Visit>
    void for_each(Visit&& visit) const {
        for (int i = pts.empty() ? -1 : 0; i >= 0; i = next[size_t(i)]) visit(pts[size_t(i)]);
    }

private:
    // Whether every point strictly between a and b lies within half a pixel
    // of the line from a to b, measured along the line's minor axis.
    bool straight(int a, int b) const {
        const TracePoint pa = pts[size_t(a)], pb = pts[size_t(b)];
        const int64_t dx = int64_t(pb.x) - pa.x, dy = int64_t(pb.y) - pa.y;
        for (int i = next[size_t(a)]; i >= 0 && i != b; i = next[size_t(i)]) {
            const TracePoint p = pts[size_t(i)];
            int64_t d;
            if (dx == 0 && dy == 0) {
                d = int64_t(p.x) - pa.x;
            } else if (std::llabs(dy) < std::llabs(dx)) {
                const int64_t slope = (dy * (int64_t(1) << 30)) / dx;
                d = int64_t(p.y) - (pa.y + (((int64_t(p.x) - pa.x) * slope) >> 30));
            } else {
                const int64_t slope = (dx * (int64_t(1) << 30)) / dy;
                d = int64_t(p.x) - (pa.x + (((int64_t(p.y) - pa.y) * slope) >> 30));
            }
            if (std::llabs(d) > kHalfPixel) return false;
        }
        return true;
    }
    int advance(int i, int segments) const {
        while (segments-- > 0 && next[size_t(i)] >= 0) i = next[size_t(i)];
        return i;
    }
    // Links a straight to b where the points between lie on one line (within
    // half a pixel); otherwise halves the run of n segments and works on each
    // half. A run of two segments or fewer keeps its points.
    void find_edge(int a, int b, int n) {
        while (n > 2) {
            if (straight(a, b)) {
                next[size_t(a)] = b;
                return;
            }
            const int half = n / 2;
            const int m = advance(a, half);
            find_edge(a, m, half);
            a = m;
            n -= half;
        }
    }

    std::vector<TracePoint> pts;
    std::vector<int> next;
};

std::string numbered_name(short index, int32_t number, const char* fallback) {
    TKvoStringUTF8 text;
    std::string name = (GetIndexString(text, 1, index) && text.GetUTF8() != nullptr) ? text.GetUTF8() : fallback;
    const size_t at = name.find("%d");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(number));
    return name;
}

// Moves a record to the end of a queue.
void move_to(Utility::queue* to, frisket* f) {
    Utility::remqueue(f);
    append_frisket(to, f);
}

// The ray test of point containment, edge by edge: whether the edge from a to
// b crosses the ray from (px, py) towards increasing x, a vertex at the ray's
// height counting for the edge of which it is the lower end.
bool traced_edge_crosses(frisket_point a, frisket_point b, int32_t px, int32_t py) {
    if (a.y == b.y) return false;
    const frisket_point big = a.y > b.y ? a : b;
    const frisket_point small = a.y > b.y ? b : a;
    if ((big.x < px && small.x < px) || py < small.y || py > big.y) return false;
    if (px >= big.x || px >= small.x) {
        const int32_t d1 = int32_t(double(int64_t(px) - big.x) / 65536.0 * double(int64_t(small.y) - big.y));
        const int32_t d2 = int32_t(double(int64_t(py) - big.y) / 65536.0 * double(int64_t(small.x) - big.x));
        return d1 != d2 && py != small.y && int64_t(d1) - d2 > 0;
    }
    return py != small.y;
}

// Where the traced outlines lie, so that nesting asks the containment test
// only of outlines whose bounds hold the point, and counts crossings only
// over the edges at the point's height. Answers are those of pt_in_frisket
// for these plain outlines and their holes: a point outside an outline's
// bounds is outside it, and only the edges spanning its height can cross.
class TracedOutlineIndex {
public:
    explicit TracedOutlineIndex(frisket* g) {
        for_each_frisket(&g->subpaths, [&](frisket* f) { add(f); });
        if (mItems.empty()) return;
        int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
        for (const Item& it : mItems) {
            x0 = std::min<int64_t>(x0, it.b[0]);
            y0 = std::min<int64_t>(y0, it.b[1]);
            x1 = std::max<int64_t>(x1, it.b[2]);
            y1 = std::max<int64_t>(y1, it.b[3]);
        }
        mX0 = x0;
        mY0 = y0;
        mCols = int((x1 - x0) >> kCellShift) + 1;
        mRows = int((y1 - y0) >> kCellShift) + 1;
        mByBounds.resize(size_t(mCols) * size_t(mRows));
        mByFirst.resize(mByBounds.size());
        for (int id = 0; id < int(mItems.size()); ++id) {
            const Item& it = mItems[size_t(id)];
            for (int r = row(it.b[1]); r <= row(it.b[3]); ++r)
                for (int c = col(it.b[0]); c <= col(it.b[2]); ++c) mByBounds[cell(c, r)].push_back(id);
            mByFirst[cell(col(it.p0.x), row(it.p0.y))].push_back(id);
        }
    }

    struct Item {
        frisket* f;
        frisket_point p0;
        int32_t b[4]; // the outline's own bounds
        int parent = -1;
        bool member = true; // still a member of the group
        bool oriented = false;
        int prev = -1, next = -1; // neighbours among the members left
        std::vector<std::vector<std::pair<frisket_point, frisket_point>>> bands;
        bool banded = false;
    };
    std::vector<Item>& items() { return mItems; }

    // pt_in_frisket of an outline (with the holes moved into it so far).
    bool contains(frisket_point p, int id) {
        Item& it = mItems[size_t(id)];
        if (p.x < it.b[0] || p.x > it.b[2] || p.y < it.b[1] || p.y > it.b[3]) return false;
        if (!it.banded) band(it);
        int crossings = 0;
        for (const auto& e : it.bands[size_t((int64_t(p.y) - it.b[1]) >> kBandShift)])
            if (traced_edge_crosses(e.first, e.second, p.x, p.y)) ++crossings;
        if ((crossings & 1) == 0) return false;
        for (int h : mByBounds[cell(col(p.x), row(p.y))])
            if (mItems[size_t(h)].parent == id && contains(p, h)) return false;
        return true;
    }
    // The members before `before_id` (in group order) whose bounds hold p,
    // nearest first.
    std::vector<int> holding(frisket_point p, int before_id) {
        std::vector<int> out;
        if (!inside_grid(p)) return out;
        for (int id : mByBounds[cell(col(p.x), row(p.y))]) {
            const Item& it = mItems[size_t(id)];
            if (id < before_id && it.member && p.x >= it.b[0] && p.x <= it.b[2] && p.y >= it.b[1] && p.y <= it.b[3])
                out.push_back(id);
        }
        std::sort(out.rbegin(), out.rend());
        return out;
    }
    // The members before `before_id` whose first point lies in the bounds of
    // outline `id`, nearest first.
    std::vector<int> first_points_in(int id, int before_id) {
        std::vector<int> out;
        const Item& m = mItems[size_t(id)];
        for (int r = row(m.b[1]); r <= row(m.b[3]); ++r)
            for (int c = col(m.b[0]); c <= col(m.b[2]); ++c)
                for (int k : mByFirst[cell(c, r)]) {
                    const Item& it = mItems[size_t(k)];
                    if (k < before_id && it.member && it.p0.x >= m.b[0] && it.p0.x <= m.b[2] && it.p0.y >= m.b[1] &&
                        it.p0.y <= m.b[3])
                        out.push_back(k);
                }
        std::sort(out.rbegin(), out.rend());
        return out;
    }

private:
    static constexpr int kCellShift = 16 + 5; // cells of 32 pixels
    static constexpr int kBandShift = 16 + 3; // bands of 8 pixels

    void add(frisket* f) {
        Item it;
        it.f = f;
        const frisket_point* p = f->point_array();
        it.p0 = p[0];
        it.b[0] = it.b[2] = p[0].x;
        it.b[1] = it.b[3] = p[0].y;
        for (int i = 1; i <= f->point_count; ++i) {
            it.b[0] = std::min(it.b[0], p[i].x);
            it.b[1] = std::min(it.b[1], p[i].y);
            it.b[2] = std::max(it.b[2], p[i].x);
            it.b[3] = std::max(it.b[3], p[i].y);
        }
        mItems.push_back(std::move(it));
    }
    void band(Item& it) {
        const frisket_point* p = it.f->point_array();
        it.bands.resize(size_t((int64_t(it.b[3]) - it.b[1]) >> kBandShift) + 1);
        for (int i = 0; i < it.f->point_count; ++i) {
            const int64_t lo = std::min(p[i].y, p[i + 1].y) - int64_t(it.b[1]);
            const int64_t hi = std::max(p[i].y, p[i + 1].y) - int64_t(it.b[1]);
            for (int64_t k = lo >> kBandShift; k <= (hi >> kBandShift); ++k) it.bands[size_t(k)].push_back({p[i], p[i + 1]});
        }
        it.banded = true;
    }
    int col(int64_t x) const { return std::clamp(int((x - mX0) >> kCellShift), 0, mCols - 1); }
    int row(int64_t y) const { return std::clamp(int((y - mY0) >> kCellShift), 0, mRows - 1); }
    size_t cell(int c, int r) const { return size_t(r) * size_t(mCols) + size_t(c); }
    bool inside_grid(frisket_point) const { return !mByBounds.empty(); }

    std::vector<Item> mItems;
    std::vector<std::vector<int>> mByBounds, mByFirst;
    int64_t mX0 = 0, mY0 = 0;
    int mCols = 0, mRows = 0;
};

} // namespace

void nest_outlines(frisket* g) {
    if (g == nullptr || emptyqueue(&g->subpaths)) return;
    TracedOutlineIndex index(g);
    std::vector<TracedOutlineIndex::Item>& items = index.items();
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        items[size_t(i)].prev = i - 1;
        items[size_t(i)].next = i + 1 < n ? i + 1 : -1;
    }
    // A record leaves the members (its neighbours close up).
    auto unlink = [&](int id) {
        TracedOutlineIndex::Item& it = items[size_t(id)];
        if (it.prev >= 0) items[size_t(it.prev)].next = it.next;
        if (it.next >= 0) items[size_t(it.next)].prev = it.prev;
        it.member = false;
    };
    // A member becomes a hole of `into`: inverted, and turned against it.
    auto move_into = [&](int id, int into) {
        TracedOutlineIndex::Item& holder = items[size_t(into)];
        move_to(&holder.f->subpaths, items[size_t(id)].f);
        items[size_t(id)].f->flags |= FRI_INVERTED;
        items[size_t(id)].parent = into;
        if (holder.oriented) {
            orient_frisket(items[size_t(id)].f, kFriCounterClockwise);
        } else {
            orient_frisket(holder.f, kFriClockwise);
            holder.oriented = true;
        }
    };
    int m = n - 1;
    while (m >= 0) {
        TracedOutlineIndex::Item& it = items[size_t(m)];
        orient_frisket(it.f, kFriClockwise);
        it.oriented = true;
        int container = -1;
        for (int c : index.holding(it.p0, m))
            if (index.contains(it.p0, c)) {
                container = c;
                break;
            }
        if (container >= 0) {
            const int next = it.prev;
            unlink(m);
            move_into(m, container);
            m = next;
            continue;
        }
        for (int c : index.first_points_in(m, m))
            if (index.contains(items[size_t(c)].p0, m)) {
                unlink(c);
                move_into(c, m);
            }
        m = items[size_t(m)].prev;
    }
}


bool drp_it(frisket* f) {
    if (f == nullptr) return false;
    if (f->group) {
        for_each_frisket(&f->subpaths, [](frisket* member) { drp_it(member); });
        return false;
    }
    if (!(f->flags & FRI_FROM_MASK)) return false;
    Utility::remqueue(f);
    freefrisket(f);
    return true;
}

void delete_all_representatives(Picture::picture* pic) {
    if (pic == nullptr) return;
    for_each_frisket(&pic->frisket_queue, [](frisket* f) {
        if (f->group) {
            for_each_frisket(&f->subpaths, [](frisket* member) { drp_it(member); });
            if (emptyqueue(&f->subpaths)) {
                Utility::remqueue(f);
                freefrisket(f);
            }
        } else if (f->flags & FRI_FROM_MASK) {
            Utility::remqueue(f);
            freefrisket(f);
        }
    });
}

frisket* MaskTracer::generate_frisket_from_mask(Picture::picture* pic, Rect r) {
    if (pic == nullptr) return nullptr;
    delete_all_representatives(pic);
    const int requested_height = std::max(1, r.bottom - r.top);
    const int top = std::max<int>(r.top, 0), left = std::max<int>(r.left, 0);
    const int bottom = std::min<int>(r.bottom, pic->height), right = std::min<int>(r.right, pic->width);
    if (right <= left || bottom <= top) return nullptr;
    const int w = right - left;

    std::vector<uint8_t> above, below;
    try {
        above.assign(size_t(w), 255);
        below.assign(size_t(w), 255);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    PixelMaskPlane plane(pic->pixel_db.get(), pic->width, pic->height);

    frisket* g = new (std::nothrow) frisket;
    if (g == nullptr) return nullptr;
    g->group = true;
    g->name = TKvoStringUTF8(numbered_name(302, mIndex++, "Selection %d").c_str());

    OpenChains chains;
    bool data_loss = false, store_failed = false;
    auto closed = [&](const TraceChain& chain) {
        Straightener line(chain);
        line.run();
        std::vector<frisket_point> kept;
        line.for_each([&](TracePoint p) {
            if (!kept.empty()) {
                const frisket_point l = kept.back();
                if (std::abs(p.x - l.x) < 4096 && std::abs(p.y - l.y) < 4096) return;
            }
            if (kept.size() >= 2) {
                const frisket_point p0 = kept[kept.size() - 2], p1 = kept.back();
                const int64_t t1 = int64_t(double(int64_t(p1.x) - p0.x) / 65536.0 * double(int64_t(p.y) - p1.y));
                const int64_t t2 = int64_t(double(int64_t(p.x) - p1.x) / 65536.0 * double(int64_t(p1.y) - p0.y));
                if (t1 == t2) {
                    kept.back() = frisket_point{p.x, p.y};
                    return;
                }
            }
            kept.push_back(frisket_point{p.x, p.y});
        });
        if (kept.size() < 2) return;
        if (kept.size() > size_t(INT16_MAX)) {
            // More points than an outline holds: dropped and reported.
            data_loss = true;
            return;
        }
        Handle h = new_frisket_handle((long long)(kept.size() * sizeof(frisket_point)), 0);
        frisket* f = h ? new (std::nothrow) frisket : nullptr;
        if (f == nullptr) {
            if (h) DisposeHandle(h);
            data_loss = true;
            return;
        }
        std::copy(kept.begin(), kept.end(), reinterpret_cast<frisket_point*>(*h));
        f->points = h;
        f->point_count = int16_t(kept.size() - 1);
        f->flags = FRI_RENDERED;
        frisket_bounds(f);
        const int64_t bw = int64_t(f->bounds[2]) - f->bounds[0], bh = int64_t(f->bounds[3]) - f->bounds[1];
        if (bw >= 131072 || bh >= 131072 || (bw >> 16) * bh >= 65536) {
            f->name = TKvoStringUTF8(numbered_name(297, mIndex++, "Path %d").c_str());
            append_frisket(&g->subpaths, f);
        } else {
            freefrisket(f);
        }
    };
    // One cell of pixel centres: corners upper left, upper right, lower left,
    // lower right, its origin the upper left centre (16.16).
    auto cell = [&](int32_t x, int32_t y, int ul, int ur, int ll, int lr) {
        const int config = (ul < 128 ? 8 : 0) | (ur < 128 ? 4 : 0) | (ll < 128 ? 2 : 0) | (lr < 128 ? 1 : 0);
        if (config == 0 || config == 15) return;
        auto topp = [&] { return TracePoint{x + ((128 - ul) * 65536) / (ur - ul), y}; };
        auto leftp = [&] { return TracePoint{x, y + ((128 - ul) * 65536) / (ll - ul)}; };
        auto rightp = [&] { return TracePoint{x + 65536, y + ((128 - ur) * 65536) / (lr - ur)}; };
        auto bottomp = [&] { return TracePoint{x + ((128 - ll) * 65536) / (lr - ll), y + 65536}; };
        auto across = [&] {
            const TracePoint l = leftp(), rr = rightp();
            if (rr.y < l.y) chains.insert_edge(rr, l, closed);
            else chains.insert_edge(l, rr, closed);
        };
        switch (config) {
        case 1: chains.insert_edge(rightp(), bottomp(), closed); break;
        case 2: chains.insert_edge(leftp(), bottomp(), closed); break;
        case 3: across(); break;
        case 4: chains.insert_edge(topp(), rightp(), closed); break;
        case 5: chains.insert_edge(topp(), bottomp(), closed); break;
        case 6:
            if (std::abs(ur - ll) > std::abs(ul - lr)) {
                chains.insert_edge(topp(), rightp(), closed);
                chains.insert_edge(leftp(), bottomp(), closed);
            } else {
                chains.insert_edge(topp(), leftp(), closed);
                chains.insert_edge(rightp(), bottomp(), closed);
            }
            break;
        case 7: chains.insert_edge(topp(), leftp(), closed); break;
        case 8: chains.insert_edge(topp(), leftp(), closed); break;
        case 9:
            if (std::abs(ul - lr) > std::abs(ur - ll)) {
                chains.insert_edge(topp(), leftp(), closed);
                chains.insert_edge(rightp(), bottomp(), closed);
            } else {
                chains.insert_edge(topp(), rightp(), closed);
                chains.insert_edge(leftp(), bottomp(), closed);
            }
            break;
        case 10: chains.insert_edge(topp(), bottomp(), closed); break;
        case 11: chains.insert_edge(topp(), rightp(), closed); break;
        case 12: across(); break;
        case 13: chains.insert_edge(leftp(), bottomp(), closed); break;
        case 14: chains.insert_edge(rightp(), bottomp(), closed); break;
        default: break;
        }
    };
    // The cells between two rows of values (255 outside the rectangle).
    auto cells = [&](const uint8_t* up, const uint8_t* down, int row) {
        const int32_t y = (int32_t(row) << 16) - kHalfPixel;
        for (int j = left; j <= right; ++j) {
            const int i = j - left;
            const int ul = (up && i > 0) ? up[i - 1] : 255, ur = (up && j < right) ? up[i] : 255;
            const int ll = (down && i > 0) ? down[i - 1] : 255, lr = (down && j < right) ? down[i] : 255;
            cell((int32_t(j) << 16) - kHalfPixel, y, ul, ur, ll, lr);
        }
    };

    {
        TKvoStringUTF8 title;
        if (!GetIndexString(title, 1, 295) || title.GetUTF8() == nullptr) title = TKvoStringUTF8("Tracing");
        wk_start(std::wstring(title));
    }
    try {
        if (!plane.read_row(top, left, w, below.data())) {
            store_failed = true;
        } else {
            cells(nullptr, below.data(), top);
            for (int i = top + 1; i < bottom; ++i) {
                std::swap(above, below);
                if (!plane.read_row(i, left, w, below.data())) {
                    store_failed = true;
                    break;
                }
                cells(above.data(), below.data(), i);
                (void)wk_fraction(int((int64_t(i - top) * 65536) / requested_height), false);
            }
            if (!store_failed) cells(below.data(), nullptr, bottom);
        }
    } catch (const std::bad_alloc&) {
        data_loss = true;
    }
    wk_done();
    chains.clear();

    frisket_bounds(g);
    if (store_failed) {
        // The mask could not be read whole: nothing is traced from it.
        stop_alert(11);
        freefrisket(g);
        return nullptr;
    }
    if (emptyqueue(&g->subpaths)) {
        freefrisket(g);
        if (data_loss) stop_alert(296);
        return nullptr;
    }
    if (data_loss) stop_alert(296);
    pic->marquee_rect = Rect{0, 0, pic->height, pic->width};
    if (mNesting) nest_outlines(g);
    frisket_bounds(g);
    return g;
}

} // namespace Zantiq::Orvella::Masks
