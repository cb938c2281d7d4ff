// Channel flips and the three-shear rotation of channel values.
#include "masks/channel_transform.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "resources/alerts.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Masks {

namespace {


// Flips and rotates channel values by building a new database beside the old one and swapping it
// in only once it is complete, so a failure leaves the channel as it was. A rotation is first
// planned, which fixes its sizes and shear factors, and then carried out as a shear by rows, one
// by columns and one by rows, each line moved by the same fractional shift routine. The
// picture-wide calls build the results for all of a holder's channels before replacing any.
// Databases are sized in columns of four values, rounded up, so a width of 10 takes 3.
short transform_store_columns(int width) { return short(std::max((width + 3) / 4, 1)); }

bool transform_run_done(RIP::PixelStatus status) { return status == RIP::PixelStatus::done; }

// Zeroed byte or word buffers that report a refused allocation instead of
// throwing.
template <class T> bool transform_reserve(std::vector<T>& line, size_t n) {
    try {
        line.assign(n, T(0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Puts a new database in place of the channel's, keeping the handle's flag
// and owner.
void replace_channel_database(user_mask* channel, Picture::picture_database& result) {
    // The flag and owner must be read first, because the assignment below overwrites the whole
    // handle, including both of them.
    const bool enabled = channel->database.enabled;
    Picture::picture* owner = channel->database.owner;
    if (channel->database.valid()) channel->database.dispose();
    channel->database.release();
    channel->database = result;
    channel->database.enabled = enabled;
    channel->database.owner = owner;
    // The channel's handle now refers to the new database, so this one lets go of it without
    // disposing of it.
    result.release();
}

// The flipped values of a channel in a new database (`result`).
bool build_flip(user_mask* channel, bool horizontal, int width, int height, ChannelDatabaseMaker& maker,
                Picture::picture_database& result) {
    // Sizes and row numbers are passed to the database as short, so anything above 32767 is
    // refused before the casts.
    if (channel == nullptr || !channel->database.valid() || width < 1 || height < 1 || width > 32767 ||
        height > 32767)
        return false;
    std::vector<uint8_t> row, reversed;
    if (!transform_reserve(row, size_t(width)) || !transform_reserve(reversed, size_t(width))) return false;
    if (!maker.make(result, channel->database.owner, transform_store_columns(width), short(height), channel->database) ||
        !result.valid())
        return false;
    RIP::IPictureDatabase* from = channel->database.get();
    RIP::IPictureDatabase* to = result.get();
    for (int y = 0; y < height; ++y) {
        if (!transform_run_done(from->pb_get_mask_packed(short(y), 0, short(width), row.data(), false))) return false;
        if (horizontal) {
            std::reverse_copy(row.begin(), row.end(), reversed.begin());
            if (!transform_run_done(to->pb_put_mask_packed(short(y), 0, short(width), reversed.data()))) return false;
        } else if (!transform_run_done(to->pb_put_mask_packed(short(height - 1 - y), 0, short(width), row.data()))) {
            return false;
        }
    }
    return true;
}

// The sizes and steps of a rotation of a width x height content.
struct ChannelShears {
    // Set when the content is first turned by 180 degrees, which leaves the shears an angle of at
    // most a quarter turn either way.
    bool half_turn = false;
    bool negative = false;
    // s and t are the sine and the half-angle tangent with the sign of the angle; T is the tangent
    // without the sign, used for sizes and starting shifts.
    double s = 0, t = 0, T = 0;
    // W1 is the width after the first shear, H2 the height after the second and W3 the width after
    // the third; H is unchanged by the first and W1 by the second.
    int W = 0, H = 0, W1 = 0, H2 = 0, W3 = 0;
};

// Fills the plan for a W x H content, or returns false if the angle is not finite or a size falls
// outside 1 to 32767. After a refusal the plan may be partly filled and must not be used.
bool plan_channel_shears(double angle, int W, int H, ChannelShears& plan) {
    if (!std::isfinite(angle) || W < 1 || H < 1 || W > 32767 || H > 32767) return false;
    constexpr double pi = std::numbers::pi;
    // Into (-pi, pi] without a loop whose length depends on the angle.
    angle = std::remainder(angle, 2 * pi);
    if (angle <= -pi) angle += 2 * pi;
    double a = angle;
    // Beyond a quarter turn the angle is split into a half turn and a remainder: 120 degrees
    // becomes a half turn and -60 degrees. This keeps the half-angle tangent within about -1 to 1,
    // so the sheared widths stay moderate.
    if (angle > pi / 2) {
        plan.half_turn = true;
        a = angle - pi;
    } else if (angle < -pi / 2) {
        plan.half_turn = true;
        a = angle + pi;
    }
    // Snapped to a fine grid, so angles a whole number of turns (or a half
    // turn) apart, which the reduction leaves a rounding error apart, give
    // the same result.
    constexpr double grid = 4294967296.0; // 2^32 steps a radian
    a = std::round(a * grid) / grid;
    plan.negative = a < 0;
    plan.s = std::sin(a);
    plan.t = std::tan(a / 2);
    const double S = std::sin(std::fabs(a)), C = std::cos(std::fabs(a));
    plan.T = std::tan(std::fabs(a) / 2);
    // For 30 degrees and a 100 x 50 content, T is about 0.268, S is 0.5 and C about 0.866, which
    // gives w1 = 114, h2 = 94 and w3 = 112. The added 1 leaves room for the extra value a
    // fractional shift produces.
    const double w1 = std::trunc(1 + W + plan.T * H);
    const double h2 = std::trunc(S * W + 1 + C * H);
    const double w3 = std::trunc(1 + S * H + C * W);
    // Sizes that would not fit the 16-bit sizes of a database are refused.
    for (double size : {w1, h2, w3})
        if (!(size >= 1 && size <= 32767)) return false;
    plan.W = W, plan.H = H;
    plan.W1 = int(w1), plan.H2 = int(h2), plan.W3 = int(w3);
    return true;
}

} // namespace

bool ChannelDatabaseMaker::make(Picture::picture_database& db, Picture::picture* owner, short columns, short rows,
                                Picture::picture_database& model) {
    return Picture::picture_database::new_database(db, owner, columns, rows, model) && db.valid();
}

// One shared maker, created on first use; callers get a reference and do not own it.
ChannelDatabaseMaker& ChannelDatabaseMaker::standard() {
    static ChannelDatabaseMaker maker;
    return maker;
}

// Moves a line by a fractional distance, blending neighbours linearly. Input 10, 20, 30 shifted by
// 0.5 into five outputs gives 10, 15, 25, 30 and then the fill. The end values are copied rather
// than blended with the fill, so the line's edges stay hard.
void shift_channel_line(const uint8_t* in, int count, double shift, uint8_t* out, int outputs, uint8_t fill) {
    std::fill(out, out + std::max(outputs, 0), fill);
    if (count < 1 || outputs < 1 || !std::isfinite(shift)) return;
    const double whole = std::floor(shift);
    // Shifts past either end leave only the fill.
    if (whole >= double(outputs) || whole <= -double(count)) return;
    const int n = int(whole);
    const double g = shift - whole;
    const int first = std::max(n, 0);
    const int end = std::max(std::min(count + n, outputs), 0);
    if (g == 0) {
        for (int p = first; p < end; ++p) out[p] = in[p - n];
        return;
    }
    auto input = [&](int k) { return k >= 0 && k < count; };
    if (first < outputs && input(first - n)) out[first] = in[first - n];
    // Starting one past the first output guarantees that in[p - n - 1] exists, and end keeps p - n
    // below count.
    for (int p = first + 1; p < end; ++p) {
        const double here = in[p - n], before = in[p - n - 1];
        out[p] = uint8_t(int(here + (before - here) * g));
    }
    // A fractional shift spreads the line over one more output, which takes the last input. If the
    // line was cut off by the output size, last equals outputs and nothing is written.
    const int last = std::max(end, first + 1);
    if (last < outputs && input(last - n - 1)) out[last] = in[last - n - 1];
}

namespace {

// The rotated content in a new database (`result`); `area` is left alone.
bool build_rotation(user_mask* channel, const ChannelShears& plan, uint8_t fill, ChannelDatabaseMaker& maker,
                    Picture::picture_database& result) {
    if (channel == nullptr || !channel->database.valid()) return false;
    const int W = plan.W, H = plan.H, W1 = plan.W1, H2 = plan.H2, W3 = plan.W3;
    // The same buffers serve all three passes, so each is sized for the longest line it will hold:
    // rows of W and W1 and columns of H going in, lines of W1, H2 and W3 coming out.
    const size_t in_length = size_t(std::max({H, W, W1}));
    const size_t out_length = size_t(std::max({W1, H2, W3}));
    std::vector<uint8_t> line, reversed, shifted;
    std::vector<uint32_t> words;
    if (!transform_reserve(line, in_length) || !transform_reserve(reversed, in_length) ||
        !transform_reserve(shifted, out_length) || !transform_reserve(words, std::max(in_length, out_length)))
        return false;
    Picture::picture* owner = channel->database.owner;
    RIP::IPictureDatabase* source = channel->database.get();

    // First shear, by rows.
    Picture::picture_database first;
    if (!maker.make(first, owner, transform_store_columns(W1), short(H), channel->database)) return false;
    // For a negative angle the shifts start at their largest and fall to 0, so no row moves left
    // of column 0 whatever the sign. At 30 degrees with H = 50 they run from 0 to about 13.1.
    double u = plan.negative ? (H - 1) * plan.T : 0.0;
    for (int y = 0; y < H; ++y) {
        const uint8_t* input = line.data();
        if (!plan.half_turn) {
            if (!transform_run_done(source->pb_get_mask_packed(short(y), 0, short(W), line.data(), false))) return false;
        } else {
            // Taking the rows from the bottom up and reversing each one makes the half turn
            // without a pass of its own.
            if (!transform_run_done(source->pb_get_mask_packed(short(H - 1 - y), 0, short(W), line.data(), false)))
                return false;
            std::reverse_copy(line.begin(), line.begin() + W, reversed.begin());
            input = reversed.data();
        }
        shift_channel_line(input, W, u, shifted.data(), W1, fill);
        if (!transform_run_done(first->pb_put_mask_packed(short(y), 0, short(W1), shifted.data()))) return false;
        u += plan.t;
    }

    // Second shear, by columns (the values in byte 3 of words).
    Picture::picture_database second;
    if (!maker.make(second, owner, transform_store_columns(W1), short(H2), channel->database)) return false;
    // For a positive angle the leftmost column moves down furthest: with W = 100 and 30 degrees,
    // column 0 moves by 49.5 and column 99 by 0. Later columns get negative shifts, but there the
    // first shear has left content only in the lower rows.
    double v = plan.negative ? (H - 1) * plan.s * plan.T : (W - 1) * plan.s;
    for (int x = 0; x < W1; ++x) {
        if (!transform_run_done(first->pb_get_mask_column(0, short(x), short(H), words.data(), 3))) return false;
        for (int k = 0; k < H; ++k) line[size_t(k)] = uint8_t(words[size_t(k)] >> 24);
        shift_channel_line(line.data(), H, v, shifted.data(), H2, fill);
        for (int k = 0; k < H2; ++k) words[size_t(k)] = uint32_t(shifted[size_t(k)]) << 24;
        if (!transform_run_done(second->pb_put_mask_column(0, short(x), short(H2), words.data(), 3))) return false;
        v -= plan.s;
    }
    // Disposed of before the result is made, so at most two of the three new databases exist at
    // once.
    first.dispose();

    // Third shear, by rows, into the result.
    if (!maker.make(result, owner, transform_store_columns(W3), short(H2), channel->database)) return false;
    // The starting shift takes back the sideways drift of the earlier shears. At 30 degrees with W
    // = 100 it is about -13.3, so the corner that reached row 0 at column 99 lands near column
    // 85.7, which is 99 times the cosine.
    double w = plan.negative ? plan.T * (H2 - 1) - (W - 1) * plan.s * plan.t : -((W - 1) * plan.s * plan.t);
    for (int y = 0; y < H2; ++y) {
        if (!transform_run_done(second->pb_get_mask_packed(short(y), 0, short(W1), line.data(), false))) return false;
        shift_channel_line(line.data(), W1, w, shifted.data(), W3, fill);
        if (!transform_run_done(result->pb_put_mask_packed(short(y), 0, short(W3), shifted.data()))) return false;
        w += plan.t;
    }
    second.dispose();
    return true;
}

// Keeps the centre and takes the planned sizes: a 100 x 50 area at the origin, planned as 112 x
// 94, becomes top -22, left -6, bottom 72, right 106.
Rect rotated_area(const Rect& area, const ChannelShears& plan) {
    const int cy = (area.top + area.bottom) / 2, cx = (area.left + area.right) / 2;
    return Rect{int16_t(cy - plan.H2 / 2), int16_t(cx - plan.W3 / 2), int16_t(cy + plan.H2 / 2),
                int16_t(cx + plan.W3 / 2)};
}

// Disposes of what a failed build made, so no half-made database stays.
void drop_transform_result(Picture::picture_database& db) {
    // Handles that no build reached hold no database, so they are only released.
    if (db.valid()) db.dispose();
    db.release();
}

std::vector<user_mask*> transformed_channels_of(Picture::picture* holder) {
    std::vector<user_mask*> all;
    if (holder == nullptr) return all;
    // The list is circular, ending where it meets its own head. A null or empty holder gives no
    // channels, which the caller below treats as success.
    for (Utility::queue* q = holder->user_masks.next; q != &holder->user_masks; q = q->next)
        all.push_back(user_mask::FromLink(q));
    return all;
}

// Builds one result per channel; on the first failure every result made is
// dropped and the alert shown. Otherwise every channel takes its result.
template <class Build> bool transform_every_channel(Picture::picture* holder, Build build) {
    const std::vector<user_mask*> all = transformed_channels_of(holder);
    std::vector<Picture::picture_database> results(all.size());
    for (size_t k = 0; k < all.size(); ++k) {
        if (!build(all[k], results[k])) {
            for (Picture::picture_database& db : results) drop_transform_result(db);
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
    }
    // Replacement starts only after every build has succeeded, so the channels never end up partly
    // transformed. The price is that old and new databases of all channels exist together until
    // here.
    for (size_t k = 0; k < all.size(); ++k) replace_channel_database(all[k], results[k]);
    return true;
}

} // namespace

bool flip_channel(user_mask* channel, bool horizontal, int width, int height, ChannelDatabaseMaker& maker) {
    Picture::picture_database result;
    if (!build_flip(channel, horizontal, width, height, maker, result)) {
        drop_transform_result(result);
        return false;
    }
    replace_channel_database(channel, result);
    return true;
}

bool rotate_channel(user_mask* channel, double angle, Rect& area, uint8_t fill, ChannelDatabaseMaker& maker) {
    ChannelShears plan;
    // Only the size of the area matters to the shears; the values are read from row 0, column 0 of
    // the channel.
    if (!plan_channel_shears(angle, area.right - area.left, area.bottom - area.top, plan)) return false;
    Picture::picture_database result;
    if (!build_rotation(channel, plan, fill, maker, result)) {
        drop_transform_result(result);
        return false;
    }
    replace_channel_database(channel, result);
    // The area changes only on success, so after a false return it still matches the unchanged
    // channel.
    area = rotated_area(area, plan);
    return true;
}

bool flip_picture_channels(Picture::picture* holder, bool horizontal, ChannelDatabaseMaker& maker) {
    const Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr) return false;
    // The main canvas gives the size for every channel, whichever picture holds them.
    const int width = main->width, height = main->height;
    return transform_every_channel(holder, [&](user_mask* channel, Picture::picture_database& result) {
        return build_flip(channel, horizontal, width, height, maker, result);
    });
}

bool rotate_picture_channels(Picture::picture* holder, double angle, ChannelDatabaseMaker& maker) {
    const Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr || holder == nullptr) return false;
    ChannelShears plan;
    if (!plan_channel_shears(angle, main->width, main->height, plan)) {
        // A size that cannot be planned is a failure only if there are channels to rotate; a
        // holder without channels gets true and no alert.
        if (!emptyqueue(&holder->user_masks)) (void)stop_alert(kOutOfMemoryAlert);
        return emptyqueue(&holder->user_masks);
    }
    return transform_every_channel(holder, [&](user_mask* channel, Picture::picture_database& result) {
        // The corners that the turned content leaves uncovered are filled with 0.
        return build_rotation(channel, plan, 0, maker, result);
    });
}

} // namespace Zantiq::Orvella::Masks
