// The transform frame's geometry: nodes, the even-odd hit test, the window
// copy and the rectangles redrawn as the frame changes.
#include "transform/transform_handles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "document/edit_area.h"
#include "transform/double_geometry.h"

namespace Zantiq::Orvella::Transform {
namespace {

constexpr double kSameNode = 0.001;
constexpr int kNodeReach = 8;

bool nodesNearlySame(const CHandles::CNode& a, const CHandles::CNode& b) {
    return std::fabs(a.x - b.x) < kSameNode && std::fabs(a.y - b.y) < kSameNode;
}

// Rect holds 16-bit fields, so far-off values stop at the ends of the range instead of wrapping.
int16_t handlesShort(long long v) { return int16_t(std::clamp<long long>(v, -32768, 32767)); }

} // namespace

CHandles::CNode CHandles::CNode::GetPointAlongLine(const CNode& other, double t) const {
    return {(1 - t) * x + t * other.x, (1 - t) * y + t * other.y, marked};
}

double CHandles::CNode::GetDistance(const CNode& other) const { return std::sqrt(GetDistanceSquared(other)); }

double CHandles::CNode::GetDistanceSquared(const CNode& other) const {
    const double dx = other.x - x, dy = other.y - y;
    return dx * dx + dy * dy;
}

double CHandles::CNode::GetAngle(const CNode& other) const {
    double a = std::atan2(other.y - y, other.x - x);
    // atan2 gives -π to π; a negative angle gets a full turn, so straight up, with y growing
    // downwards, is 3π/2.
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

bool CHandles::CNode::ContainsPoint(const Point& p) const {
    return std::fabs(p.h - x) <= kNodeReach && std::fabs(p.v - y) <= kNodeReach;
}

bool CHandles::CNode::ContainsPoint(const CNode& n) const {
    return std::fabs(n.x - x) <= kNodeReach && std::fabs(n.y - y) <= kNodeReach;
}

CHandles::CNode CHandles::CNode::GetPerpendicularIntersect(const CNode& b, const CNode& p) const {
    // Truncating the direction makes a line that strays less than a pixel along an axis count as
    // upright or level; when both parts vanish it has no direction and p comes back unchanged.
    const double dx = std::trunc(b.x - x), dy = std::trunc(b.y - y);
    if (dx == 0 && dy == 0) return p;
    if (dx == 0) return {x, p.y, p.marked};
    if (nodesNearlySame(p, *this) || nodesNearlySame(p, b)) return p;
    if (dy == 0) return {p.x, y, p.marked};
    // The line is y = l·x + k and the perpendicular through p has slope -1/l: for (0, 0) to (10,
    // 10) and p at (10, 0), l is 1, k is 0 and the foot is (5, 5).
    const double l = dy / dx, k = b.y - b.x * l;
    const double fx = (p.x / l + p.y - k) / (1 / l + l);
    const double fy = l * fx + k;
    return {std::trunc(fx), std::trunc(fy), p.marked};
}

CHandles::CNode CHandles::CNode::DocToWindow(const Document::EditArea& area) const {
    int in[2] = {TruncatedCoordinate(x * 65536 + 0.5), TruncatedCoordinate(y * 65536 + 0.5)};
    int out[2] = {0, 0};
    area.picture_fixed_to_window_fixed(in, out);
    return {out[0] / 65536.0, out[1] / 65536.0, marked};
}

// The backup is not filled here, so BackupNodes has to run before the first RestoreNodes, which
// would otherwise put a new frame's corners at the origin.
void CHandles::Init(const Rect& r) {
    corners[0] = {double(r.left), double(r.top), false};
    corners[1] = {double(r.right), double(r.top), false};
    corners[2] = {double(r.right), double(r.bottom), false};
    corners[3] = {double(r.left), double(r.bottom), false};
    startRect = previousRect = r;
    shown = true;
    ResetCenter();
}

void CHandles::ResetCenter() {
    centre = GetActualCenter();
    centre.marked = false;
}

CHandles::CNode CHandles::GetActualCenter() const {
    CNode c;
    for (const CNode& n : corners) {
        c.x += n.x;
        c.y += n.y;
    }
    c.x /= 4;
    c.y /= 4;
    return c;
}

CHandles::CNode CHandles::GetMidNode(int i) const {
    if (i < 0 || i > 3) return centre;
    return corners[i].GetPointAlongLine(corners[(i + 1) % 4], 0.5);
}

void CHandles::BackupNodes() { std::copy(std::begin(corners), std::end(corners), backup); }

void CHandles::RestoreNodes() {
    std::copy(std::begin(backup), std::end(backup), corners);
    if (!centre.marked) ResetCenter();
}

void CHandles::OnCancel() {
    const Rect r = startRect;
    corners[0] = {double(r.left), double(r.top), false};
    corners[1] = {double(r.right), double(r.top), false};
    corners[2] = {double(r.right), double(r.bottom), false};
    corners[3] = {double(r.left), double(r.bottom), false};
    // A placed centre is given up too, since ResetCenter clears its mark.
    ResetCenter();
}

void CHandles::MoveTo(const CNode& n) {
    const double dx = n.x - centre.x, dy = n.y - centre.y;
    for (CNode& c : corners) {
        c.x += dx;
        c.y += dy;
    }
    centre = n;
}

// Counts the edges met to the right of the point; an odd number means inside.
bool CHandles::ContainsPoint(const Point& p) const {
    bool inside = false;
    for (int e = 0; e < 4; ++e) {
        const CNode& a = corners[(e + 3) % 4];
        const CNode& b = corners[e];
        const double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
        // An edge covers the rows from just below its upper end to its lower end, so a corner
        // where one edge runs on into the next counts once. For a frame from (0, 0) to (10, 10), x
        // 0 is outside and x 10 inside. Testing y1 != y2 first keeps level edges out of the
        // division.
        if (p.v > std::min(y1, y2) && p.v <= std::max(y1, y2) && p.h <= std::max(x1, x2) && y1 != y2 &&
            (x1 == x2 || p.h <= (p.v - y1) * (x2 - x1) / (y2 - y1) + x1))
            inside = !inside;
    }
    return inside;
}

void CHandles::CalculateScale(const CNode& a, const CNode& b, const CNode& c, double& sx, double& sy,
                              double* ratio) {
    // With a at the origin, b at (3, 4) and c at (6, 4), sx is 2, sy is 1 and the ratio is √52 /
    // 5, about 1.44.
    sx = b.x == a.x ? 1.0 : (c.x - a.x) / (b.x - a.x);
    sy = b.y == a.y ? 1.0 : (c.y - a.y) / (b.y - a.y);
    if (ratio) {
        const double base = a.GetDistance(b);
        *ratio = (b.x == a.x && b.y == a.y) || base == 0 ? 1.0 : a.GetDistance(c) / base;
    }
}

CHandles::CWindowHandles CHandles::GetWindowHandles(const Document::EditArea& area) const {
    CWindowHandles w;
    for (int i = 0; i < 4; ++i) w.nodes[i] = corners[i].DocToWindow(area);
    w.nodes[4] = centre.DocToWindow(area);
    for (int i = 0; i < 4; ++i) w.nodes[5 + i] = GetMidNode(i).DocToWindow(area);
    return w;
}

int HandleGrowth(int zoomFixed) {
    // Half size, 0x8000, gives 4 / 0.5 = 8; a zoom of zero or less falls through to 4.
    if (zoomFixed > 0 && zoomFixed <= 0xFFFF) return int(std::ceil(4.0f / (float(zoomFixed) / 65536.0f)));
    return 4;
}

Rect CHandles::GetInvalidationRect(const Document::EditArea* area, const Rect* extra) const {
    const int e = HandleGrowth(area && area->GetCanvas() ? area->GetCanvas()->zoom : 0x10000);
    long long top = previousRect.top, left = previousRect.left, bottom = previousRect.bottom,
              right = previousRect.right;
    for (const CNode& c : corners) {
        const long long x = TruncatedCoordinate(c.x), y = TruncatedCoordinate(c.y);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    top -= e;
    left -= e;
    bottom += e;
    right += e;
    // A placed centre can lie outside the corners, so room for its handle is added apart.
    top = std::min<long long>(top, TruncatedCoordinate(centre.y - e));
    left = std::min<long long>(left, TruncatedCoordinate(centre.x - e));
    bottom = std::max<long long>(bottom, TruncatedCoordinate(centre.y + e));
    right = std::max<long long>(right, TruncatedCoordinate(centre.x + e));
    if (extra && extra->top < extra->bottom && extra->left < extra->right) {
        top = std::min<long long>(top, extra->top);
        left = std::min<long long>(left, extra->left);
        bottom = std::max<long long>(bottom, extra->bottom);
        right = std::max<long long>(right, extra->right);
    }
    return Rect{handlesShort(top), handlesShort(left), handlesShort(bottom), handlesShort(right)};
}

void CHandles::CapturePreviousRect(const Document::EditArea* area) {
    // This inside-out rectangle gives way to any corner in the 16-bit range, so the previous area
    // adds nothing and what is stored covers the present handles.
    previousRect = Rect{32767, 32767, -32768, -32768};
    previousRect = GetInvalidationRect(area, nullptr);
}

double CHandles::Angle(const CNode& a, const CNode& b, const CNode& c) {
    // The law of cosines divides by ab and bc, so coinciding points leave first; the clamp keeps
    // acos from NaN when rounding passes ±1.
    if (nodesNearlySame(a, b) || nodesNearlySame(b, c) || nodesNearlySame(a, c)) return 0;
    const double ab = a.GetDistance(b), bc = b.GetDistance(c), ac = a.GetDistance(c);
    const double cosine = std::clamp((ab * ab + bc * bc - ac * ac) / (2 * ab * bc), -1.0, 1.0);
    return std::acos(cosine);
}

bool CHandles::isConvoluted() const {
    // Angle never exceeds π, so an inward corner counts its smaller outer angle: with 240 degrees
    // inside it and 120 in the other three together, the sum is 240, short of 360. Coinciding
    // corners count 0 and shorten the sum too.
    double sum = 0;
    for (int i = 0; i < 4; ++i) sum += Angle(corners[(i + 3) % 4], corners[i], corners[(i + 1) % 4]);
    return sum < 6.283185307179586;
}

} // namespace Zantiq::Orvella::Transform
