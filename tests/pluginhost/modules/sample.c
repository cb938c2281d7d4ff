/* A sample plug-in, built as a loadable module and into the program: at
 * start-up it registers an output preview named "Sample Invert"; asked to
 * run, it inverts the colour of the active document's canvas row by row
 * through the picture suite. It also registers a lens layer kind, "Sample
 * Lens", whose layers show the inverted colours of what lies beneath them,
 * and a brush, "Sample Dab", that stamps round dabs through the brush and
 * picture suites. It keeps a count of its loads in its globals, which the
 * host carries. */
#include <stdlib.h>

#include "orvella_plugin.h"

/* Load and unload counts. The single instance is a static inside the start-up branch of
   orvella_plugin_main, so it begins at zero; later calls reach it through header->globals. */
typedef struct SampleGlobals {
    int32_t reloads;
    int32_t unloads;
} SampleGlobals;

int32_t orvella_plugin_interface_version(void) { return kXqzInterfaceVersion; }

/* Compares two selectors and returns 1 only if both end at the same place. "lock" against "locked"
   stops at the first string's end, where 0 differs from 'e', and gives 0. Neither pointer may be
   null. */
static int same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

/* Reads each canvas row into one buffer, flips it and writes it back. The first error ends the
   loop, and rows already written stay inverted because nothing here rolls them back. */
static int32_t invert_canvas(XqzBasicSuite* basic) {
    const void* table = 0;
    int32_t result = basic->AcquireSuite(kXqzPictureSuite, kXqzPictureSuiteVersion, &table);
    if (result != kXqzNoError) return result;
    const XqzPictureSuite* pictures = (const XqzPictureSuite*)table;
    XqzPicture canvas = 0;
    int16_t height = 0, width = 0;
    if ((result = pictures->GetCurrentCanvas(&canvas)) != kXqzNoError) return result;
    if ((result = pictures->GetPictureSize(canvas, &height, &width)) != kXqzNoError) return result;
    /* Asks for at least one element because malloc(0) may return null, which the next line would
       take for lack of memory on a canvas of no width. */
    uint32_t* row = (uint32_t*)malloc(sizeof(uint32_t) * (size_t)(width > 0 ? width : 1));
    if (row == 0) return kXqzOutOfMemory;
    for (int16_t v = 0; v < height && result == kXqzNoError; ++v) {
        result = pictures->GetPictureRow(canvas, kPictureLayerColor, v, 0, width, row);
        /* The exclusive-or flips the three low bytes and keeps the top one: 0x80FF0000 becomes
           0x8000FFFF. Doing it twice restores the pixel. */
        for (int16_t h = 0; h < width; ++h) row[h] ^= 0x00FFFFFFu;
        if (result == kXqzNoError) result = pictures->PutPictureRow(canvas, kPictureLayerColor, v, 0, width, row);
    }
    free(row);
    /* Called once after the last row, and only when every row was written. */
    if (result == kXqzNoError) result = pictures->TouchCanvas();
    basic->ReleaseSuite(table);
    return result;
}

/* ---- the sample brush: a method brush that stamps hard round dabs of the
 * current colour along the stroke, spaced by half their radius. Its one
 * setting, the dab radius in pixels, is kept in brush variants as "size=N";
 * its options step the radius through 4, 8 and 16. While it is the active
 * brush (locked) its stroke procedures are the engine's. */

#define kSampleBrushIdentifier "Orvella Sample Dab"

/* Only the address matters. It is handed over in brush_startup, and brush_main compares it with
   header->plugin_ref to recognise the brush's messages. */
static int brush_reference;
static XqzBasicSuite* brush_basic;
/* Both suite tables are filled by brush_acquire. The stroke procedures use them without a test, so
   they must not run before it has succeeded. */
static const XqzBrushSuite* brush_suite;
static const XqzPictureSuite* brush_pictures;
/* Radius at full pressure. It stays from 1 to 31: brush_read_settings refuses other values, and
   the options step doubles only sizes below 16. */
static int32_t brush_size = 8;
static XqzPicture brush_target;
/* Stroke state carried from one reading to the next: the last point in pixels, its pressure as a
   fraction, and the distance still to walk before the next dab. brush_first must set all of it
   before brush_next runs. */
static double brush_last_h, brush_last_v, brush_last_pressure, brush_left;
static uint32_t brush_color;

/* Fetches the two suites once and keeps them. Since the early return needs both pointers, a call
   that got only the first suite is followed by one that asks for both again. */
static int32_t brush_acquire(XqzBasicSuite* basic) {
    const void* table = 0;
    int32_t result;
    brush_basic = basic;
    if (brush_suite && brush_pictures) return kXqzNoError;
    if ((result = basic->AcquireSuite(kXqzBrushSuite, kXqzBrushSuiteVersion, &table)) != kXqzNoError) return result;
    brush_suite = (const XqzBrushSuite*)table;
    if ((result = basic->AcquireSuite(kXqzPictureSuite, kXqzPictureSuiteVersion, &table)) != kXqzNoError) return result;
    brush_pictures = (const XqzPictureSuite*)table;
    return kXqzNoError;
}

/* One disc of `radius` pixels at (h, v) of the target picture. */
static void brush_stamp(double h, double v, double radius) {
    /* The rectangle's bottom and right edges lie one past the disc. With a radius of 8 at (100,
       50) it spans columns 92 to 108 and rows 42 to 58, so right is 109 and bottom is 59. */
    XqzRect rect;
    uint32_t row[64];
    XqzPicture canvas = 0;
    XqzPictureUpdateProc update = 0;
    int32_t r = (int32_t)(radius + 0.5), ch = (int32_t)(h + 0.5), cv = (int32_t)(v + 0.5), dv;
    if (r < 1) r = 1;
    /* The limit of 31 protects the row buffer: the widest row is 2 * 31 + 1 = 63 pixels, and row
       holds 64. Raise the two together. */
    if (r > 31) r = 31;
    rect.top = (int16_t)(cv - r);
    rect.left = (int16_t)(ch - r);
    rect.bottom = (int16_t)(cv + r + 1);
    rect.right = (int16_t)(ch + r + 1);
    /* Announces the rectangle before any pixel in it is written; if that fails, no dab is laid. */
    if (brush_pictures->TouchRect(&rect, brush_target, kPictureLayerColor) != kXqzNoError) return;
    for (dv = -r; dv <= r; ++dv) {
        /* Finds the widest half-width still inside the circle, using whole numbers only. For r = 8
           and dv = 5, 6 fits (36 + 25 = 61, within 64) and 7 does not, so the row has 13 pixels.
           At dv = 8 it has one. */
        int32_t half = 0, i;
        while ((half + 1) * (half + 1) + dv * dv <= r * r) ++half;
        if (brush_pictures->GetPictureRow(brush_target, kPictureLayerColor, (int16_t)(cv + dv), (int16_t)(ch - half),
                                          (int16_t)(2 * half + 1), row) != kXqzNoError)
            return;
        /* Takes the three colour bytes from the brush and keeps the target's own top byte. */
        for (i = 0; i <= 2 * half; ++i) row[i] = (row[i] & 0xFF000000u) | (brush_color & 0x00FFFFFFu);
        if (brush_pictures->PutPictureRow(brush_target, kPictureLayerColor, (int16_t)(cv + dv), (int16_t)(ch - half),
                                          (int16_t)(2 * half + 1), row) != kXqzNoError)
            return;
    }
    /* The screen update applies only when the stroke paints on the current canvas itself; for
       another target picture it is skipped. */
    if (brush_pictures->GetCurrentCanvas(&canvas) == kXqzNoError && canvas == brush_target &&
        brush_suite->GetPictureUpdateProc(&update) == kXqzNoError && update)
        update(canvas, &rect);
}

/* Pressure scales the radius, but not below one pixel: size 8 gives 4 at pressure 0.5, and 1 at
   0.05. This floor also keeps the gap between dabs, half the radius, at half a pixel or more. */
static double brush_radius_at(double pressure) {
    double radius = brush_size * pressure;
    return radius < 1.0 ? 1.0 : radius;
}

/* Starts a stroke: reads the colour once for its whole length (0 if the parameters can't be had),
   lays a dab at the starting point and sets the distance to the next one. */
static void brush_first(XqzPicture target, XqzBrushTrackingState* state) {
    XqzBrushParams params;
    brush_target = target;
    brush_color = brush_suite->GetBrushParams(&params) == kXqzNoError ? params.cur_color : 0;
    /* Points and pressure arrive as fixed-point numbers in which 65536 stands for 1, so 98304 is
       1.5 pixels. */
    brush_last_h = state->point->h / 65536.0;
    brush_last_v = state->point->v / 65536.0;
    brush_last_pressure = state->point->pressure / 65536.0;
    brush_stamp(brush_last_h, brush_last_v, brush_radius_at(brush_last_pressure));
    brush_left = brush_radius_at(brush_last_pressure) / 2.0;
}

/* Walks the straight line from the last reading to this one, laying a dab whenever the remaining
   distance runs out. What is left over carries into the next call, so the spacing doesn't depend
   on how often readings arrive. */
static void brush_next(XqzBrushTrackingState* state) {
    double h = state->point->h / 65536.0, v = state->point->v / 65536.0, p = state->point->pressure / 65536.0;
    double dh = h - brush_last_h, dv = v - brush_last_v;
    double length = dh * dh + dv * dv, walked = 0.0;
    int stamps = 0;
    /* Without movement there is nothing to walk, and the division by length below needs a value
       above zero. */
    if (length <= 0.0) return;
    {
        /* Square root by Newton's steps: the sample needs no maths library. */
        double root = length > 1.0 ? length : 1.0;
        int i;
        /* Here length still holds the squared distance. The start is never below the root, so the
           steps come down towards it: for 25 they go 25, 13, 7.46, 5.41 and on to 5. */
        for (i = 0; i < 60; ++i) root = 0.5 * (root + length / root);
        length = root;
    }
    while (walked + brush_left <= length && stamps < 1000) {
        double t;
        walked += brush_left;
        t = walked / length;
        {
            /* Pressure is blended along the segment, and each dab sets the gap to the next.
               Halfway from 0.5 to 1.0 it is 0.75, so size 8 gives a radius of 6 and a gap of 3. */
            double pressure = brush_last_pressure + (p - brush_last_pressure) * t;
            brush_stamp(brush_last_h + dh * t, brush_last_v + dv * t, brush_radius_at(pressure));
            brush_left = brush_radius_at(pressure) / 2.0;
        }
        ++stamps;
    }
    /* Takes off the stretch walked since the last dab. With a gap of 4 and a segment of 10, dabs
       fall at 4 and 8, and 2 remain before the first dab of the next segment. */
    brush_left -= length - walked;
    brush_last_h = h;
    brush_last_v = v;
    brush_last_pressure = p;
}

static void brush_end(void) { brush_target = 0; }

/* "size=N" with N from 1 to 31; anything else leaves the size. */
static void brush_read_settings(const uint8_t* settings) {
    /* Byte 0 holds the length, so 6 or 7 means "size=" with one or two digits. "size=12" builds 1,
       then 12; "size=0" and "size=40" parse but fall outside the range and change nothing. */
    int32_t n = 0, i;
    if (settings[0] < 6 || settings[0] > 7) return;
    if (settings[1] != 's' || settings[2] != 'i' || settings[3] != 'z' || settings[4] != 'e' || settings[5] != '=')
        return;
    for (i = 6; i <= settings[0]; ++i) {
        if (settings[i] < '0' || settings[i] > '9') return;
        n = n * 10 + (settings[i] - '0');
    }
    if (n >= 1 && n <= 31) brush_size = n;
}

/* Writes the form brush_read_settings accepts, length first: size 8 gives length 6 and size 16
   length 7. Two digits are enough because the size never passes 31. The buffer needs room for 8
   bytes. */
static void brush_write_settings(uint8_t* settings) {
    uint8_t n = 5;
    settings[1] = 's', settings[2] = 'i', settings[3] = 'z', settings[4] = 'e', settings[5] = '=';
    if (brush_size >= 10) settings[++n] = (uint8_t)('0' + brush_size / 10);
    settings[++n] = (uint8_t)('0' + brush_size % 10);
    settings[0] = n;
}

static int32_t brush_startup(XqzPluginMessage* header) {
#ifdef ORVELLA_SAMPLE_BUILT_IN
    /* The display name ends with a zero, while the identifier starts with its length, 27 here and
       18 in the module build. Change the count along with the text. */
    static const XqzAddBrushData data = {
        {'S', 'a', 'm', 'p', 'l', 'e', ' ', 'D', 'a', 'b', ' ', '(', 'b', 'u', 'i', 'l', 't', ' ', 'i', 'n', ')', 0},
        {27, 'O', 'r', 'v', 'e', 'l', 'l', 'a', ' ', 'S', 'a', 'm', 'p', 'l', 'e', ' ', 'D', 'a', 'b', ' ', 'B', 'u', 'i', 'l',
         't', ' ', 'I', 'n'},
        kXqzMethodBrush | kXqzBrushHasOptions | kXqzBrushKeepsSettings};
#else
    static const XqzAddBrushData data = {
        {'S', 'a', 'm', 'p', 'l', 'e', ' ', 'D', 'a', 'b', 0},
        {18, 'O', 'r', 'v', 'e', 'l', 'l', 'a', ' ', 'S', 'a', 'm', 'p', 'l', 'e', ' ', 'D', 'a', 'b'},
        kXqzMethodBrush | kXqzBrushHasOptions | kXqzBrushKeepsSettings};
#endif
    int32_t result = brush_acquire(header->basic);
    if (result != kXqzNoError) return result;
    return brush_suite->add_brush(&brush_reference, &data);
}

/* The brush's selectors; 0 when the message is not the brush's. */
static int32_t brush_main(const char* selector, XqzPluginMessage* header, int* handled) {
    int32_t result;
    *handled = header->plugin_ref == &brush_reference;
    /* Once the reference matches, the message counts as handled whatever its selector, so it never
       reaches the branches after brush_main in orvella_plugin_main. */
    if (!*handled) return kXqzNoError;
    if ((result = brush_acquire(header->basic)) != kXqzNoError) return result;
    if (same(selector, kXqzLockSelector)) return brush_suite->set_general_procs(brush_first, brush_next, brush_end);
    if (same(selector, kXqzUnlockSelector)) return brush_suite->set_general_procs(0, 0, 0);
    if (same(selector, kXqzBrushOptionsSelector)) {
        /* Doubles the radius until it reaches 16 or more, then returns to 4. A size read from
           settings may leave the usual round: 12 goes to 24, then to 4. */
        brush_size = brush_size >= 16 ? 4 : brush_size * 2;
        return kXqzNoError;
    }
    if (same(selector, kXqzBrushPackSelector)) {
        brush_write_settings(((XqzBrushPackMessage*)header)->settings);
        return kXqzNoError;
    }
    if (same(selector, kXqzBrushUnpackSelector)) brush_read_settings(((XqzBrushUnpackMessage*)header)->settings);
    return kXqzNoError;
}

/* ---- the lens layer kind */

#ifdef ORVELLA_SAMPLE_BUILT_IN
#define SAMPLE_LENS_NAME "Sample Lens"
#define SAMPLE_LENS_IDENTIFIER "sample-lens"
#else
/* The module build has its own name and identifier, so its layer kind can be told from the
   built-in one. */
#define SAMPLE_LENS_NAME "Sample Lens (module)"
#define SAMPLE_LENS_IDENTIFIER "sample-lens-module"
#endif

static int lens_reference;

static const void* acquire(XqzBasicSuite* basic, const char* name, int32_t version) {
    const void* table = 0;
    return basic->AcquireSuite(name, version, &table) == kXqzNoError ? table : 0;
}

static int32_t register_lens(XqzBasicSuite* basic) {
    const XqzFloaterSuite* layers = (const XqzFloaterSuite*)acquire(basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
    if (layers == 0) return kXqzNoSuchSuite;
    /* Everything starts at zero, so the name copied below, at most 127 characters, is followed by
       a zero without one being written. */
    XqzAddFloaterData data = {0, {0}, {0}};
    const char* name = SAMPLE_LENS_NAME;
    for (int i = 0; name[i] && i < 127; ++i) data.name[i] = (unsigned char)name[i];
    const char* identifier = SAMPLE_LENS_IDENTIFIER;
    int length = 0;
    while (identifier[length] && length < 31) ++length;
    /* The identifier is stored length first: "sample-lens" puts 11 in byte 0 and its letters in
       bytes 1 to 11. The limit of 31 keeps the whole within 32 bytes. */
    data.identifier[0] = (uint8_t)length;
    for (int i = 0; i < length; ++i) data.identifier[1 + i] = (uint8_t)identifier[i];
    return layers->AddMenuItem(&lens_reference, &data, 0);
}

/* The colours beneath the layer, inverted and opaque, over `area` (layer
 * coordinates, clipped to the layer). */
static int32_t render_lens(XqzBasicSuite* basic, void* layer, const XqzRect* area) {
    const XqzFloaterSuite* layers = (const XqzFloaterSuite*)acquire(basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
    const XqzPictureSuite* pictures = (const XqzPictureSuite*)acquire(basic, kXqzPictureSuite, kXqzPictureSuiteVersion);
    if (layers == 0 || pictures == 0) return kXqzNoSuchSuite;
    XqzRect size;
    int32_t result = layers->GetSize(layer, &size);
    if (result != kXqzNoError) return result;
    int top = area->top > 0 ? area->top : 0, left = area->left > 0 ? area->left : 0;
    int bottom = area->bottom < size.bottom ? area->bottom : size.bottom;
    int right = area->right < size.right ? area->right : size.right;
    /* An area wholly outside the layer is no error. Returning here also keeps the size passed to
       malloc above zero. */
    if (top >= bottom || left >= right) return kXqzNoError;
    uint32_t* row = (uint32_t*)malloc(sizeof(uint32_t) * (size_t)(right - left));
    if (row == 0) return kXqzOutOfMemory;
    for (int v = top; v < bottom && result == kXqzNoError; ++v) {
        int16_t count = (int16_t)(right - left);
        result = pictures->GetCompositeRow(layer, (int16_t)v, (int16_t)left, count, row);
        /* A row off the canvas (a lens moved partly beyond it) comes back white. */
        if (result == kXqzBadParameter) result = kXqzNoError;
        /* Unlike invert_canvas, this clears the top byte as well: 0x80FF0000 becomes 0x0000FFFF. */
        for (int h = 0; h < count; ++h) row[h] = (row[h] ^ 0x00FFFFFFu) & 0x00FFFFFFu;
        if (result == kXqzNoError)
            result = pictures->PutPictureRow(layer, kPictureLayerColor, (int16_t)v, (int16_t)left, count, row);
    }
    free(row);
    return result;
}

/* Creates the layer, then fills all of it through render_lens before asking for a redraw, so that
   the redraw has the finished pixels to show. */
static int32_t make_lens(XqzBasicSuite* basic, void* plugin_ref) {
    const XqzFloaterSuite* layers = (const XqzFloaterSuite*)acquire(basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
    if (layers == 0) return kXqzNoSuchSuite;
    void* layer = 0;
    int32_t result = layers->NewFloater(plugin_ref, &layer, SAMPLE_LENS_NAME, kXqzFloaterLens, 0, 0, 0);
    if (result != kXqzNoError) return result;
    XqzRect whole;
    if ((result = layers->GetSize(layer, &whole)) != kXqzNoError) return result;
    if ((result = render_lens(basic, layer, &whole)) != kXqzNoError) return result;
    return layers->Redraw(layer, 0);
}

/* Set while a stroke paints on a lens: what it lays is kept, not rendered over. */
static int lens_locked;

/* Everything beneath that changed needs rendering again. */
static int32_t lens_update(XqzBasicSuite* basic, XqzFloaterUpdateMessage* message) {
    if (lens_locked) return kXqzNoError;
    const XqzFloaterSuite* layers = (const XqzFloaterSuite*)acquire(basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
    if (layers == 0) return kXqzNoSuchSuite;
    XqzRect size;
    int32_t result = layers->GetSize(message->layer, &size);
    if (result != kXqzNoError) return result;
    const XqzRect* changed = (const XqzRect*)message->changed;
    XqzRect* answer = (XqzRect*)message->result;
    /* Clips the changed rectangle to the layer. With a layer 100 rows high, a change over rows 80
       to 120 is answered with 80 to 100. If nothing overlaps, the answer keeps the value it came
       with. No pixels are drawn here; that waits for the render selector. */
    XqzRect meet = {changed->top > 0 ? changed->top : 0, changed->left > 0 ? changed->left : 0,
                    changed->bottom < size.bottom ? changed->bottom : size.bottom,
                    changed->right < size.right ? changed->right : size.right};
    if (meet.top < meet.bottom && meet.left < meet.right) *answer = meet;
    return kXqzNoError;
}

/* Assumes the message is handled and takes that back at the end if no selector matched, so a
   selector added here needs its own return. */
static int32_t lens_message(const char* selector, XqzPluginMessage* header, int* handled) {
    *handled = 1;
    if (same(selector, kXqzFloaterMenuHitSelector)) return make_lens(header->basic, header->plugin_ref);
    if (same(selector, kXqzFloaterRenderSelector)) {
        XqzFloaterMessage* message = (XqzFloaterMessage*)header;
        return render_lens(header->basic, message->layer, (const XqzRect*)message->data);
    }
    if (same(selector, kXqzFloaterUpdateRectSelector)) return lens_update(header->basic, (XqzFloaterUpdateMessage*)header);
    if (same(selector, kXqzLockSelector)) {
        /* A count and not a flag, so nested locks work: lens_update stays quiet until each lock
           has its unlock. It is shared by all layers of this kind. */
        ++lens_locked;
        return kXqzNoError;
    }
    if (same(selector, kXqzUnlockSelector)) {
        /* An unlock without a lock is ignored; a count below zero would read as locked in
           lens_update. */
        if (lens_locked > 0) --lens_locked;
        return kXqzNoError;
    }
    if (same(selector, kXqzFloaterResizeSelector)) {
        /* A new size: all of it shows what lies beneath. */
        XqzFloaterResizeMessage* message = (XqzFloaterResizeMessage*)header;
        const XqzFloaterSuite* layers =
            (const XqzFloaterSuite*)acquire(header->basic, kXqzFloaterSuite, kXqzFloaterSuiteVersion);
        XqzRect whole;
        if (layers == 0) return kXqzNoSuchSuite;
        int32_t result = layers->GetSize(message->layer, &whole);
        if (result == kXqzNoError) result = render_lens(header->basic, message->layer, &whole);
        return result;
    }
    *handled = 0;
    return kXqzNoError;
}

/* Entry point for every selector. The brush gets first look, then come start-up, the load counts
   and the canvas filter, and last the lens, whose messages are known by their reference. */
int32_t orvella_plugin_main(const char* selector, void* message) {
    XqzPluginMessage* header = (XqzPluginMessage*)message;
    SampleGlobals* globals = (SampleGlobals*)header->globals;
    int handled = 0;
    int32_t brush_result = brush_main(selector, header, &handled);
    if (handled) return brush_result;
    if (same(selector, kXqzStartupSelector)) {
        static const int32_t name[] = {'S', 'a', 'm', 'p', 'l', 'e', ' ', 'I', 'n', 'v', 'e', 'r', 't', 0};
        const void* table = 0;
        int32_t result = header->basic->AcquireSuite(kXqzOutputPreviewSuite, kXqzOutputPreviewSuiteVersion, &table);
        if (result != kXqzNoError) return result;
        XqzAddOutputPreviewData data = {name};
        /* Any reference of the plug-in's own comes back in later headers. */
        static int reference;
        result = ((const XqzOutputPreviewSuite*)table)->AddOutputPreview(&reference, &data);
        /* Static because the host holds this pointer after the call returns. */
        static SampleGlobals kept;
        header->globals = &kept;
        /* Each registration runs only if the one before succeeded, and the first error is what
           start-up returns. */
        if (result == kXqzNoError) result = brush_startup(header);
        if (result == kXqzNoError) result = register_lens(header->basic);
        return result;
    }
    /* The pointer is tested because globals are set only during start-up and may be null in a
       message that comes without them. */
    if (globals && same(selector, kXqzReloadSelector)) ++globals->reloads;
    if (globals && same(selector, kXqzUnloadSelector)) ++globals->unloads;
    /* Tested before the lens reference, so this selector inverts the canvas for any reference
       except the brush's. */
    if (same(selector, kXqzGoFilterSelector)) return invert_canvas(header->basic);
    if (header->plugin_ref == &lens_reference) {
        int handled = 0;
        int32_t result = lens_message(selector, header, &handled);
        if (handled) return result;
    }
    return kXqzNoError;
}
