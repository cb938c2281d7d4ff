// Small routines shared by the whole program and its plug-ins: system version,
// rounding, colour records, byte swaps, bounds, the alert switch, the abort
// test, 16-bit fills and the classic calls kept as stand-ins.
#include "resources/common_routines.h"

#include "platform/services/app_services.h"
#include "platform/classic/memory.h"
#include "resources/event_clock.h"
#include "resources/resource_manager.h"
#include "utility/random.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Utility = Zantiq::Orvella::Utility;

int MacOsVersion = 1;
bool systemX = false;
bool aborted = false;

namespace {

bool g_noAlerts = false;
short g_sfSaveDisk = 0;
int g_curDirStore = 0;

// The system version in the classic form 0xMMmb (major, minor, bug fix). This
// system reports itself as a current one: 10.9.0.
constexpr int kSystemVersion = 0x1090;

// The classic system query; only the version selector is answered.
OSErr Gestalt(OSType selector, int* response) {
    if (selector != FourCC("sysv") || !response) return -5551; // gestaltUndefSelectorErr
    *response = kSystemVersion;
    return noErr;
}

void reverseBytes(void* p, size_t n) {
    auto* b = static_cast<unsigned char*>(p);
    for (size_t i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(b[i], b[j]);
}

// Writes count 16-bit cells: eight at a time from the first 16-byte-aligned
// cell when there are more than seven cells and the address is even.
void fillCells(void* dst, size_t count, short value) {
    auto* bytes = static_cast<unsigned char*>(dst);
    const auto storeOne = [&](size_t i) { std::memcpy(bytes + 2 * i, &value, 2); };
    if (count <= 7 || (reinterpret_cast<uintptr_t>(dst) & 1u)) {
        for (size_t i = 0; i < count; ++i)
            storeOne(i);
        return;
    }
    size_t i = 0;
    while (i < count && (reinterpret_cast<uintptr_t>(bytes + 2 * i) & 15u))
        storeOne(i++);
#if defined(__SSE2__)
    const __m128i eight = _mm_set1_epi16(value);
    for (; i + 8 <= count; i += 8)
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes + 2 * i), eight);
#else
    short eight[8];
    for (short& cell : eight)
        cell = value;
    for (; i + 8 <= count; i += 8)
        std::memcpy(bytes + 2 * i, eight, sizeof eight);
#endif
    for (; i < count; ++i)
        storeOne(i);
}

} // namespace

// ---- system and numbers ----

int GetMacOSVersion() {
    int version = 0;
    if (Gestalt(FourCC("sysv"), &version) != noErr) version = 0;
    MacOsVersion = version;
    systemX = version >= 0x1000;
    return version;
}

Fixed ConcFixRand() {
    unsigned sum = 0;
    for (int i = 0; i < 3; ++i) {
        Utility::rnd();
        sum += (unsigned(Utility::seed) >> 15) & 0xFFFFu;
    }
    const int mean = int(sum / 3);
    return 2 * std::abs(mean - 0x8000);
}

short iround(float x) {
    const double d = x;
    const double r = d < 0 ? std::trunc(d - 0.5) : std::trunc(d + 0.5);
    // Out-of-range values are cut to 16 bits through a wide integer.
    if (!(r > -9.2e18 && r < 9.2e18)) return 0;
    return short(static_cast<long long>(r));
}

int drnd(double x) {
    if (!(x > -2147483648.0 && x < 2147483648.0)) return x > 0 ? INT_MAX : INT_MIN;
    const int t = int(x);
    if (x - 0.5 > t) return t + 1;
    if (t > x + 0.5) return t - 1;
    return t;
}

void make_RGBColor(RGBColor* color, unsigned int rgb) {
    color->red = uint16_t(((rgb >> 16) & 0xFF) * 257);
    color->green = uint16_t(((rgb >> 8) & 0xFF) * 257);
    color->blue = uint16_t((rgb & 0xFF) * 257);
}

// ---- byte swaps ----

void short_swap(unsigned short* v) {
    reverseBytes(v, 2);
}
void short_swap(short* v) {
    reverseBytes(v, 2);
}
void int_swap(int* v) {
    reverseBytes(v, 4);
}
void long_swap(int* v) {
    reverseBytes(v, 4);
}
void swap_float(float* v) {
    reverseBytes(v, 4);
}
void double_swap(double* v) {
    reverseBytes(v, 8);
}

void Swap(int size, char* data) {
    if (size >= 2) reverseBytes(data, size_t(size));
}

// ---- bounds: [0] min first, [1] min second, [2] max first, [3] max second ----

bool bounds_within_bounds(const int* a, const int* b) {
    return a[0] >= b[0] && a[1] >= b[1] && a[2] <= b[2] && a[3] <= b[3];
}

bool bounds_outside_bounds(const int* a, const int* b) {
    return a[2] < b[0] || b[2] < a[0] || a[3] < b[1] || b[3] < a[1];
}

bool point_within_bounds(const int* p, const int* b) {
    return p[0] >= b[0] && p[0] <= b[2] && p[1] >= b[1] && p[1] <= b[3];
}

void null_bounds(int* b) {
    b[0] = b[1] = 0x7FFFFFFF;
    b[2] = b[3] = -0x7FFFFFFF;
}

void add_bounds_to_bounds(const int* a, int* b) {
    if (a[0] < b[0]) b[0] = a[0];
    if (a[1] < b[1]) b[1] = a[1];
    if (a[2] > b[2]) b[2] = a[2];
    if (a[3] > b[3]) b[3] = a[3];
}

void intersect_bounds(const int* a, int* b) {
    if (a[0] > b[0]) b[0] = a[0];
    if (a[1] > b[1]) b[1] = a[1];
    if (a[2] < b[2]) b[2] = a[2];
    if (a[3] < b[3]) b[3] = a[3];
}

void add_point_to_bounds(const int* p, int* b) {
    if (p[0] < b[0]) b[0] = p[0];
    if (p[0] > b[2]) b[2] = p[0];
    if (p[1] < b[1]) b[1] = p[1];
    if (p[1] > b[3]) b[3] = p[1];
}

// ---- alerts and abort ----

void SetNoAlerts(bool on) {
    g_noAlerts = on;
}

bool NoAlerts() {
    if (_AppServices()->FeatureEnabled("Chromeless-Mode")) return true;
    return g_noAlerts;
}

bool CheckEventQueueForUserCancel() { return EventClock::get().user_cancelled(); }

bool test_abort() {
    if (CheckEventQueueForUserCancel()) {
        aborted = true;
        return true;
    }
    return aborted;
}

// ---- memory and resources ----

void longfillshort(void* dst, int count, short value) {
    if (count < 1) return;
    fillCells(dst, size_t(count), value);
}

void fillshort(void* dst, unsigned short count, short value) {
    fillCells(dst, count, value);
}

void DestroyResourceAndHandle(Handle h) {
    RemoveResource(h);
}

Handle pack_buffer_to_pich_rsrc(const UInt32* pixels, short height, short width) {
    if (height < 0 || width < 0) return nullptr;
    const size_t cells = size_t(height) * size_t(width);
    Handle h = NewHandle(Size(cells * 4 + 8));
    if (!h) return nullptr;
    const Rect head{0, 0, height, width};
    std::memcpy(*h, &head, sizeof head);
    if (pixels && cells) std::memcpy(*h + 8, pixels, cells * 4);
    return h;
}

// ---- Standard File globals ----

short LMGetSFSaveDisk() {
    return g_sfSaveDisk;
}
void LMSetSFSaveDisk(short value) {
    g_sfSaveDisk = value;
}
int LMGetCurDirStore() {
    return g_curDirStore;
}
void LMSetCurDirStore(int value) {
    g_curDirStore = value;
}

// ---- classic dialog calls that no longer do anything ----

void PutDoubleIText(Handle, double) {}
void PutDoubleITextPrec(Handle, double, short) {}
void PutFloatIText(Handle, double, short) {}
void PutShortIText(Handle, short) {}
void PutLongIText(Handle, int) {}
void EmbeddedGetDialogItem(DialogRef, short, short*, Handle*, Rect*) {}
void HiliteDefault(DialogRef) {}
void draw_slider(slider*) {}
DialogRef GetCarbonDialog(short, const unsigned char*, WindowRef) {
    return nullptr;
}
bool GetModalEvent(unsigned short, EventRecord*, int) {
    return false;
}
bool limit_length(unsigned char*, short) {
    return true;
}
