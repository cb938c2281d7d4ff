// The interactive impasto lighting: lights added, moved and removed through
// the preview, the sphere image, the snap locations and the stored record.
#include "wet/impasto_lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "resources/alerts.h"
#include "script/session.h"
#include "script/builtin_vocabulary.h"
#include "wet/impasto_commands.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

using Zantiq::Orvella::Platform::ImageBuffer;

namespace {

constexpr short kImpastoLightingToken = kImpastoLightingScriptLine.token;
constexpr short kLightingMemoryAlert = 11;

// Half-open on both axes: the left and top edges count, the right and bottom ones do not, so a box
// from 10 to 21 holds the eleven pixels 10 to 20.
bool PtIn(const Point& p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

void InvalMainCanvas() {
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) Picture::inval_picture_rect(c, nullptr);
}

// Packs reals of 0..1 as 0xRRGGBB, out-of-range values clamped and non-finite ones taken as 0. For
// example 0.5 gives 127.5, ceil(127.0) and so 127.
uint32_t PackColour(const float* rgb) {
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        // Nearest, exact halves towards zero.
        const double v = double(rgb[k]) * 255.0;
        const double r = std::isfinite(v) ? std::ceil(v - 0.5) : 0.0;
        // The clamp as a double comes before the conversion, because converting a double too large
        // for int is undefined. The bounds -1 and 256 still fall outside 0..255, so the second
        // clamp settles the result.
        out |= uint32_t(std::clamp(int(std::clamp(r, -1.0, 256.0)), 0, 255)) << (16 - 8 * k);
    }
    return out;
}

} // namespace

// The second parameter is unnamed and has no effect; the caller decides how many positions to
// draw. `first` is the index of the first position, `step` and `start` are angles in radians. The
// ring's radius comes from the width alone: 200 pixels give 200 / 4 - 7 = 43.
emap_impasto::snap_locatios_generator::snap_locatios_generator(const emap_impasto& owner, int, int first,
                                                                float step, float start)
    : mIndex(first), mStep(step), mStart(start) {
    Rect r{0, 0, 200, 200};
    if (owner.preview_delegate) r = owner.preview_delegate->getPreviewRect();
    mWidth = int16_t(r.right - r.left);
    mHeight = int16_t(r.bottom - r.top);
    mRadius = mWidth / 4 - 7;
}

// Each call yields one position and moves on to the next index. Rows grow downwards, so a negative
// sine is up: on a 200 x 200 preview index 0 with a start of -135 degrees gives 100 - 30.4,
// truncated to 69 on both axes, up and left of the centre.
emap_impasto::snap_location emap_impasto::snap_locatios_generator::next() {
    const float angle = float(mIndex) * mStep + mStart;
    ++mIndex;
    snap_location s;
    s.position.h = int16_t(std::trunc(std::cos(angle) * float(mRadius) + float(mWidth / 2)));
    s.position.v = int16_t(std::trunc(std::sin(angle) * float(mRadius) + float(mHeight / 2)));
    s.box = rect_around(s.position);
    return s;
}

emap_impasto::emap_impasto() = default;

emap_impasto::emap_impasto(const emap_impasto& other) : CEmap(other) { *this = other; }

emap_impasto::~emap_impasto() { snap_locations.clear(); }

// The delegate pointer is shared, so afterwards both objects draw into the same preview. The map
// goes through this class's compute_map, which applies the delegate's hold to the copied lights.
emap_impasto& emap_impasto::operator=(const emap_impasto& other) {
    if (this == &other) return *this;
    CEmap::operator=(other);
    curr_illuminant = other.curr_illuminant;
    preview_scale = other.preview_scale;
    simple_direction_mode = other.simple_direction_mode;
    preview_delegate = other.preview_delegate;
    std::copy(std::begin(other.illum_preview), std::end(other.illum_preview), std::begin(illum_preview));
    snap_locations.clear();
    preview_dirty = true;
    (void)compute_map();
    preview_dirty = true;
    recompute_light();
    return *this;
}

// Raises the alert itself on failure, so callers just stop or undo their edit. After the hold only
// the exposure and the array of lights are put back; a change the hold made to another field, such
// as the number of lights, would stay.
bool emap_impasto::compute_map() {
    bool ok;
    if (preview_delegate == nullptr) {
        ok = CEmap::compute_map();
    } else {
        // Every change of the lights remakes the map here: the host's hold
        // reaches all of them, and the lights keep what they were set to.
        const float set_exposure = exposure;
        Picture::illuminant set[Picture::kEmapSlots];
        std::copy(std::begin(illuminants), std::end(illuminants), std::begin(set));
        preview_delegate->holdForMap(*this);
        ok = CEmap::compute_map();
        exposure = set_exposure;
        std::copy(std::begin(set), std::end(set), std::begin(illuminants));
    }
    if (!ok) (void)stop_alert(kLightingMemoryAlert);
    return ok;
}

// Samples the clone source with bilinear filtering, x and y running 0..8192 across its width and
// height. The three results are red, green and blue in steps of 1/4096, so a byte of 255 comes out
// as 4080. `out` is written only after all four pixels were read, so a false return leaves it
// untouched.
bool emap_impasto::get_clone_color(int x, int y, short* out) const {
    Picture::picture* const source = Picture::clone_source;
    if (source == nullptr || !source->pixel_db.valid() || source->width <= 0 || source->height <= 0) return false;
    // The 16.16 position (x x width x 8, y x height x 8), pixel k covering k..k+1.
    const int64_t u = int64_t(x) * source->width * 8 - 32768, v = int64_t(y) * source->height * 8 - 32768;
    const int column = int(std::clamp<int64_t>(u >> 16, 0, source->width - 1));
    const int row = int(std::clamp<int64_t>(v >> 16, 0, source->height - 1));
    const int next_column = std::min(column + 1, source->width - 1), next_row = std::min(row + 1, source->height - 1);
    // Left of the first pixel's centre u is negative and its low bits would give a false weight,
    // so the weight is 0 there. At the far edge the next column equals the column, and any weight
    // gives the same pixel.
    const int fx = u < 0 ? 0 : int((u >> 4) & 4095), fy = v < 0 ? 0 : int((v >> 4) & 4095);
    unsigned top[2], bottom[2];
    unsigned a = 0, b = 0;
    if (!tile_store::get_row_extended(source->pixel_db.get(), row, column, 1, &a) ||
        !tile_store::get_row_extended(source->pixel_db.get(), row, next_column, 1, &b))
        return false;
    top[0] = a;
    top[1] = b;
    if (!tile_store::get_row_extended(source->pixel_db.get(), next_row, column, 1, &a) ||
        !tile_store::get_row_extended(source->pixel_db.get(), next_row, next_column, 1, &b))
        return false;
    bottom[0] = a;
    bottom[1] = b;
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        const auto ch = [shift](unsigned w) { return int((w >> shift) & 255) * 16; };
        const int t = ch(top[0]) * (4096 - fx) + ch(top[1]) * fx;
        const int d = ch(bottom[0]) * (4096 - fx) + ch(bottom[1]) * fx;
        // Each of the two mixes adds 12 fraction bits, hence the shift by 24 with 1 << 23 added to
        // round. The second product can reach 4080 x 2^24, beyond 32 bits, so it is formed in 64.
        out[k] = short((int64_t(t) * (4096 - fy) + int64_t(d) * fy + (1 << 23)) >> 24);
    }
    return true;
}

// For lights that were already changed in place. Unlike the edits that go through
// remap_or_restore, a failed map does not take the change back; it just leaves the views without a
// redraw.
bool emap_impasto::light_modified() {
    if (!compute_map()) return false;
    preview_dirty = true;
    recompute_light();
    return true;
}

// Treats the preview as a unit sphere seen from the front. The point gives the normal's tilt
// theta, and the light lies at twice that angle, where a mirror at that spot would reflect it to
// the viewer. The centre is a light from straight ahead (z = 1), a radius of 0.707 gives theta =
// 45 degrees and z = 0, and the rim gives z = -1.
void emap_impasto::direction_of(const Point& p, float* direction) const {
    const Rect r = preview_delegate ? preview_delegate->getPreviewRect() : Rect{0, 0, 200, 200};
    const int16_t w = int16_t(r.right - r.left), h = int16_t(r.bottom - r.top);
    float a = float(2.0 * (p.h - r.left) / double(w - 1) - 1.0);
    float b = float(1.0 - 2.0 * (p.v - r.top) / double(h - 1));
    const float m = a * a + b * b;
    double theta;
    // Points outside the circle, such as the preview's corners, are pulled to the rim. Without
    // this the square root below would take a negative number.
    if (m >= 1.0f) {
        const float s = std::sqrt(m);
        a /= s;
        b /= s;
        theta = std::acos(0.0);
    } else {
        theta = std::acos(std::sqrt(1.0 - double(m)));
    }
    const double phi = std::atan2(double(b), double(a));
    direction[0] = float(std::cos(phi) * std::sin(2 * theta));
    direction[1] = float(std::sin(phi) * std::sin(2 * theta));
    direction[2] = float(std::cos(2 * theta));
}

// The inverse of direction_of: half the light's angle gives the distance from the centre.
// Direction (1, 0, 0) on a 200 x 200 preview has the radius sin(45 degrees) = 0.707, so it lands
// at h = 169, v = 99. Point takes v first, then h.
Point emap_impasto::position_of(const float* d) const {
    const Rect r = preview_delegate ? preview_delegate->getPreviewRect() : Rect{0, 0, 200, 200};
    const int16_t w = int16_t(r.right - r.left), h = int16_t(r.bottom - r.top);
    double u = 0.5, wv = 0.5;
    // A light this close to straight ahead stays at the centre; its offset would be about a fifth
    // of a pixel on a 200-pixel preview.
    if (!(d[2] >= 0.99999f)) {
        const double s = std::sin(std::acos(std::clamp(double(d[2]), -1.0, 1.0)) / 2.0);
        const double phi = std::atan2(double(d[1]), double(d[0]));
        u = (std::cos(phi) * s + 1.0) / 2.0;
        wv = (1.0 - std::sin(phi) * s) / 2.0;
    }
    return Point{int16_t(r.top + std::trunc((h - 1) * wv)), int16_t(r.left + std::trunc((w - 1) * u))};
}

// The markers are derived from the lights and can be rebuilt at any time while there is a
// delegate. This also overwrites the position a drag has just set, so a marker dragged into a
// corner shows on the rim.
void emap_impasto::recompute_illum() {
    if (preview_delegate == nullptr) return;
    for (int i = 0; i < num_illuminants && i < Picture::kEmapSlots; ++i) {
        illum_preview[i].position = position_of(illuminants[i].direction);
        illum_preview[i].box = rect_around(illum_preview[i].position);
        illum_preview[i].rgb = PackColour(illuminants[i].color);
    }
}

// The markers must be rebuilt before the preview is drawn from them. The sphere beneath is
// repainted only if the caller set preview_dirty first. Without a delegate nothing happens here,
// not even the redraw of the main canvas.
void emap_impasto::recompute_light() {
    if (preview_delegate == nullptr) return;
    recompute_illum();
    InvalMainCanvas();
    inval_the_preview();
}

void emap_impasto::image_update() { InvalMainCanvas(); }

void emap_impasto::notify_current() {
    if (preview_delegate) preview_delegate->notifyCurrentIlluminantChanged(*this);
}

// The lights as they were before an edit: a map that cannot be rebuilt after
// the edit takes the edit back, so the lighting keeps shading as its map says.
struct emap_impasto::lights_before {
    int16_t count, current;
    Picture::illuminant lights[Picture::kEmapSlots];
    illum_preview_record places[Picture::kEmapSlots];
    explicit lights_before(const emap_impasto& e) : count(e.num_illuminants), current(e.curr_illuminant) {
        std::copy(std::begin(e.illuminants), std::end(e.illuminants), std::begin(lights));
        std::copy(std::begin(e.illum_preview), std::end(e.illum_preview), std::begin(places));
    }
    // Covers the lights, their markers, the count and the selection. The direction mode and the
    // snap locations are not held, so set_simple_direction_mode keeps those itself.
    void restore(emap_impasto& e) const {
        e.num_illuminants = count;
        e.curr_illuminant = current;
        std::copy(std::begin(lights), std::end(lights), std::begin(e.illuminants));
        std::copy(std::begin(places), std::end(places), std::begin(e.illum_preview));
    }
};

// The caller takes `before` ahead of its first change and, on false, returns without redrawing or
// notifying, since the lights are then as they were.
bool emap_impasto::remap_or_restore(const lights_before& before) {
    if (compute_map()) return true;
    before.restore(*this);
    return false;
}

void emap_impasto::notify_count() {
    if (preview_delegate) preview_delegate->notifyNumIlluminantsChanged(*this);
}

// False means that nothing changed: the number was out of range or already in force, or the map
// failed and the lights were put back.
bool emap_impasto::set_num_illuminants(short n) {
    if (n < 1 || n > max_illuminants || n > Picture::kEmapSlots || n == num_illuminants) return false;
    const lights_before before(*this);
    if (n < num_illuminants)
        internal_remove_illuminants(short(num_illuminants - n));
    else
        internal_add_default_illuminants(short(n - num_illuminants), false);
    // The last light becomes the current one whether lights were added or removed. Removal starts
    // from the former current light, so this must come after it.
    curr_illuminant = short(num_illuminants - 1);
    if (!remap_or_restore(before)) return false;
    preview_dirty = true;
    recompute_light();
    inval_the_preview();
    notify_count();
    notify_current();
    return true;
}

void emap_impasto::add_illuminant(const Point& p) {
    const lights_before before(*this);
    const short added = internal_add_illuminant(p);
    if (added < 0) return;
    curr_illuminant = added;
    if (!remap_or_restore(before)) return;
    preview_dirty = true;
    // The new light has no marker yet; internal_add_illuminant sets the light alone, and the
    // marker's place and colour are worked out here before it is drawn.
    recompute_light();
    notify_count();
    notify_current();
}

void emap_impasto::select_illuminant(short i) {
    if (i < 0 || i >= num_illuminants) return;
    curr_illuminant = i;
    // The selection does not alter the shading, so the map stays. The sphere is repainted all the
    // same, because that wipes off the thicker outline of the light selected before.
    preview_dirty = true;
    recompute_light();
    notify_current();
}

// In simple direction mode the point must equal a snap position exactly, so preview_clicked passes
// the stored position and not the clicked one.
void emap_impasto::move_curr_illuminant_to(const Point& p) {
    if (preview_delegate == nullptr || curr_illuminant < 0 || curr_illuminant >= num_illuminants) return;
    if (simple_direction_mode &&
        std::none_of(snap_locations.begin(), snap_locations.end(), [&](const snap_location& s) {
            return s.position.h == p.h && s.position.v == p.v;
        }))
        return;
    const lights_before before(*this);
    const Rect r = preview_delegate->getPreviewRect();
    Point q = p;
    // The right and bottom edges lie outside the preview, hence the - 1: in a 200-pixel preview
    // starting at 0, a drag to 250 is held at 199.
    q.h = int16_t(std::clamp<int>(q.h, r.left, r.right - 1));
    q.v = int16_t(std::clamp<int>(q.v, r.top, r.bottom - 1));
    illum_preview[curr_illuminant].position = q;
    illum_preview[curr_illuminant].box = rect_around(q);
    direction_of(q, illuminants[curr_illuminant].direction);
    if (!remap_or_restore(before)) return;
    preview_dirty = true;
    recompute_light();
}

bool emap_impasto::set_curr_illuminant_color(const unsigned& rgb) {
    // Compared as packed bytes: a colour whose reals already read back as this value is left
    // alone, and no map is computed.
    if (rgb == get_curr_illuminant_color()) return false;
    const lights_before before(*this);
    Picture::illuminant& light = illuminants[std::clamp<int>(curr_illuminant, 0, Picture::kEmapSlots - 1)];
    light.color[0] = float((rgb >> 16) & 255) / 255.0f;
    light.color[1] = float((rgb >> 8) & 255) / 255.0f;
    light.color[2] = float(rgb & 255) / 255.0f;
    if (!remap_or_restore(before)) return false;
    preview_dirty = true;
    recompute_light();
    return true;
}

// Truncates where PackColour rounds: a component of 0.999 is 254.7, read here as 254 while the
// marker is painted with 255.
unsigned emap_impasto::get_curr_illuminant_color() const {
    const Picture::illuminant& light = illuminants[std::clamp<int>(curr_illuminant, 0, Picture::kEmapSlots - 1)];
    unsigned out = 0;
    for (int k = 0; k < 3; ++k) {
        const float v = light.color[k] * 255.0f;
        out |= unsigned(std::clamp(std::isfinite(v) ? int(v) : 0, 0, 255)) << (16 - 8 * k);
    }
    return out;
}

// Turning the mode on lays out eight snap locations 45 degrees apart, starting up and left of the
// centre. If the map then fails, the mode, the snap locations and the lights all go back. False
// also when the mode is already as asked.
bool emap_impasto::set_simple_direction_mode(bool on, bool reset_lights) {
    if (simple_direction_mode == on) return false;
    const lights_before before(*this);
    const std::vector<snap_location> places = snap_locations;
    simple_direction_mode = on;
    // The reset places its light from index 0 and the same start angle as the snap ring below, so
    // that light starts from the first snap location.
    if (reset_lights) internal_reset_default_illuminants();
    snap_locations.clear();
    if (on) {
        snap_locatios_generator g(*this, 8, 0, 0.7853982f, -2.3561945f);
        for (int i = 0; i < 8; ++i) snap_locations.push_back(g.next());
    }
    if (!remap_or_restore(before)) {
        simple_direction_mode = !on;
        snap_locations = places;
        return false;
    }
    preview_dirty = true;
    recompute_light();
    notify_current();
    notify_count();
    return true;
}

// Returns the new light's index, or -1 when the limit is reached or there is no preview to measure
// the point against. The selection, marker, map and notifications are left to the caller.
short emap_impasto::internal_add_illuminant(const Point& p) {
    if (num_illuminants >= max_illuminants || num_illuminants >= Picture::kEmapSlots || preview_delegate == nullptr) return -1;
    const short n = num_illuminants;
    Picture::illuminant& light = illuminants[n];
    light.kind = 0;
    light.concentration = 4;
    light.brightness = 1.2f;
    direction_of(p, light.direction);
    light.color[0] = light.color[1] = light.color[2] = 1.0f;
    ++num_illuminants;
    return n;
}

// The ring is divided by the maximum number of lights and entered at the current count, so new
// lights continue around it. With a maximum of 4 the second light sits at -135 + 90 = -45 degrees,
// up and right.
void emap_impasto::internal_add_default_illuminants(short k, bool notify) {
    const int count = std::max<int>(1, max_illuminants);
    snap_locatios_generator g(*this, count, num_illuminants, float(2.0 * M_PI / count), -2.3561945f);
    for (short i = 0; i < k; ++i) (void)internal_add_illuminant(g.next().position);
    if (!notify) return;
    notify_count();
    notify_current();
}

// Removes the current light k times, the later ones moving down. With five lights, current 3 and k
// = 2, lights 3 and 4 go and the current index becomes 2. A k that would leave no light is
// refused.
void emap_impasto::internal_remove_illuminants(short k) {
    if (k < 1 || k >= num_illuminants) return;
    for (short i = 0; i < k; ++i) {
        const int at = std::clamp<int>(curr_illuminant, 0, num_illuminants - 1);
        std::copy(illuminants + at + 1, illuminants + num_illuminants, illuminants + at);
        std::copy(illum_preview + at + 1, illum_preview + num_illuminants, illum_preview + at);
        --num_illuminants;
        if (curr_illuminant >= num_illuminants) curr_illuminant = short(num_illuminants - 1);
    }
}

// Leaves one light, selected, at the first default position; the caller computes the map. Without
// a preview light 0 keeps its colour, brightness and concentration and only its direction is set.
void emap_impasto::internal_reset_default_illuminants() {
    const short before = num_illuminants;
    num_illuminants = 0;
    snap_locatios_generator g(*this, std::max<int>(1, max_illuminants), 0,
                              float(2.0 * M_PI / std::max<int>(1, max_illuminants)), -2.3561945f);
    const Point first = g.next().position;
    if (internal_add_illuminant(first) < 0) {
        // Without a preview the light goes where the first default position points.
        num_illuminants = 1;
        direction_of(first, illuminants[0].direction);
    }
    (void)before;
    curr_illuminant = 0;
}

// Eleven pixels each way, p - 5 to p + 5, which matches the radius of 5 of the discs and rings.
// Rect takes top, left, bottom, right.
Rect emap_impasto::rect_around(const Point& p) {
    return Rect{int16_t(p.v - 5), int16_t(p.h - 5), int16_t(p.v + 6), int16_t(p.h + 6)};
}

// The whole square box counts, corners included, and where boxes overlap the lowest index wins. -1
// when no light is hit.
short emap_impasto::illuminant_index_at(const Point& p) const {
    for (short i = 0; i < num_illuminants && i < Picture::kEmapSlots; ++i)
        if (PtIn(p, illum_preview[i].box)) return i;
    return -1;
}

// Unlike PtIn, the right and bottom edges count here, so each target is twelve pixels wide and
// high.
short emap_impasto::snap_location_index_at(const Point& p) const {
    for (size_t i = 0; i < snap_locations.size(); ++i) {
        const Rect& b = snap_locations[i].box;
        if (p.h >= b.left && p.h <= b.right && p.v >= b.top && p.v <= b.bottom) return short(i);
    }
    return -1;
}

// In simple direction mode a click can only move the current light, and one that misses the snap
// locations does nothing. Otherwise it selects the light under it, or adds one there.
void emap_impasto::preview_clicked(const Point& p) {
    if (simple_direction_mode) {
        const short s = snap_location_index_at(p);
        if (s >= 0) move_curr_illuminant_to(snap_locations[size_t(s)].position);
        return;
    }
    const short hit = illuminant_index_at(p);
    if (hit >= 0)
        select_illuminant(hit);
    else
        add_illuminant(p);
}

// Paints the lit sphere over the whole image. Pixels outside the circle are set to 0, so markers
// from an earlier drawing vanish too.
void emap_impasto::display_emap_preview(ImageBuffer& image, const Picture::emap_entry* map, short n, short scale) {
    if (map == nullptr || image.pixels == nullptr) return;
    const short former = emap_size;
    // The map's size and centre are members, set to suit `map` for the lookups and put back at the
    // end. An early return added after this point would have to restore them as well.
    emap_size = n;
    emap_center = short((n - 1) / 2);
    const int width = int(image.width), height = int(image.height);
    const int cx = std::max(1, (width - 1) / 2), cy = std::max(1, (height - 1) / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The normal in 4.12, 4096 being 1.0. The row is subtracted from the centre because y
            // points up on the sphere and down in the image.
            const short ny = short(((cy - y) * 4096) / cy), nx = short(((x - cx) * 4096) / cx);
            uint32_t pixel = 0;
            if (int64_t(nx) * nx + int64_t(ny) * ny <= int64_t(4096) * 4096) {
                Picture::emap_entry e;
                const short normal[2] = {nx, ny};
                get_emap(map, normal, &e);
                int v[4];
                for (int k = 0; k < 4; ++k) v[k] = (int(e.e[k]) * scale) >> 12;
                // Entry 0 is shared by the three channels and added to each of them. At a scale of
                // 4096, entries of 1024 and 2048 make 3072, and 3072 x 255 / 4096 shows as 191.
                const auto channel = [&](int k) { return std::clamp(((v[0] + v[k]) * 255) >> 12, 0, 255); };
                pixel = uint32_t(channel(1)) << 16 | uint32_t(channel(2)) << 8 | uint32_t(channel(3));
            }
            image.pixels[size_t(y) * width + x] = pixel;
        }
    }
    emap_size = former;
    emap_center = short((former - 1) / 2);
}

// Uses the delegate without testing it, so callers must have one. Pixels beyond the image are
// clipped one by one, as a marker at the rim can reach over the edge.
void emap_impasto::draw_disc(Point centre, uint32_t colour) {
    ImageBuffer& image = preview_delegate->getPreviewImageBufer();
    if (image.pixels == nullptr) return;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            const int x = centre.h + dx, y = centre.v + dy;
            if (dx * dx + dy * dy <= 25 && x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height))
                image.pixels[size_t(y) * image.width + x] = colour;
        }
}

// A midpoint circle of radius 5. The loop walks one eighth, (0,5), (1,5), (2,5), (3,4), and
// mirrors it into the other seven. Like draw_disc it needs a delegate.
void emap_impasto::draw_ring(int h, int v, uint32_t colour) {
    ImageBuffer& image = preview_delegate->getPreviewImageBufer();
    if (image.pixels == nullptr) return;
    const auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height))
            image.pixels[size_t(y) * image.width + x] = colour;
    };
    int x = 0, y = 5, d = 1 - 5;
    while (x <= y) {
        for (const auto& [a, b] : {std::pair{x, y}, {y, x}}) {
            plot(h + a, v + b);
            plot(h - a, v + b);
            plot(h + a, v - b);
            plot(h - a, v - b);
        }
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

void emap_impasto::draw_snap_locations() {
    if (preview_delegate == nullptr) return;
    for (const snap_location& s : snap_locations) draw_ring(s.position.h, s.position.v, 0);
}

// Draws in layers: the sphere if it is dirty, then the snap rings, then the lights, and the
// delegate is told last, when the image is complete. Markers that moved need preview_dirty set,
// since only repainting the sphere erases their old pixels.
void emap_impasto::inval_the_preview() {
    if (preview_delegate == nullptr) return;
    if (preview_dirty) {
        display_emap_preview(preview_delegate->getPreviewImageBufer(), emap, emap_size, preview_scale);
        preview_dirty = false;
    }
    if (simple_direction_mode) draw_snap_locations();
    for (int i = 0; i < num_illuminants && i < Picture::kEmapSlots; ++i) {
        const Point p = illum_preview[i].position;
        draw_disc(p, illum_preview[i].rgb);
        // Three more rings, shifted up and left by a pixel, thicken the outline of the current
        // light.
        if (i == curr_illuminant) {
            draw_ring(p.h - 1, p.v - 1, 0);
            draw_ring(p.h - 1, p.v, 0);
            draw_ring(p.h, p.v - 1, 0);
        }
        draw_ring(p.h, p.v, 0);
    }
    preview_delegate->notifyPreviewDraw(*this);
}

void emap_impasto::pack_emap_impasto(Picture::packed_emap_impasto* record) const { pack_values(record); }

// Finds the 4.12 scale that brings the brightest channel to 4096: a maximum of 8192 gives 2048, or
// one half. The map must have emap_size entries each way. A null map gives 0, an empty or dark one
// 256.
short emap_impasto::compute_emap_maximum(const Picture::emap_entry* map) const {
    if (map == nullptr) return 0;
    const int n = emap_size;
    if (n <= 0) return 256;
    // The sums in int: two 4.12 values reach 65534, beyond 16 bits.
    int most = 0;
    for (size_t i = 0; i < size_t(n) * size_t(n); ++i) {
        const Picture::emap_entry& e = map[i];
        for (int k = 1; k < 4; ++k) most = std::max(most, int(e.e[0]) + int(e.e[k]));
    }
    if (most <= 0) return 256;
    // 2^24 / most, so that the brightest channel shows at full intensity. For
    // a dim map (most <= 512) that exceeds 16 bits: the scale is held at 32767
    // (about x 8), the largest the preview's 16-bit scale can carry; such a
    // map shows brightened eight times rather than wrapped to a wrong value.
    return short(std::min(16777216 / most, 32767));
}

// The scale is read from the map as it stands, so the map has to be computed before this call.
void emap_impasto::impasto_init() {
    preview_scale = compute_emap_maximum(emap);
    recompute_illum();
}

void emap_impasto::rec() const {
    const int n = std::clamp<int>(num_illuminants, 0, Picture::kEmapSlots);
    // Eight more than the bytes put below, which are 14 ahead of the lights and 30 for each: two
    // lights announce 82 and put 74. A field added below must be counted here too.
    token_put_header(nullptr, kImpastoLightingToken, uint32_t(22 + 30 * n));
    const auto put16 = [](int16_t v) { token_put_to(nullptr, &v, 2, 1); };
    const auto putf = [](float v) { token_put_to(nullptr, &v, 4, 4); };
    put16(amount);
    put16(shine);
    put16(picture);
    put16(reflection);
    putf(exposure);
    // The clamped count is recorded, so it agrees with the number of lights that follow. A light's
    // kind is not part of the line.
    put16(int16_t(n));
    for (int i = 0; i < n; ++i) {
        const Picture::illuminant& l = illuminants[i];
        putf(l.brightness);
        put16(l.concentration);
        for (float d : l.direction) putf(d);
        for (float c : l.color) putf(c);
    }
}
