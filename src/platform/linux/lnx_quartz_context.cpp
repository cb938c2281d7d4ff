// Bitmap contexts of the Core Graphics stand-in: graphics state, paths kept
// in device pixels, and painting (fills, strokes, clipping, images and
// gradients) composited source-over into the context's memory.
#include "platform/linux/lnx_quartz_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using kvo_quartz::DevicePoint;
using kvo_quartz::Polygon;
using kvo_quartz::Premul;

struct CGContext : KvoQuartzObject {
    struct GState {
        CGAffineTransform ctm = CGAffineTransformIdentity;
        float alpha = 1.0f;
        CGFloat fill[4] = {0, 0, 0, 1};
        CGFloat stroke[4] = {0, 0, 0, 1};
        CGFloat lineWidth = 1.0;
        std::shared_ptr<const std::vector<float>> clip; // width x height coverage, null for none
    };
    struct Subpath {
        Polygon points;
        bool closed = false;
    };

    unsigned char* data = nullptr;
    bool ownsData = false;
    size_t width = 0;
    size_t height = 0;
    size_t bytesPerRow = 0;
    CGBitmapInfo bitmapInfo = 0;
    kvo_quartz::PixelLayout layout{};
    CGColorSpaceRef space = nullptr;
    GState state;
    std::vector<GState> saved;
    std::vector<Subpath> path;
    bool hasCurrent = false;
    DevicePoint current{0, 0};

    // User space to device pixels: the transform, then y flipped.
    CGAffineTransform DeviceTransform() const {
        return CGAffineTransformConcat(state.ctm, CGAffineTransformMake(1, 0, 0, -1, 0, (CGFloat)height));
    }
    DevicePoint ToDevice(CGFloat x, CGFloat y) const {
        const CGPoint p = CGPointApplyAffineTransform(CGPoint{x, y}, DeviceTransform());
        return DevicePoint{p.x, p.y};
    }
    CGPoint ToUser(DevicePoint p) const {
        return CGPointApplyAffineTransform(CGPoint{p.x, p.y}, CGAffineTransformInvert(DeviceTransform()));
    }
    // How many device pixels one user unit spans, at most.
    double DeviceScale() const {
        const CGAffineTransform t = state.ctm;
        return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    }
    unsigned char* Pixel(int x, int y) { return data + (size_t)y * bytesPerRow + (size_t)x * 4; }
    float ClipAt(int x, int y) const { return state.clip ? (*state.clip)[(size_t)y * width + x] : 1.0f; }
};

namespace {

Polygon RectPolygon(CGContextRef ctx, CGRect r) {
    r = CGRectStandardize(r);
    const CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    return Polygon{ctx->ToDevice(x0, y0), ctx->ToDevice(x1, y0), ctx->ToDevice(x1, y1), ctx->ToDevice(x0, y1)};
}

std::vector<Polygon> PathPolygons(CGContextRef ctx) {
    std::vector<Polygon> polygons;
    for (const auto& sub : ctx->path)
        if (sub.points.size() >= 3) polygons.push_back(sub.points);
    return polygons;
}

// Paints a constant premultiplied colour through the polygons' coverage.
void PaintColor(CGContextRef ctx, const std::vector<Polygon>& polygons, const CGFloat rgba[4]) {
    const float a = (float)rgba[3] * ctx->state.alpha;
    const Premul color{(float)rgba[0] * a, (float)rgba[1] * a, (float)rgba[2] * a, a};
    kvo_quartz::Rasterize(polygons, (int)ctx->width, (int)ctx->height,
                          [&](int y, int x0, int count, const float* coverage) {
                              for (int i = 0; i < count; ++i) {
                                  const float k = coverage[i] * ctx->ClipAt(x0 + i, y);
                                  if (k <= 0.0f) continue;
                                  unsigned char* p = ctx->Pixel(x0 + i, y);
                                  const Premul s{color.r * k, color.g * k, color.b * k, color.a * k};
                                  kvo_quartz::WritePixel(p, ctx->layout,
                                                         kvo_quartz::Over(s, kvo_quartz::ReadPixel(p, ctx->layout)));
                              }
                          });
}

void StartSubpath(CGContextRef ctx, DevicePoint p) {
    ctx->path.push_back(CGContext::Subpath{Polygon{p}, false});
    ctx->hasCurrent = true;
    ctx->current = p;
}

// Adds a device point to the open subpath (a closed one is continued by a new
// subpath from its start).
void LineToDevice(CGContextRef ctx, DevicePoint p) {
    if (!ctx->hasCurrent) {
        StartSubpath(ctx, p);
        return;
    }
    if (ctx->path.empty() || ctx->path.back().closed) StartSubpath(ctx, ctx->current);
    ctx->path.back().points.push_back(p);
    ctx->current = p;
}

// Number of straight pieces for an arc of the sweep at a device radius, so
// that no piece strays more than a tenth of a pixel from the circle.
int ArcPieces(double sweep, double deviceRadius) {
    if (!(deviceRadius > 0.1)) return 1;
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.1 / deviceRadius));
    const double n = std::ceil(std::fabs(sweep) / std::max(step, 1e-3));
    return (int)std::clamp(n, 1.0, 4096.0);
}

// Arc in user space from the angle a0 through the sweep (radians, positive
// counter-clockwise with y up); joined to the path by a line.
void AddArcPoints(CGContextRef ctx, CGFloat cx, CGFloat cy, CGFloat radius, double a0, double sweep) {
    const int n = ArcPieces(sweep, radius * ctx->DeviceScale());
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        LineToDevice(ctx, ctx->ToDevice(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
}

// The stroke of the current path as one quadrilateral per segment, each
// lengthened by half the line width at both ends so that corners are filled.
std::vector<Polygon> StrokePolygons(CGContextRef ctx) {
    std::vector<Polygon> quads;
    const double half = 0.5 * ctx->state.lineWidth * ctx->DeviceScale();
    if (!(half > 0)) return quads;
    for (const auto& sub : ctx->path) {
        const Polygon& pts = sub.points;
        const size_t segments = sub.closed ? pts.size() : (pts.empty() ? 0 : pts.size() - 1);
        for (size_t i = 0; i < segments; ++i) {
            const DevicePoint p = pts[i], q = pts[(i + 1) % pts.size()];
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            if (len == 0) continue;
            const double dx = (q.x - p.x) / len * half, dy = (q.y - p.y) / len * half;
            quads.push_back(Polygon{{p.x - dx - dy, p.y - dy + dx},
                                    {q.x + dx - dy, q.y + dy + dx},
                                    {q.x + dx + dy, q.y + dy - dx},
                                    {p.x - dx + dy, p.y - dy - dx}});
        }
    }
    return quads;
}

void IntersectClip(CGContextRef ctx, const std::vector<Polygon>& polygons) {
    auto mask = std::make_shared<std::vector<float>>(ctx->width * ctx->height, 0.0f);
    kvo_quartz::Rasterize(polygons, (int)ctx->width, (int)ctx->height,
                          [&](int y, int x0, int count, const float* coverage) {
                              std::copy(coverage, coverage + count, mask->data() + (size_t)y * ctx->width + x0);
                          });
    if (ctx->state.clip) {
        const std::vector<float>& old = *ctx->state.clip;
        for (size_t i = 0; i < mask->size(); ++i) (*mask)[i] *= old[i];
    }
    ctx->state.clip = std::move(mask);
}

// Reads the image pixel at the column and row, limited to the image.
inline Premul ImagePixel(CGImageRef image, const kvo_quartz::PixelLayout& layout, long x, long y) {
    x = std::clamp(x, 0L, (long)image->width - 1);
    y = std::clamp(y, 0L, (long)image->height - 1);
    return kvo_quartz::ReadPixel(KvoImageGetBytes(image) + (size_t)y * image->bytesPerRow + (size_t)x * 4,
                                 layout);
}

Premul SampleImage(CGImageRef image, const kvo_quartz::PixelLayout& layout, double u, double v) {
    if (!image->shouldInterpolate) return ImagePixel(image, layout, (long)std::floor(u), (long)std::floor(v));
    u -= 0.5;
    v -= 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const float wu = (float)(u - fu), wv = (float)(v - fv);
    const long x = (long)fu, y = (long)fv;
    const Premul p00 = ImagePixel(image, layout, x, y), p10 = ImagePixel(image, layout, x + 1, y);
    const Premul p01 = ImagePixel(image, layout, x, y + 1), p11 = ImagePixel(image, layout, x + 1, y + 1);
    auto mix = [&](float a, float b, float c, float d) {
        return (a * (1 - wu) + b * wu) * (1 - wv) + (c * (1 - wu) + d * wu) * wv;
    };
    return Premul{mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
                  mix(p00.b, p10.b, p01.b, p11.b), mix(p00.a, p10.a, p01.a, p11.a)};
}

bool IsInteger(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

} // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
    kvo_quartz::PixelLayout layout;
    if (width == 0 || height == 0 || bitsPerComponent != 8 || !space || !kvo_quartz::LayoutFor(bitmapInfo, layout))
        return nullptr;
    // Drawing coordinates are kept in int; the clip mask is width x height floats.
    if (width > 0x7FFFFFF || height > 0x7FFFFFF) return nullptr;
    if (bytesPerRow == 0) bytesPerRow = width * 4;
    if (bytesPerRow < width * 4 || height > SIZE_MAX / bytesPerRow) return nullptr;
    CGContext* ctx = new CGContext();
    if (!data) {
        data = std::calloc(height, bytesPerRow);
        if (!data) {
            delete ctx;
            return nullptr;
        }
        ctx->ownsData = true;
    }
    ctx->data = static_cast<unsigned char*>(data);
    ctx->width = width;
    ctx->height = height;
    ctx->bytesPerRow = bytesPerRow;
    ctx->bitmapInfo = bitmapInfo;
    ctx->layout = layout;
    ctx->space = CGColorSpaceRetain(space);
    return ctx;
}

void* CGBitmapContextGetData(CGContextRef ctx) { return ctx ? ctx->data : nullptr; }
size_t CGBitmapContextGetWidth(CGContextRef ctx) { return ctx ? ctx->width : 0; }
size_t CGBitmapContextGetHeight(CGContextRef ctx) { return ctx ? ctx->height : 0; }
size_t CGBitmapContextGetBytesPerRow(CGContextRef ctx) { return ctx ? ctx->bytesPerRow : 0; }
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef ctx) { return ctx ? ctx->bitmapInfo : 0; }

CGImageRef CGBitmapContextCreateImage(CGContextRef ctx) {
    if (!ctx) return nullptr;
    CGDataProvider* provider = new CGDataProvider();
    try {
        provider->owned.assign(ctx->data, ctx->data + ctx->bytesPerRow * ctx->height);
    } catch (...) {
        delete provider;
        return nullptr;
    }
    provider->bytes = provider->owned.data();
    provider->size = provider->owned.size();
    CGImageRef image = CGImageCreate(ctx->width, ctx->height, 8, 32, ctx->bytesPerRow, ctx->space,
                                     ctx->bitmapInfo, provider, nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

CGContextRef CGContextRetain(CGContextRef ctx) {
    if (ctx) ++ctx->refCount;
    return ctx;
}

void CGContextRelease(CGContextRef ctx) {
    if (!ctx || --ctx->refCount > 0) return;
    if (ctx->ownsData) std::free(ctx->data);
    CGColorSpaceRelease(ctx->space);
    delete ctx;
}

void CGContextSaveGState(CGContextRef ctx) {
    if (ctx) ctx->saved.push_back(ctx->state);
}

void CGContextRestoreGState(CGContextRef ctx) {
    if (!ctx || ctx->saved.empty()) return;
    ctx->state = ctx->saved.back();
    ctx->saved.pop_back();
}

void CGContextTranslateCTM(CGContextRef ctx, CGFloat tx, CGFloat ty) {
    if (ctx) ctx->state.ctm = CGAffineTransformTranslate(ctx->state.ctm, tx, ty);
}
void CGContextScaleCTM(CGContextRef ctx, CGFloat sx, CGFloat sy) {
    if (ctx) ctx->state.ctm = CGAffineTransformScale(ctx->state.ctm, sx, sy);
}
void CGContextRotateCTM(CGContextRef ctx, CGFloat angle) {
    if (ctx) ctx->state.ctm = CGAffineTransformRotate(ctx->state.ctm, angle);
}
void CGContextConcatCTM(CGContextRef ctx, CGAffineTransform t) {
    if (ctx) ctx->state.ctm = CGAffineTransformConcat(t, ctx->state.ctm);
}
CGAffineTransform CGContextGetCTM(CGContextRef ctx) { return ctx ? ctx->state.ctm : CGAffineTransformIdentity; }

void CGContextSetAlpha(CGContextRef ctx, CGFloat alpha) {
    if (ctx) ctx->state.alpha = (float)std::clamp(alpha, 0.0, 1.0);
}

void CGContextSetRGBFillColor(CGContextRef ctx, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (!ctx) return;
    const CGFloat c[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i) ctx->state.fill[i] = std::clamp(c[i], 0.0, 1.0);
}

void CGContextSetRGBStrokeColor(CGContextRef ctx, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (!ctx) return;
    const CGFloat c[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i) ctx->state.stroke[i] = std::clamp(c[i], 0.0, 1.0);
}

void CGContextSetLineWidth(CGContextRef ctx, CGFloat width) {
    if (ctx) ctx->state.lineWidth = std::max(0.0, width);
}

void KvoContextGetFillColor(CGContextRef ctx, CGFloat rgba[4]) {
    if (ctx) std::copy(ctx->state.fill, ctx->state.fill + 4, rgba);
}
void KvoContextGetStrokeColor(CGContextRef ctx, CGFloat rgba[4]) {
    if (ctx) std::copy(ctx->state.stroke, ctx->state.stroke + 4, rgba);
}

void CGContextBeginPath(CGContextRef ctx) {
    if (!ctx) return;
    ctx->path.clear();
    ctx->hasCurrent = false;
}

void CGContextMoveToPoint(CGContextRef ctx, CGFloat x, CGFloat y) {
    if (ctx) StartSubpath(ctx, ctx->ToDevice(x, y));
}

void CGContextAddLineToPoint(CGContextRef ctx, CGFloat x, CGFloat y) {
    if (ctx) LineToDevice(ctx, ctx->ToDevice(x, y));
}

void CGContextAddCurveToPoint(CGContextRef ctx, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y) {
    if (!ctx) return;
    const DevicePoint p0 = ctx->hasCurrent ? ctx->current : ctx->ToDevice(cp1x, cp1y);
    const DevicePoint p1 = ctx->ToDevice(cp1x, cp1y), p2 = ctx->ToDevice(cp2x, cp2y), p3 = ctx->ToDevice(x, y);
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                          std::hypot(p3.x - p2.x, p3.y - p2.y);
    const int n = (int)std::clamp(std::ceil(length / 2.0), 4.0, 1024.0);
    if (!ctx->hasCurrent) StartSubpath(ctx, p0);
    for (int i = 1; i <= n; ++i) {
        const double t = (double)i / n, s = 1.0 - t;
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        LineToDevice(ctx, DevicePoint{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                      a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

void CGContextAddArcToPoint(CGContextRef ctx, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    if (!ctx) return;
    if (!ctx->hasCurrent) {
        StartSubpath(ctx, ctx->ToDevice(x1, y1));
        return;
    }
    const CGPoint p0 = ctx->ToUser(ctx->current);
    double ux = p0.x - x1, uy = p0.y - y1, vx = x2 - x1, vy = y2 - y1;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double cross = ux * vy - uy * vx;
    if (radius <= 0 || lu == 0 || lv == 0 || std::fabs(cross) < 1e-12 * lu * lv) {
        LineToDevice(ctx, ctx->ToDevice(x1, y1));
        return;
    }
    ux /= lu;
    uy /= lu;
    vx /= lv;
    vy /= lv;
    // Angle at the corner between the two lines, and the tangent points.
    const double angle = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
    const double tangent = radius / std::tan(angle / 2.0);
    const double t1x = x1 + ux * tangent, t1y = y1 + uy * tangent;
    const double t2x = x1 + vx * tangent, t2y = y1 + vy * tangent;
    double bx = ux + vx, by = uy + vy;
    const double lb = std::hypot(bx, by);
    bx /= lb;
    by /= lb;
    const double centre = radius / std::sin(angle / 2.0);
    const double cx = x1 + bx * centre, cy = y1 + by * centre;
    const double a0 = std::atan2(t1y - cy, t1x - cx), a1 = std::atan2(t2y - cy, t2x - cx);
    double sweep = a1 - a0;
    while (sweep > M_PI) sweep -= 2 * M_PI;
    while (sweep < -M_PI) sweep += 2 * M_PI;
    LineToDevice(ctx, ctx->ToDevice(t1x, t1y));
    AddArcPoints(ctx, cx, cy, radius, a0, sweep);
}

void CGContextAddArc(CGContextRef ctx, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
    if (!ctx || radius < 0) return;
    double sweep = endAngle - startAngle;
    if (clockwise) {
        while (sweep > 0) sweep -= 2 * M_PI;
        if (sweep < -2 * M_PI) sweep = -2 * M_PI;
    } else {
        while (sweep < 0) sweep += 2 * M_PI;
        if (sweep > 2 * M_PI) sweep = 2 * M_PI;
    }
    const DevicePoint start = ctx->ToDevice(x + radius * std::cos(startAngle), y + radius * std::sin(startAngle));
    if (!ctx->hasCurrent) StartSubpath(ctx, start);
    AddArcPoints(ctx, x, y, radius, startAngle, sweep);
}

void CGContextAddRect(CGContextRef ctx, CGRect rect) {
    if (!ctx) return;
    rect = CGRectStandardize(rect);
    const CGFloat x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    CGContextMoveToPoint(ctx, x0, y0);
    CGContextAddLineToPoint(ctx, x1, y0);
    CGContextAddLineToPoint(ctx, x1, y1);
    CGContextAddLineToPoint(ctx, x0, y1);
    CGContextClosePath(ctx);
}

void CGContextAddEllipseInRect(CGContextRef ctx, CGRect rect) {
    if (!ctx) return;
    rect = CGRectStandardize(rect);
    const double rx = rect.size.width / 2, ry = rect.size.height / 2;
    const double cx = rect.origin.x + rx, cy = rect.origin.y + ry;
    const int n = std::max(8, ArcPieces(2 * M_PI, std::max(rx, ry) * ctx->DeviceScale()));
    StartSubpath(ctx, ctx->ToDevice(cx + rx, cy));
    for (int i = 1; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        LineToDevice(ctx, ctx->ToDevice(cx + rx * std::cos(a), cy + ry * std::sin(a)));
    }
    CGContextClosePath(ctx);
}

void CGContextClosePath(CGContextRef ctx) {
    if (!ctx || ctx->path.empty() || ctx->path.back().closed) return;
    ctx->path.back().closed = true;
    ctx->current = ctx->path.back().points.front();
}

bool CGContextIsPathEmpty(CGContextRef ctx) { return !ctx || ctx->path.empty(); }

CGRect CGContextGetPathBoundingBox(CGContextRef ctx) {
    if (!ctx || ctx->path.empty()) return CGRectMake(0, 0, 0, 0);
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& sub : ctx->path)
        for (const DevicePoint& p : sub.points) {
            const CGPoint u = ctx->ToUser(p);
            x0 = std::min(x0, u.x);
            y0 = std::min(y0, u.y);
            x1 = std::max(x1, u.x);
            y1 = std::max(y1, u.y);
        }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGPoint CGContextGetPathCurrentPoint(CGContextRef ctx) {
    if (!ctx || !ctx->hasCurrent) return CGPoint{0, 0};
    return ctx->ToUser(ctx->current);
}

size_t KvoContextGetSubpathCount(CGContextRef ctx) { return ctx ? ctx->path.size() : 0; }

size_t KvoContextGetSubpathPoints(CGContextRef ctx, size_t subpath, CGPoint* points, size_t max) {
    if (!ctx || subpath >= ctx->path.size()) return 0;
    const Polygon& pts = ctx->path[subpath].points;
    for (size_t i = 0; i < pts.size() && i < max; ++i) points[i] = CGPoint{pts[i].x, pts[i].y};
    return pts.size();
}

void CGContextFillPath(CGContextRef ctx) {
    if (!ctx) return;
    PaintColor(ctx, PathPolygons(ctx), ctx->state.fill);
    CGContextBeginPath(ctx);
}

void CGContextStrokePath(CGContextRef ctx) {
    if (!ctx) return;
    PaintColor(ctx, StrokePolygons(ctx), ctx->state.stroke);
    CGContextBeginPath(ctx);
}

void CGContextClip(CGContextRef ctx) {
    if (!ctx) return;
    IntersectClip(ctx, PathPolygons(ctx));
    CGContextBeginPath(ctx);
}

void CGContextClipToRect(CGContextRef ctx, CGRect rect) {
    if (ctx) IntersectClip(ctx, {RectPolygon(ctx, rect)});
}

void CGContextFillRect(CGContextRef ctx, CGRect rect) {
    if (ctx) PaintColor(ctx, {RectPolygon(ctx, rect)}, ctx->state.fill);
}

void CGContextStrokeRect(CGContextRef ctx, CGRect rect) {
    if (!ctx) return;
    std::vector<CGContext::Subpath> kept;
    kept.swap(ctx->path);
    const bool hadCurrent = ctx->hasCurrent;
    const DevicePoint current = ctx->current;
    CGContextAddRect(ctx, rect);
    PaintColor(ctx, StrokePolygons(ctx), ctx->state.stroke);
    ctx->path.swap(kept);
    ctx->hasCurrent = hadCurrent;
    ctx->current = current;
}

void CGContextClearRect(CGContextRef ctx, CGRect rect) {
    if (!ctx) return;
    // Whole pixels without a clip: the rows are simply zeroed.
    const Polygon device = RectPolygon(ctx, rect);
    if (!ctx->state.clip && device[0].y == device[1].y && device[1].x == device[2].x && IsInteger(device[0].x) &&
        IsInteger(device[0].y) && IsInteger(device[2].x) && IsInteger(device[2].y)) {
        const long x0 = std::max(0L, (long)std::llround(std::min(device[0].x, device[2].x)));
        const long x1 = std::min((long)ctx->width, (long)std::llround(std::max(device[0].x, device[2].x)));
        const long y0 = std::max(0L, (long)std::llround(std::min(device[0].y, device[2].y)));
        const long y1 = std::min((long)ctx->height, (long)std::llround(std::max(device[0].y, device[2].y)));
        for (long y = y0; y < y1 && x0 < x1; ++y) std::memset(ctx->Pixel((int)x0, (int)y), 0, (size_t)(x1 - x0) * 4);
        return;
    }
    kvo_quartz::Rasterize({device}, (int)ctx->width, (int)ctx->height,
                          [&](int y, int x0, int count, const float* coverage) {
                              for (int i = 0; i < count; ++i) {
                                  const float k = coverage[i] * ctx->ClipAt(x0 + i, y);
                                  if (k <= 0.0f) continue;
                                  unsigned char* p = ctx->Pixel(x0 + i, y);
                                  if (k >= 1.0f) {
                                      std::memset(p, 0, 4);
                                      continue;
                                  }
                                  Premul d = kvo_quartz::ReadPixel(p, ctx->layout);
                                  const float keep = 1.0f - k;
                                  kvo_quartz::WritePixel(p, ctx->layout,
                                                         Premul{d.r * keep, d.g * keep, d.b * keep, d.a * keep});
                              }
                          });
}

void CGContextDrawImage(CGContextRef ctx, CGRect rect, CGImageRef image) {
    if (!ctx || !image) return;
    kvo_quartz::PixelLayout source;
    if (!kvo_quartz::LayoutFor(image->bitmapInfo, source)) return;
    rect = CGRectStandardize(rect);
    if (CGRectIsEmpty(rect)) return;
    const double iw = (double)image->width, ih = (double)image->height;
    // Image pixels (u right, v down) to user space, then to device pixels.
    const CGAffineTransform imageToUser = CGAffineTransformMake(rect.size.width / iw, 0, 0, -rect.size.height / ih,
                                                                rect.origin.x, rect.origin.y + rect.size.height);
    const CGAffineTransform toDevice = CGAffineTransformConcat(imageToUser, ctx->DeviceTransform());
    const float alpha = ctx->state.alpha;
    const kvo_quartz::PixelLayout dest = ctx->layout;

    // Whole pixels onto whole pixels: a straight copy with source-over.
    if (std::fabs(toDevice.a - 1) < 1e-9 && std::fabs(toDevice.d - 1) < 1e-9 && std::fabs(toDevice.b) < 1e-9 &&
        std::fabs(toDevice.c) < 1e-9 && IsInteger(toDevice.tx) && IsInteger(toDevice.ty)) {
        const long ox = (long)std::llround(toDevice.tx), oy = (long)std::llround(toDevice.ty);
        const long x0 = std::max(0L, ox), x1 = std::min((long)ctx->width, ox + (long)image->width);
        const long y0 = std::max(0L, oy), y1 = std::min((long)ctx->height, oy + (long)image->height);
        const unsigned char* bytes = KvoImageGetBytes(image);
        for (long y = y0; y < y1; ++y) {
            const unsigned char* s = bytes + (size_t)(y - oy) * image->bytesPerRow + (size_t)(x0 - ox) * 4;
            unsigned char* d = ctx->Pixel((int)x0, (int)y);
            for (long x = x0; x < x1; ++x, s += 4, d += 4) {
                // Opaque source pixels at full strength are stored as they are.
                if (alpha >= 1.0f && !ctx->state.clip && (source.alpha < 0 || s[source.alpha] == 255)) {
                    d[dest.red] = s[source.red];
                    d[dest.green] = s[source.green];
                    d[dest.blue] = s[source.blue];
                    d[dest.alpha < 0 ? dest.skip : dest.alpha] = 255;
                    continue;
                }
                const float k = alpha * ctx->ClipAt((int)x, (int)y);
                if (k <= 0.0f) continue;
                Premul p = kvo_quartz::ReadPixel(s, source);
                if (k < 1.0f) p = Premul{p.r * k, p.g * k, p.b * k, p.a * k};
                if (p.a >= 1.0f) kvo_quartz::WritePixel(d, dest, p);
                else kvo_quartz::WritePixel(d, dest, kvo_quartz::Over(p, kvo_quartz::ReadPixel(d, dest)));
            }
        }
        return;
    }

    const CGAffineTransform fromDevice = CGAffineTransformInvert(toDevice);
    Polygon quad;
    for (CGPoint corner : {CGPoint{0, 0}, CGPoint{iw, 0}, CGPoint{iw, ih}, CGPoint{0, ih}}) {
        const CGPoint p = CGPointApplyAffineTransform(corner, toDevice);
        quad.push_back(DevicePoint{p.x, p.y});
    }
    kvo_quartz::Rasterize({quad}, (int)ctx->width, (int)ctx->height,
                          [&](int y, int x0, int count, const float* coverage) {
                              for (int i = 0; i < count; ++i) {
                                  const int x = x0 + i;
                                  const float k = coverage[i] * alpha * ctx->ClipAt(x, y);
                                  if (k <= 0.0f) continue;
                                  const CGPoint uv = CGPointApplyAffineTransform(CGPoint{x + 0.5, y + 0.5}, fromDevice);
                                  Premul p = SampleImage(image, source, uv.x, uv.y);
                                  p = Premul{p.r * k, p.g * k, p.b * k, p.a * k};
                                  unsigned char* d = ctx->Pixel(x, y);
                                  kvo_quartz::WritePixel(d, dest, kvo_quartz::Over(p, kvo_quartz::ReadPixel(d, dest)));
                              }
                          });
}

void CGContextDrawLinearGradient(CGContextRef ctx, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options) {
    if (!ctx || !gradient || gradient->stops.empty()) return;
    const double ex = end.x - start.x, ey = end.y - start.y;
    const double length2 = ex * ex + ey * ey;
    if (!(length2 > 0)) return;
    const CGAffineTransform fromDevice = CGAffineTransformInvert(ctx->DeviceTransform());
    const auto& stops = gradient->stops;
    const float alpha = ctx->state.alpha;
    for (size_t y = 0; y < ctx->height; ++y) {
        for (size_t x = 0; x < ctx->width; ++x) {
            const float clip = ctx->ClipAt((int)x, (int)y);
            if (clip <= 0.0f) continue;
            const CGPoint u = CGPointApplyAffineTransform(CGPoint{x + 0.5, y + 0.5}, fromDevice);
            double t = ((u.x - start.x) * ex + (u.y - start.y) * ey) / length2;
            if (t < 0 && !(options & kCGGradientDrawsBeforeStartLocation)) continue;
            if (t > 1 && !(options & kCGGradientDrawsAfterEndLocation)) continue;
            t = std::clamp(t, 0.0, 1.0);
            CGFloat rgba[4] = {0, 0, 0, 0};
            if (t <= stops.front().location) {
                std::copy(stops.front().rgba, stops.front().rgba + 4, rgba);
            } else if (t >= stops.back().location) {
                std::copy(stops.back().rgba, stops.back().rgba + 4, rgba);
            } else {
                size_t i = 1;
                while (stops[i].location < t) ++i;
                const auto& a = stops[i - 1];
                const auto& b = stops[i];
                const double span = b.location - a.location;
                const double w = span > 0 ? (t - a.location) / span : 1.0;
                for (int c = 0; c < 4; ++c) rgba[c] = a.rgba[c] + (b.rgba[c] - a.rgba[c]) * w;
            }
            const float k = (float)rgba[3] * alpha * clip;
            const Premul s{(float)rgba[0] * k, (float)rgba[1] * k, (float)rgba[2] * k, k};
            unsigned char* d = ctx->Pixel((int)x, (int)y);
            kvo_quartz::WritePixel(d, ctx->layout, kvo_quartz::Over(s, kvo_quartz::ReadPixel(d, ctx->layout)));
        }
    }
}

void CGContextFlush(CGContextRef) {}
