// The art material suite.
#include "plugins/host/art_material_suite.h"

#include "content/types/gradient_ramp.h"
#include "content/types/paper.h"
#include "content/types/weaving.h"
#include "masks/clone_span.h"
#include "picture/media_neighbour.h"
#include "picture/picture.h"
#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

namespace Content = Zantiq::Orvella::Content;

// True from a successful weave_lock until weave_unlock or the next weave_lock ends that weave.
// get_weave reads it to decide whether it must start and end a weave itself.
bool am_weave_locked = false;

constexpr int kMaxRun = 0x7FFF; // a run's count is 16 bits

// The rows a buffer call fills, or a refusal: a missing record or buffer, an
// empty or inverted width, or a run too long for one read. Top below bottom
// fills nothing.
struct Rows {
    int32_t result = kXqzNoError;
    int top = 0, bottom = 0, left = 0, width = 0;
};

template <class Record>
Rows rows_of(const Record* data) {
    Rows r;
    if (data == nullptr || data->data == nullptr) return {kXqzBadParameter};
    const XqzRect& rect = data->rect;
    // The inverted test comes before the subtraction, so the width is known to be positive when it
    // is compared with kMaxRun. That bound also lets fill_rows narrow the width to a short without
    // changing it.
    if (rect.right == rect.left || rect.bottom == rect.top || rect.right < rect.left ||
        rect.right - rect.left > kMaxRun)
        return {kXqzBadParameter};
    r.top = rect.top;
    r.bottom = rect.bottom;
    r.left = rect.left;
    r.width = rect.right - rect.left;
    return r;
}

// Fills each row of the record's rectangle from the buffer's start with
// `read(row, first column, count, destination)`.
template <class Record, class Read>
int32_t fill_rows(Record* data, Read&& read) {
    // Rows are packed with no padding: the pixel at row v, column h lands at data[(v - top) *
    // width + (h - left)]. For top 5, left 10, bottom 7, right 14 the width is 4, row 6 starts at
    // data[4], and the caller's buffer must hold 8 elements.
    const Rows r = rows_of(data);
    if (r.result != kXqzNoError) return r.result;
    auto* out = data->data;
    for (int v = r.top; v < r.bottom; ++v, out += r.width)
        read(static_cast<short>(v), static_cast<short>(r.left), static_cast<short>(r.width), out);
    return kXqzNoError;
}

Picture::picture* current_pattern() {
    return Registered<Picture::IMediaState>::get().GetCurrentPatternFromLibrary();
}

// For the length of a pattern read the clone fetch reads the pattern, by
// offset only (no multi-point transform); the clone state is left as it was.
class PatternAsCloneSource : public Masks::ICloneSpanSource {
public:
    // mPattern is declared before mBefore, so it is already set when set(this) makes this object
    // the source in use. The source that was in use is kept for the destructor to put back.
    explicit PatternAsCloneSource(Picture::picture* pattern)
        : mPattern(pattern), mBefore(Masks::CloneSpanSource::set(this)) {}
    ~PatternAsCloneSource() override { Masks::CloneSpanSource::set(mBefore); }
    // A copy's destructor would put the earlier source back a second time, possibly while the
    // original is still reading.
    PatternAsCloneSource(const PatternAsCloneSource&) = delete;
    PatternAsCloneSource& operator=(const PatternAsCloneSource&) = delete;
    Masks::clone_span_state state() override {
        // Starts from the earlier source's state, or the base class's default when there was none,
        // so every field not overridden below carries over into the pattern read.
        Masks::clone_span_state s = mBefore ? mBefore->state() : Masks::ICloneSpanSource::state();
        s.source = mPattern;
        s.method = 0;
        s.clone_mode = 0;
        return s;
    }

private:
    Picture::picture* mPattern;
    Masks::ICloneSpanSource* mBefore;
};

bool has_clone_source() { return Masks::CloneSpanSource::get().state().source != nullptr; }

// The paper where the strokes lay it on the current document, whatever the
// brush drew into last (a layer of another document).
int32_t get_paper(AM1Data* data) {
    return fill_rows(data, [](short v, short h, short count, uint8_t* out) {
        Content::Paper::GetDocumentGrain(v, h, count, out, true);
    });
}

int32_t get_grad(AM4Data* data) {
    // One RampRows serves all rows of the call. Its scan takes the column before the row, the
    // reverse of fill_rows' order.
    Content::RampRows rows;
    return fill_rows(data, [&rows](short v, short h, short count, uint32_t* out) { rows.scan(out, h, v, count); });
}

int32_t get_pattern(AM4Data* data) {
    Picture::picture* pattern = current_pattern();
    if (pattern == nullptr) return kXqzNoDocument;
    // Checked before the clone source is swapped, so a refused record never touches it.
    if (rows_of(data).result != kXqzNoError) return kXqzBadParameter;
    PatternAsCloneSource reading(pattern);
    // The rows are filled before `reading` is destroyed, so the earlier clone source returns only
    // once the last row is read.
    return fill_rows(data, Masks::clone_get);
}

int32_t get_pattern_size(int16_t* height, int16_t* width) {
    Picture::picture* pattern = current_pattern();
    if (pattern == nullptr) return kXqzNoDocument;
    if (height == nullptr || width == nullptr) return kXqzBadParameter;
    *height = pattern->height;
    *width = pattern->width;
    return kXqzNoError;
}


int32_t get_weave(AM4Data* data) {
    const Rows rows = rows_of(data);
    if (rows.result != kXqzNoError) return rows.result;
    // With a weave held by weave_lock, the rows come from it and it stays held. Otherwise a weave
    // is started for this rectangle alone and ended after the read. The record is checked first,
    // so no refusal can leave a started weave open.
    const bool held = am_weave_locked;
    if (!held && !Content::weave_start(rect_of(data->rect))) return kXqzNoDocument;
    const int32_t result = fill_rows(data, Content::weave_get);
    if (!held) Content::weave_end();
    return result;
}

int32_t get_clone(AM4Data* data) {
    if (!has_clone_source()) return kXqzNoDocument;
    return fill_rows(data, Masks::clone_get);
}

int32_t get_clone_lum(AM4Data* data) {
    if (!has_clone_source()) return kXqzNoDocument;
    return fill_rows(data, Masks::clone_get_lum);
}

int32_t colour_out(uint32_t* out, uint32_t rgb) {
    if (out == nullptr) return kXqzBadParameter;
    *out = 0xFF000000u | (rgb & 0x00FFFFFFu);
    return kXqzNoError;
}

int32_t get_current_color(uint32_t* out) { return colour_out(out, Content::RampColours().main_colour()); }
int32_t get_background_color(uint32_t* out) { return colour_out(out, Content::RampColours().background_colour()); }

int32_t weave_lock(const XqzRect* rect) {
    if (rect == nullptr || rect->right == rect->left || rect->bottom == rect->top) return kXqzBadParameter;
    // A weave already held is ended before the new one starts.
    if (am_weave_locked) {
        Content::weave_end();
        am_weave_locked = false;
    }
    // The flag is already false here, so if the start fails no weave counts as held, and a later
    // weave_unlock is refused instead of ending one twice.
    if (!Content::weave_start(rect_of(*rect))) return kXqzNoDocument;
    am_weave_locked = true;
    return kXqzNoError;
}

int32_t weave_unlock() {
    if (!am_weave_locked) return kXqzBadParameter;
    Content::weave_end();
    am_weave_locked = false;
    return kXqzNoError;
}

int32_t get_set_grad_rect(const XqzRect* replacement, XqzRect* old) {
    Content::GradientRampState& ramp = Content::GradientRamp();
    if (old != nullptr) *old = XqzRect{ramp.totrect.top, ramp.totrect.left, ramp.totrect.bottom, ramp.totrect.right};
    // With no replacement the call is a plain query: `old` has been filled and the ramp is
    // unchanged.
    if (replacement == nullptr) return kXqzNoError;
    const XqzRect r = *replacement;
    ramp.totrect = rect_of(r);
    // The seed sits at the new rectangle's centre only while the extents and ramp are updated,
    // then gets its former value back; the rectangle itself stays replaced. For left 10 and right
    // 31 the temporary seed_x is 41 >> 1 = 20.
    const int16_t seed_x = ramp.gseedx, seed_y = ramp.gseedy;
    ramp.gseedx = static_cast<int16_t>((r.left + r.right) >> 1);
    ramp.gseedy = static_cast<int16_t>((r.top + r.bottom) >> 1);
    Content::rectextents();
    Content::test_update_ramp();
    ramp.gseedx = seed_x;
    ramp.gseedy = seed_y;
    return kXqzNoError;
}

// Filled by position, so the order must match the members of XqzArtMaterialSuite.
constexpr XqzArtMaterialSuite kArtMaterialFunctions = {
    get_paper,     get_grad,          get_pattern,          get_pattern_size, get_weave,    get_clone,
    get_clone_lum, get_current_color, get_background_color, weave_lock,       weave_unlock, get_set_grad_rect};

} // namespace

const void* xqzArtMaterialInit() { return keep_table(kArtMaterialFunctions, false); }
const void* xqzArtMaterialInitCFM() { return keep_table(kArtMaterialFunctions, true); }
const XqzArtMaterialSuite& art_material_suite_functions() { return kArtMaterialFunctions; }

} // namespace Zantiq::Orvella::Plugins::Host
