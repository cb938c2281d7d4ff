// The application's small utility routines: length-unit conversions, a checked parser
// for typed-in numbers, file references of a document's file, the system-name check,
// the double-click time, angle conversions, brush selection by keys, a pixel-map
// description of a pixel block, and classic dialog routines that survive as stubs.
#pragma once

#include "platform/classic/events.h"
#include "platform/classic/file_manager.h"
#include "platform/classic/mac_types.h"
#include "platform/classic/pixmap.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::Picture {
class canvas;
} // namespace Zantiq::Orvella::Picture
class CBrushStateHelper;

namespace Zantiq::Orvella::Resources {

// The document's files as the picture layer knows them; the picture layer
// registers them. Until it does, a document has no file.
// Waiting for: a caller: only a native document writer that removes its partly written file (delete_canvas_file) would ask, and the native save pipeline writes into a temporary file beside the document that it removes itself.
class ICanvasFiles {
public:
    virtual ~ICanvasFiles() = default;
    // The full path of the file behind the document.
    virtual TKvoStringUTF8 fullPath(const Picture::canvas&) { return TKvoStringUTF8(); }
    // The path of the folder holding that file.
    virtual TKvoStringUTF8 folderPath(const Picture::canvas&) { return TKvoStringUTF8(); }
};
using CanvasFilesSlot = Registered<ICanvasFiles>;

// The current brush as the brush library keeps it; the brush library
// registers it. Until it does, no brush can be selected.
// Waiting for: a caller: the brush-state helper (CBrushStateHelper) is its only user and nothing uses the helper yet (auto-painting keeps its brush through its own host; no key or command swaps brushes by key).
class IBrushSelection {
public:
    virtual ~IBrushSelection() = default;
    // A copy of the current brush definition's bytes.
    virtual std::vector<unsigned char> currentDefinition() { return {}; }
    virtual std::wstring categoryKey() { return {}; }
    virtual std::wstring variantKey() { return {}; }
    virtual std::wstring libraryName() { return {}; }
    // Selects by keys (an empty variant keeps the category's choice); false when none.
    virtual bool gotoBrushByKey(const TKvoStringUTF8&, const TKvoStringUTF8&) { return false; }
    // Stores the size (maximum radius) of the current brush definition.
    virtual void setCurrentSize(float) {}
    virtual void updateBrushGlobals() {}
    virtual void buildCurrentVariant(bool, bool) {}
};
using BrushSelectionSlot = Registered<IBrushSelection>;

} // namespace Zantiq::Orvella::Resources

// ---- numbers and units ----

// Length units: 1 pixels, 2 inches, 3 centimetres, 4 points, 5 picas, 6 two inches,
// 7 percent of the reference; other codes count as pixels.
double pixels2units(double value, short unit, double resolution, double reference);
double units2pixels(double value, short unit, double resolution, double reference);

// Parses a typed value (length-prefixed, turned into a NUL-terminated string in the same
// buffer) and checks it against min..max when max >= min; alerts 87 and 13 of list 1
// report bad text and out-of-range values when `alert` is set. *out changes only on
// success.
bool GetDoubleFromString(unsigned char* text, double* out, double min, double max, bool alert);

// ---- files, system and brushes ----

OSErr getCanvasFSRef(const Zantiq::Orvella::Picture::canvas* document, FSRef* ref);
OSErr getCanvasParentFSRef(const Zantiq::Orvella::Picture::canvas* document, FSRef* ref);
OSErr setParentFromFSRef(TKvoStringUTF8& path, const FSRef* ref);
void delete_canvas_file(Zantiq::Orvella::Picture::canvas& document);

// The size of rectangle `index` of "nrct" resource `id`; 100 by 100 when the resource
// or the rectangle is missing.
void get_window_size(short id, short index, short* width, short* height);

// "mac" always; "mac-leopard" on system 10.5 or later.
bool checkOS(const char* name);

// The double-click time in ticks, as the event clock answers it (half a
// second by default).
UInt32 UtlGetDblTime();

namespace Zantiq::Orvella::Resources {
// Angle conversions with pi at double precision, each answer rounded to float
// once. Not Platform::Math's deg2rad and rad2deg, which take pi at single
// precision and differ from these in the last bit for many angles.
float deg2rad_double_pi(float degrees);
float rad2deg_double_pi(float radians);
} // namespace Zantiq::Orvella::Resources

// Records the current brush and selects others by category and variant key.
class CBrushStateHelper {
public:
    virtual ~CBrushStateHelper() = default;

    // Records the current brush, selects the given one and, when size > 0, sets its
    // size; the result of the selection.
    bool setBrush(const std::string& category, const std::string& variant, float size);
    // Selects the brush; the result of the selection.
    bool gotoBrush(const std::string& category, const std::string& variant);

    std::vector<unsigned char> mDefinition;
    std::wstring mLibraryName;
    std::wstring mCategoryKey;
    std::wstring mVariantKey;
};

// The colour component the effect preview shows.
extern short preview_component;
void preview_mask_component(short component);

// Describes a block of rows x columns 32-bit pixels as a pixel map.
void dummy_up_pixmap(PixMap** map, short rows, short columns, unsigned int* pixels);

// A block of length-prefixed strings compared by pascal_gtr.
extern Handle pascal_gtr_name_array;
// True when the string at offset *a sorts after the one at *b (signed bytes; a proper
// prefix sorts first). Offsets outside the block compare as false.
bool pascal_gtr(short* a, short* b);

// ---- classic dialog routines that no longer do anything ----

struct OpaqueDialogPtr;
typedef OpaqueDialogPtr* DialogRef;

void init_utility();
void term_utility();
void SetDialogPosition(DialogRef dialog, short id);
void GetDialogPosition(DialogRef dialog, short id);
void frame_the_titled_box(DialogRef dialog, short item);
void PutDoubleUText(Handle item, double value);
DialogRef GetCenterDialog(short id);
DialogRef GetCenterDialogNoShow(short id);
bool myDialogSelect(const EventRecord* event, DialogRef* dialog, short* item);
bool GetShortIText(Handle item, short* value);
bool GetIntIText(Handle item, int* value);
bool GetLongIText(Handle item, long* value);
bool GetDoubleIText(Handle item, double* value);
bool GetFloatIText(Handle item, float* value);
double QGetDoubleIText(Handle item);
bool preview_init();

namespace Zantiq::Orvella::Resources {
class CEventHandlingHelper {
public:
    static void waitForXNullEvents(int count);
    static void waitForEmptyMessageQueue();
};
} // namespace Zantiq::Orvella::Resources
