// Geometry, colour spaces, data providers, images and gradients of the Core
// Graphics stand-in.
#include "platform/linux/lnx_fd_io.h"
#include "platform/linux/lnx_quartz_internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- geometry

CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{CGPoint{x, y}, CGSize{width, height}};
}

CGRect CGRectStandardize(CGRect r) {
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
CGFloat CGRectGetMaxX(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.x + r.size.width;
}
CGFloat CGRectGetMaxY(CGRect r) {
    r = CGRectStandardize(r);
    return r.origin.y + r.size.height;
}
CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
bool CGRectIsEmpty(CGRect r) { return r.size.width == 0 || r.size.height == 0; }

CGRect CGRectIntegral(CGRect r) {
    r = CGRectStandardize(r);
    const CGFloat x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    const CGFloat x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    const CGFloat x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    const CGFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const CGFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x1 <= x0 || y1 <= y0) return CGRectMake(0, 0, 0, 0);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    return CGAffineTransform{a, b, c, d, tx, ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    const CGFloat c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    const CGFloat det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det)) return t;
    const CGFloat a = t.d / det, b = -t.b / det, c = -t.c / det, d = t.a / det;
    return {a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d)};
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return CGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// ---- colour spaces

const char* const kCGColorSpaceGenericRGB = "kCGColorSpaceGenericRGB";

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new CGColorSpace(); }

CGColorSpaceRef CGColorSpaceCreateWithName(const char* name) {
    if (!name || std::strcmp(name, kCGColorSpaceGenericRGB) != 0) return nullptr;
    CGColorSpace* space = new CGColorSpace();
    space->generic = true;
    return space;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
    if (space) ++space->refCount;
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
    if (space && --space->refCount == 0) delete space;
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) { return space ? 3 : 0; }

// ---- data providers

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release) {
    CGDataProvider* provider = new CGDataProvider();
    provider->info = info;
    provider->bytes = static_cast<const unsigned char*>(data);
    provider->size = data ? size : 0;
    provider->release = release;
    return provider;
}

namespace {

void FreeFileBytes(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

// Thread processor time: the kernel's compaction runs on the thread that faults, while a wait
// for the processor on a busy machine is no cost of the pages.
std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    (void)::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

void kvo_quartz::MakeBlockPresent([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    // A huge page's worth of small pages took about 0.5 ms to make present here (0.6 ms faulted
    // in one by one); a huge page from free memory 0.05 to 0.25 ms, one that first compacted
    // memory about 4 ms, as did each one after it until free huge pages came back.
    constexpr std::chrono::microseconds kSlowFill{1000};
    if (!block || bytes < kHugePage) return;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const uintptr_t page = pageSize > 0 ? uintptr_t(pageSize) : 4096;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(block) + bytes;
    const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1), to = end & ~(kHugePage - 1);
    // Without the call (a system before Linux 5.14) the pages fault in as they are written,
    // huge ones where the block asks.
    const auto populate = []([[maybe_unused]] uintptr_t at, [[maybe_unused]] uintptr_t until) {
#if defined(MADV_POPULATE_WRITE)
        if (until > at) (void)::madvise(reinterpret_cast<void*>(at), until - at, MADV_POPULATE_WRITE);
#endif
    };
    if (to <= from) {
        populate(start, end);
        return;
    }
    populate(start, from);
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    // Huge pages while they come from free memory; after the first fill that had memory
    // compacted, the rest comes as small pages.
    for (uintptr_t at = from; at < to; at += kHugePage) {
        const std::chrono::nanoseconds began = ThreadTime();
        populate(at, at + kHugePage);
        if (ThreadTime() - began > kSlowFill && at + kHugePage < to) {
            (void)::madvise(reinterpret_cast<void*>(at + kHugePage), to - at - kHugePage, MADV_NOHUGEPAGE);
            populate(at + kHugePage, to);
            break;
        }
    }
    populate(to, end);
#endif
}

CGDataProviderRef CGDataProviderCreateWithFilename(const char* path) {
    if (!path || !*path) return nullptr;
    // Only a regular file: a FIFO would keep the reader waiting.
    const int fd = Zantiq::Orvella::Platform::Linux::OpenRegularFile(path);
    if (fd < 0) return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || info.st_size < 0) {
        ::close(fd);
        return nullptr;
    }
    // Read straight into memory of its own, never filled first: the read writes every byte.
    const size_t size = size_t(info.st_size);
    unsigned char* bytes = size > 0 ? static_cast<unsigned char*>(std::malloc(size)) : nullptr;
    bool ok = size == 0 || bytes != nullptr;
    if (ok && size > 0) {
        kvo_quartz::MakeBlockPresent(bytes, size);
        size_t done = 0;
        const int error = Zantiq::Orvella::Platform::Linux::ReadFully(fd, bytes, size, &done);
        ok = error == 0 && done == size;
    }
    ::close(fd);
    if (!ok) {
        std::free(bytes);
        return nullptr;
    }
    return CGDataProviderCreateWithData(nullptr, bytes, size, bytes ? FreeFileBytes : nullptr);
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
    if (provider) ++provider->refCount;
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
    if (!provider || --provider->refCount > 0) return;
    if (provider->release) provider->release(provider->info, provider->bytes, provider->size);
    delete provider;
}

const unsigned char* KvoDataProviderGetBytes(CGDataProviderRef provider) {
    return provider ? provider->bytes : nullptr;
}

size_t KvoDataProviderGetSize(CGDataProviderRef provider) { return provider ? provider->size : 0; }

// ---- images

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate,
                         CGColorRenderingIntent) {
    kvo_quartz::PixelLayout layout;
    if (width == 0 || height == 0 || bitsPerComponent != 8 || bitsPerPixel != 32 || !space || !provider ||
        !kvo_quartz::LayoutFor(bitmapInfo, layout))
        return nullptr;
    if (width > SIZE_MAX / 4 || bytesPerRow < width * 4) return nullptr;
    if (height - 1 > (SIZE_MAX - width * 4) / bytesPerRow) return nullptr;
    if (!provider->bytes || provider->size < (height - 1) * bytesPerRow + width * 4) return nullptr;
    CGImage* image = new CGImage();
    image->width = width;
    image->height = height;
    image->bytesPerRow = bytesPerRow;
    image->bitmapInfo = bitmapInfo;
    image->shouldInterpolate = shouldInterpolate;
    image->space = CGColorSpaceRetain(space);
    image->provider = CGDataProviderRetain(provider);
    return image;
}

CGImageRef CGImageCreateCopyWithColorSpace(CGImageRef image, CGColorSpaceRef space) {
    if (!image || !space) return nullptr;
    CGImage* copy = new CGImage(*image);
    copy->refCount = 1;
    copy->space = CGColorSpaceRetain(space);
    CGDataProviderRetain(copy->provider);
    return copy;
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
    if (!image) return nullptr;
    CGRect part = CGRectIntersection(CGRectIntegral(rect),
                                     CGRectMake(0, 0, (CGFloat)image->width, (CGFloat)image->height));
    if (CGRectIsEmpty(part)) return nullptr;
    CGImage* copy = new CGImage(*image);
    copy->refCount = 1;
    copy->width = (size_t)part.size.width;
    copy->height = (size_t)part.size.height;
    copy->offset += (size_t)part.origin.y * image->bytesPerRow + (size_t)part.origin.x * 4;
    CGColorSpaceRetain(copy->space);
    CGDataProviderRetain(copy->provider);
    return copy;
}

CGImageRef CGImageRetain(CGImageRef image) {
    if (image) ++image->refCount;
    return image;
}

void CGImageRelease(CGImageRef image) {
    if (!image || --image->refCount > 0) return;
    CGColorSpaceRelease(image->space);
    CGDataProviderRelease(image->provider);
    delete image;
}

size_t CGImageGetWidth(CGImageRef image) { return image ? image->width : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image ? image->height : 0; }
size_t CGImageGetBitsPerComponent(CGImageRef image) { return image ? 8 : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image ? 32 : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) { return image ? image->bytesPerRow : 0; }
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) { return image ? image->bitmapInfo : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
    return image ? (CGImageAlphaInfo)(image->bitmapInfo & kCGBitmapAlphaInfoMask) : kCGImageAlphaNone;
}
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) { return image ? image->space : nullptr; }
bool CGImageGetShouldInterpolate(CGImageRef image) { return image && image->shouldInterpolate; }
const unsigned char* KvoImageGetBytes(CGImageRef image) {
    return image ? image->provider->bytes + image->offset : nullptr;
}

// ---- gradients

CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count) {
    if (!space || !components || count == 0) return nullptr;
    CGGradient* gradient = new CGGradient();
    for (size_t i = 0; i < count; ++i) {
        CGGradient::Stop stop;
        stop.location = locations ? locations[i] : (count == 1 ? 0.0 : (CGFloat)i / (CGFloat)(count - 1));
        for (int c = 0; c < 4; ++c) stop.rgba[c] = std::clamp(components[i * 4 + c], 0.0, 1.0);
        gradient->stops.push_back(stop);
    }
    std::stable_sort(gradient->stops.begin(), gradient->stops.end(),
                     [](const CGGradient::Stop& a, const CGGradient::Stop& b) { return a.location < b.location; });
    return gradient;
}

CGGradientRef CGGradientRetain(CGGradientRef gradient) {
    if (gradient) ++gradient->refCount;
    return gradient;
}

void CGGradientRelease(CGGradientRef gradient) {
    if (gradient && --gradient->refCount == 0) delete gradient;
}

size_t KvoGradientGetStopCount(CGGradientRef gradient) { return gradient ? gradient->stops.size() : 0; }

bool KvoGradientGetStop(CGGradientRef gradient, size_t index, CGFloat* location, CGFloat rgba[4]) {
    if (!gradient || index >= gradient->stops.size()) return false;
    const CGGradient::Stop& stop = gradient->stops[index];
    if (location) *location = stop.location;
    if (rgba) std::copy(stop.rgba, stop.rgba + 4, rgba);
    return true;
}
