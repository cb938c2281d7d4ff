// The application's small utility routines: unit conversions, the typed-number parser,
// document file references, the window-size resource, the system check, angle
// conversions, brush selection by keys and the surviving classic dialog stubs.
#include "resources/app_utilities.h"

#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/resource_manager.h"
#include "resources/string_encodings.h"
#include "utility/fileutils.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Resources {

// The registered services, or null while their defaults answer.
ICanvasFiles* canvasFilesService() {
    return CanvasFilesSlot::isRegistered() ? &CanvasFilesSlot::get() : nullptr;
}
IBrushSelection* brushSelectionService() {
    return BrushSelectionSlot::isRegistered() ? &BrushSelectionSlot::get() : nullptr;
}

} // namespace Zantiq::Orvella::Resources

namespace {

namespace Resources = Zantiq::Orvella::Resources;

constexpr double kCentimetresPerInch = 2.54;
constexpr double kPointsPerInch = 72.27;
constexpr double kPicasPerInch = 6.0225;
constexpr double kPi = 3.141592653589793;

// The number of pixels in one unit, for the units measured by the resolution.
bool pixelsPerUnit(short unit, double resolution, double& perUnit) {
    switch (unit) {
    case 2: perUnit = resolution; return true;
    case 3: perUnit = resolution / kCentimetresPerInch; return true;
    case 4: perUnit = resolution / kPointsPerInch; return true;
    case 5: perUnit = resolution / kPicasPerInch; return true;
    default: return false;
    }
}

// Reads a number as "%lf" does, with '.' as the decimal point whatever the locale.
double readNumber(const char* text) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    const double v = cLocale != nullptr ? strtod_l(text, &end, cLocale) : std::strtod(text, &end);
    return end == text ? 0.0 : v;
}

OSErr refFromPath(const TKvoStringUTF8& path, FSRef* ref) {
    return static_cast<OSErr>(Utility::FSPathMakeRef(path, ref, nullptr));
}


} // namespace

double pixels2units(double value, short unit, double resolution, double reference) {
    if (unit == 6)
        return value / (2 * resolution);
    if (unit == 7)
        return value * 100 / reference;
    double perUnit;
    return pixelsPerUnit(unit, resolution, perUnit) ? value / perUnit : value;
}

double units2pixels(double value, short unit, double resolution, double reference) {
    if (unit == 6)
        return value * 2 * resolution;
    if (unit == 7)
        return reference * value / 100;
    double perUnit;
    return pixelsPerUnit(unit, resolution, perUnit) ? value * perUnit : value;
}

bool GetDoubleFromString(unsigned char* text, double* out, double min, double max, bool alert) {
    const bool rangeCounts = max >= min;
    // The length-prefixed text becomes a NUL-terminated string in the same buffer.
    const size_t length = text[0];
    std::memmove(text, text + 1, length);
    text[length] = 0;
    char* p = reinterpret_cast<char*>(text);
    while (*p == ' ')
        ++p;

    double value = 0.0;
    if (*p != '\0') {
        const char decimal = get_decimal_point();
        for (char* c = p; *c != '\0'; ++c) {
            if (*c >= '0' && *c <= '9')
                continue;
            if (*c == decimal) {
                *c = '.';
                continue;
            }
            if (std::strchr("%+-.Ee", *c) != nullptr)
                continue;
            if (rangeCounts && alert)
                stop_alert(1, 87, TKvoStringUTF8(), 0);
            return false;
        }
        value = readNumber(p);
    }
    if (rangeCounts && (value < min || value > max)) {
        if (alert)
            stop_alert(1, 13, TKvoStringUTF8(), 0);
        return false;
    }
    *out = value;
    return true;
}

OSErr getCanvasFSRef(const Picture::canvas* document, FSRef* ref) {
    if (document == nullptr || ref == nullptr)
        return paramErr;
    Resources::ICanvasFiles* files = Resources::canvasFilesService();
    if (files == nullptr)
        return fnfErr;
    return refFromPath(files->fullPath(*document), ref);
}

OSErr getCanvasParentFSRef(const Picture::canvas* document, FSRef* ref) {
    if (document == nullptr || ref == nullptr)
        return paramErr;
    Resources::ICanvasFiles* files = Resources::canvasFilesService();
    if (files == nullptr)
        return fnfErr;
    return refFromPath(files->folderPath(*document), ref);
}

OSErr setParentFromFSRef(TKvoStringUTF8& path, const FSRef* ref) {
    return static_cast<OSErr>(Utility::FSRefMakePath(ref, path));
}

void delete_canvas_file(Picture::canvas& document) {
    FSRef ref;
    if (getCanvasFSRef(&document, &ref) != noErr)
        return;
    TKvoStringUTF8 path;
    if (Utility::FSRefMakePath(&ref, path) == noErr) std::remove(path.GetUTF8());
}

void get_window_size(short id, short index, short* width, short* height) {
    *width = 100;
    *height = 100;
    Handle h = GetResource(FourCC("nrct"), id);
    if (h == nullptr)
        return;
    // A count, then rectangles of four 16-bit edges; a rectangle that the count or the
    // resource's size does not cover is not read.
    const Size size = GetHandleSize(h);
    if (size >= 2 && *h != nullptr && index >= 0) {
        int16_t count;
        std::memcpy(&count, *h, 2);
        const Size offset = 2 + 8 * Size(index);
        if (index < count && offset + 8 <= size) {
            Rect r;
            std::memcpy(&r, *h + offset, sizeof r);
            *width = static_cast<short>(r.right - r.left);
            *height = static_cast<short>(r.bottom - r.top);
        }
    }
    ReleaseResource(h);
}

bool checkOS(const char* name) {
    if (name == nullptr)
        return false;
    if (std::strcmp(name, "mac") == 0)
        return true;
    if (MacOsVersion < 0x1050)
        return false;
    return std::strcmp(name, "mac-leopard") == 0;
}

UInt32 UtlGetDblTime() { return EventClock::get().double_click_ticks(); }

namespace Zantiq::Orvella::Resources {

float deg2rad_double_pi(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0); }

float rad2deg_double_pi(float radians) {
    const float scaled = radians * 180.0f;
    return static_cast<float>(static_cast<double>(scaled) / kPi);
}

} // namespace Zantiq::Orvella::Resources

bool CBrushStateHelper::setBrush(const std::string& category, const std::string& variant, float size) {
    Resources::IBrushSelection* brushes = Resources::brushSelectionService();
    if (brushes == nullptr)
        return false;
    mDefinition = brushes->currentDefinition();
    mCategoryKey = brushes->categoryKey();
    mVariantKey = brushes->variantKey();
    mLibraryName = brushes->libraryName();
    const bool selected = gotoBrush(category, variant);
    if (size > 0)
        brushes->setCurrentSize(size);
    brushes->updateBrushGlobals();
    brushes->buildCurrentVariant(false, false);
    return selected;
}

bool CBrushStateHelper::gotoBrush(const std::string& category, const std::string& variant) {
    Resources::IBrushSelection* brushes = Resources::brushSelectionService();
    if (brushes == nullptr)
        return false;
    return brushes->gotoBrushByKey(TKvoStringUTF8(category),
                                   variant.empty() ? TKvoStringUTF8() : TKvoStringUTF8(variant));
}

short preview_component = 0;

void preview_mask_component(short component) { preview_component = component; }

void dummy_up_pixmap(PixMap** map, short rows, short columns, unsigned int* pixels) {
    PixMap& pm = **map;
    pm.baseAddr = reinterpret_cast<Ptr>(pixels);
    pm.rowBytes = static_cast<SInt16>(static_cast<uint16_t>(columns * 4) | 0x8000);
    pm.bounds.top = 0;
    pm.bounds.left = 0;
    pm.bounds.bottom = rows;
    pm.bounds.right = columns;
}

Handle pascal_gtr_name_array = nullptr;

bool pascal_gtr(short* a, short* b) {
    if (pascal_gtr_name_array == nullptr || *pascal_gtr_name_array == nullptr)
        return false;
    const Size size = GetHandleSize(pascal_gtr_name_array);
    const auto* block = reinterpret_cast<const signed char*>(*pascal_gtr_name_array);
    auto fits = [&](short offset) {
        return offset >= 0 && offset < size && offset + 1 + Size(uint8_t(block[offset])) <= size;
    };
    if (!fits(*a) || !fits(*b))
        return false;
    const signed char* sa = block + *a;
    const signed char* sb = block + *b;
    const int la = uint8_t(sa[0]), lb = uint8_t(sb[0]);
    for (int i = 1; i <= la && i <= lb; ++i)
        if (sa[i] != sb[i])
            return sa[i] > sb[i];
    return la > lb;
}

void init_utility() {}
void term_utility() {}
void SetDialogPosition(DialogRef, short) {}
void GetDialogPosition(DialogRef, short) {}
void frame_the_titled_box(DialogRef, short) {}
void PutDoubleUText(Handle, double) {}
DialogRef GetCenterDialog(short) { return nullptr; }
DialogRef GetCenterDialogNoShow(short) { return nullptr; }
bool myDialogSelect(const EventRecord*, DialogRef*, short*) { return false; }
bool GetShortIText(Handle, short*) { return true; }
bool GetIntIText(Handle, int*) { return true; }
bool GetLongIText(Handle, long*) { return true; }
bool GetDoubleIText(Handle, double*) { return false; }
bool GetFloatIText(Handle, float*) { return false; }
double QGetDoubleIText(Handle) { return 0.0; }
bool preview_init() { return true; }

namespace Zantiq::Orvella::Resources {
void CEventHandlingHelper::waitForXNullEvents(int) {}
void CEventHandlingHelper::waitForEmptyMessageQueue() {}
} // namespace Zantiq::Orvella::Resources
