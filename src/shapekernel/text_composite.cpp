// The text engine's composite method map, mixers and float-coverage scans.
// Each method runs its own loop over the row: the method is chosen once per call.
#include "shapekernel/text_composite.h"

#include <cmath>
#include <cstdlib>

#include "shapekernel/color_pattern.h"
#include "utility/blend_formulas.h"
#include "utility/hls.h"
#include "utility/pixel.h"
#include "utility/random.h"

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;
namespace pixel_detail = Zantiq::Orvella::Utility::pixel_detail;

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// Composites rows of pixels in place by a composite method, and mixes pattern colours into rows. A
// scan leaves at once for zero opacity, an empty row or an inert method, does method 0 in its own
// loop, and hands the others to TextDispatchRow, which picks one loop for the whole row. That loop
// takes each pixel's 16.16 weight, in most methods works out a blend colour from destination and
// source, and lets dtmix move the destination toward it. The pattern fills ask the pattern for a
// colour by pixel index and mix that in. Method 9 also reads the shared random seed.
int ChannelOf(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

uint32_t MaskByteOf(uint32_t p) { return p & 0xFF000000u; }

// Channels from F(d, s) with the given mask byte.
template <class F>
uint32_t PerChannelOf(uint32_t d, uint32_t s, uint32_t mask, F f) {
    // The results of f are shifted in without a clamp, so f must return 0 to 255; a negative or
    // larger value would spill into the higher channels and the mask byte.
    uint32_t out = mask;
    for (int shift = 0; shift <= 16; shift += 8) out |= uint32_t(f(ChannelOf(d, shift), ChannelOf(s, shift))) << shift;
    return out;
}

int LuminanceOf(uint32_t p) { return blend_formula::zbuffer_depth(ChannelOf(p, 16), ChannelOf(p, 8), ChannelOf(p, 0)); }

uint32_t HsbWordOf(uint32_t p) { return pixel_detail::rgb2hsb(p); }

uint32_t RgbOfHsbWord(uint32_t hsb) { return pixel_detail::hsb2rgb(hsb); }

// The blend colour B of a method, or false where the method leaves d.
bool TextBlendColour(int16_t method, uint32_t d, uint32_t s, uint32_t& b) {
    using namespace Zantiq::Orvella::Utility::blend_formula;
    switch (method) {
    case 2: // hue and saturation of s in d's HSB word, read back as HLS
        b = Utility::hsv2rgb(CPixel((HsbWordOf(s) & 0xFFFF0000u) | (HsbWordOf(d) & 0x0000FFFFu))).value;
        return true;
    case 3:
        b = reverse_out_word(d);
        return true;
    case 5:
        // Equal luminance leaves d as it is. b is set even then, but the caller reads it only when
        // the result is true.
        b = s;
        return LuminanceOf(s) > LuminanceOf(d);
    case 6: // d's HSB word with the brightness of s as its hue, read back as HLS
        // The brightness byte sits in bits 8 to 15 and moves to the top: a word of 0x11223300 for
        // s puts 0x33 above the low three bytes of d's word.
        b = Utility::hsv2rgb(CPixel((((HsbWordOf(s) >> 8) & 0xFF) << 24) | (HsbWordOf(d) & 0x00FFFFFFu))).value;
        return true;
    case 11:
        // Here and in the per-channel cases below, b carries the mask byte of s, but dtmix passes
        // it on only at a weight of 65536 or more; under that the destination keeps its own.
        b = PerChannelOf(d, s, MaskByteOf(s), multiply<ProductRounding::shift_by_256>);
        return true;
    case 12:
        b = PerChannelOf(d, s, MaskByteOf(s), screen);
        return true;
    case 13:
        b = PerChannelOf(d, s, MaskByteOf(s), overlay);
        return true;
    case 14:
        b = PerChannelOf(d, s, MaskByteOf(s), soft_light);
        return true;
    case 15:
        b = PerChannelOf(d, s, MaskByteOf(s), hard_light);
        return true;
    case 17:
        b = PerChannelOf(d, s, MaskByteOf(s), darken);
        return true;
    case 18:
        b = PerChannelOf(d, s, MaskByteOf(s), lighten);
        return true;
    case 21:
        b = RgbOfHsbWord(hsb_recombine<kHueBytes>(HsbWordOf(d), HsbWordOf(s)) | (d >> 24));
        return true;
    case 22: {
        const uint32_t hs = HsbWordOf(s);
        if ((hs & kHsbSaturation) == 0) return false;
        b = RgbOfHsbWord(hsb_recombine<kSaturationBytes>(HsbWordOf(d), hs) | (d >> 24));
        return true;
    }
    case 23:
        b = RgbOfHsbWord(hsb_recombine<kColorBytes>(HsbWordOf(d), HsbWordOf(s)) | (d >> 24));
        return true;
    case 24:
        b = RgbOfHsbWord(hsb_recombine<kLuminosityBytes>(HsbWordOf(d), HsbWordOf(s)) | (d >> 24));
        return true;
    default:
        return false;
    }
}

// Methods the scans leave alone, and those outside the table.
bool TextMethodInert(int16_t method) {
    // Method 0 is not listed because the scans handle it before they dispatch. 25 counts as
    // outside here, although convert_composite_method has an entry for it.
    switch (method) {
    case 1: case 4: case 7: case 8: case 10: case 16: case 20:
        return true;
    default:
        return method < 0 || method > 24;
    }
}

// One pixel of a non-normal method at weight w.
template <int16_t Method>
void ComposeTextPixel(CPixel& dst, uint32_t s, int32_t w) {
    const uint32_t d = dst.value;
    if constexpr (Method == 9) {
        // The pixel is replaced whole or not at all, mask byte included, so the weight acts as a
        // probability: r runs from 0 to 65535, and a w of 32767 lets half of those values through.
        Utility::rnd();
        const int32_t r = (Utility::seed >> 12) & 0xFFFF;
        if (r <= w) dst = s;
    } else if constexpr (Method == 19) {
        // The weight scales the source channel before the difference is taken, so dtmix is not
        // used: a w of 32768 turns an sc of 200 into 100.
        dst = PerChannelOf(d, s, MaskByteOf(d), [w](int dc, int sc) {
            return int(blend_formula::difference(dc, int((int64_t(w) * sc + 32768) >> 16)));
        });
    } else {
        uint32_t b = 0;
        if (TextBlendColour(Method, d, s, b)) dst = dtmix(CPixel(d), CPixel(b), w);
    }
}

// The row loop of one method; Weight(i) gives pixel i's 16.16 weight.
template <int16_t Method, class Weight>
void TextMethodRow(CPixel* dst, const CPixel* src, int16_t count, Weight weight) {
    for (int i = 0; i < count; ++i) ComposeTextPixel<Method>(dst[i], src[i].value, weight(i));
}

template <class Weight>
void TextDispatchRow(int16_t method, CPixel* dst, const CPixel* src, int16_t count, Weight weight) {
    switch (method) {
// Each case turns the runtime method into a template argument, so the choice inside
// ComposeTextPixel is settled at compile time. A method added to TextBlendColour needs a line here
// too, or it falls to the default and does nothing.
#define ORVELLA_TEXT_METHOD(m) \
    case m:                    \
        TextMethodRow<m>(dst, src, count, weight); \
        break;
        ORVELLA_TEXT_METHOD(2) ORVELLA_TEXT_METHOD(3) ORVELLA_TEXT_METHOD(5) ORVELLA_TEXT_METHOD(6)
        ORVELLA_TEXT_METHOD(9) ORVELLA_TEXT_METHOD(11) ORVELLA_TEXT_METHOD(12) ORVELLA_TEXT_METHOD(13)
        ORVELLA_TEXT_METHOD(14) ORVELLA_TEXT_METHOD(15) ORVELLA_TEXT_METHOD(17) ORVELLA_TEXT_METHOD(18)
        ORVELLA_TEXT_METHOD(19) ORVELLA_TEXT_METHOD(21) ORVELLA_TEXT_METHOD(22) ORVELLA_TEXT_METHOD(23)
        ORVELLA_TEXT_METHOD(24)
#undef ORVELLA_TEXT_METHOD
    default:
        break;
    }
}

// Rounds to the nearest 16.16 value for v of zero or more: 1.0 gives 65536 and 0.25 gives 16384.
int32_t TextFixedOpacity(double v) { return int32_t(std::trunc(v * 65536.0 + 0.5)); }

// The colour channels of a moved toward b by e of 32768; a's mask byte.
uint32_t TextMixChannels(uint32_t a, uint32_t b, int32_t e) {
    return PerChannelOf(a, b, MaskByteOf(a), [e](int ac, int bc) {
        // 16384 is half of 32768 and rounds the step: from 10 toward 21 at e = 16384 the step is
        // 5.5, which becomes 6 and gives 16. The clamp matters only for an e outside 0 to 32768.
        const int c = ac + (((bc - ac) * e + 16384) >> 15);
        return c < 0 ? 0 : (c > 255 ? 255 : c);
    });
}

// A pattern colour interpolated into d at t (0 < t < 1), keeping d's mask byte.
uint32_t TextInterpolate(uint32_t d, uint32_t p, float t) {
    return PerChannelOf(d, p, MaskByteOf(d), [t](int dc, int pc) { return int(std::trunc(dc + 0.5f + (pc - dc) * t)); });
}

} // namespace


int16_t convert_composite_method(int16_t method) {
    // Several methods share a kind: 1, 4, 11 and 25 all give 6. Zero serves both as the kind of
    // method 0 and as the answer for methods without one of their own.
    static constexpr int16_t kKinds[26] = {0, 6, 1, 2, 6, 3, 4, 0, 0, 5, 0, 6, 7, 8, 9, 10, 0, 11, 12, 13, 0, 14, 15, 16, 17, 6};
    return (method < 0 || method > 25) ? 0 : kKinds[method];
}

CPixel dtmix(CPixel a, CPixel b, int32_t w) {
    // The two ends return a whole pixel, so b's mask byte comes through here and in no other case.
    if (w >= 65536) return b;
    if (w <= 0) return a;
    // Halving the weight gives the 15-bit scale of TextMixChannels; 65535 becomes 32767, just
    // short of the full step.
    return TextMixChannels(a.value, b.value, w >> 1);
}

CPixel dtmix(CPixel a, CPixel b, float t) { return dtmix(a, b, TextFixedOpacity(double(t))); }

CPixel Blend(CPixel a, CPixel b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return TextInterpolate(a.value, b.value, t);
}

void dtcomposite_scan(int16_t method, float opacity, CPixel* dst, const CPixel* src, const float* coverage,
                      int16_t count) {
    if (opacity == 0.0f || count <= 0 || TextMethodInert(method)) return;
    if (method == 0) {
        for (int i = 0; i < count; ++i) {
            const float t = coverage[i] * opacity;
            // Full weight copies the source pixel with its mask byte, while a partial weight keeps
            // the destination's mask byte.
            if (t >= 1.0f)
                dst[i] = src[i];
            else if (t > 0.0f)
                dst[i] = Blend(dst[i], src[i], t);
        }
        return;
    }
    TextDispatchRow(method, dst, src, count, [&](int i) { return TextFixedOpacity(double(coverage[i] * opacity)); });
}

void dtcomposite_scan8(int16_t method, int32_t opacity, CPixel* dst, const CPixel* src,
                       const unsigned char* coverage, int16_t count) {
    if (opacity == 0 || count <= 0 || TextMethodInert(method)) return;
    // Three bits are dropped so that the product in weight fits 32 bits: at full opacity it is at
    // most 32767 * 8192.
    const uint32_t o = uint32_t(opacity) >> 3;
    // Coverage 128 at opacity 32768 gives 16448 * 4096 >> 12 = 16448, about a quarter of 65536.
    auto weight = [&](int i) { return int32_t((((uint32_t(coverage[i]) * 257u) >> 1) * o) >> 12); };
    if (method == 0) {
        for (int i = 0; i < count; ++i) {
            // Full opacity has its own path because weight reaches only 65534 for coverage 255,
            // which would keep the destination's mask byte; here such a pixel is copied whole.
            if (opacity == 65536) {
                const unsigned c = coverage[i];
                if (c == 255)
                    dst[i] = src[i];
                else if (c != 0)
                    dst[i] = dtmix(dst[i], src[i], int32_t(257 * c));
            } else {
                dst[i] = dtmix(dst[i], src[i], weight(i));
            }
        }
        return;
    }
    TextDispatchRow(method, dst, src, count, weight);
}

void dtcomposite_scan32(int16_t method, int32_t opacity, CPixel* dst, const CPixel* src, int16_t count) {
    if (opacity == 0 || count <= 0 || TextMethodInert(method)) return;
    const uint32_t o = uint32_t(opacity) >> 3;
    // The source's mask byte counts absence: 0 gives 65535 and 255 gives 0.
    auto presence = [&](int i) { return 65535u - 257u * (src[i].value >> 24); };
    auto weight = [&](int i) { return int32_t(((presence(i) >> 1) * o) >> 12); };
    if (method == 0) {
        for (int i = 0; i < count; ++i) {
            const uint32_t m = src[i].value >> 24;
            if (m == 255) continue;
            if (opacity == 65536)
                dst[i] = m == 0 ? src[i] : dtmix(dst[i], src[i], int32_t(presence(i)));
            else
                dst[i] = dtmix(dst[i], src[i], weight(i));
        }
        return;
    }
    TextDispatchRow(method, dst, src, count, weight);
}

void CompositePattern(float opacity, CPixel* dst, const unsigned char* mask, int16_t count,
                      const CColorPatternWithOffset& pattern) {
    // Folds the division by 255 into the opacity once for the row; mask 55 at opacity 0.5 then
    // gives t of about 0.39.
    const float k = opacity * 0.003921569f;
    for (int16_t i = 0; i < count; ++i) {
        if (mask[i] == 255) continue;
        const float t = float(255 - mask[i]) * k;
        if (t < 1e-10f) continue;
        CPixel p = 0;
        pattern.GetColor(i, p);
        // A full pixel takes the pattern's colour with its mask byte cleared to 0, while a partial
        // one keeps the mask byte already in the row.
        dst[i] = t >= 1.0f ? CPixel(p.value & 0x00FFFFFFu) : CPixel(TextInterpolate(dst[i].value, p.value, t));
    }
}

void CompositePatternFixed(float opacity, CPixel* dst, const int32_t* coverage, int16_t count,
                           const CColorPatternWithOffset& pattern) {
    // Coverage is 16.16, so 65536 at opacity 1 gives exactly t = 1.
    const double k = double(opacity) / 65536.0;
    for (int16_t i = 0; i < count; ++i) {
        if (coverage[i] <= 0) continue;
        const float t = float(coverage[i] * k);
        if (t < 1e-10f) continue;
        CPixel p = 0;
        pattern.GetColor(i, p);
        dst[i] = t >= 1.0f ? CPixel(p.value & 0x00FFFFFFu) : CPixel(TextInterpolate(dst[i].value, p.value, t));
    }
}

// The mask byte is coverage in both paths: 255 full, 0 nothing. The partial
// path scales the byte to 16 bits (x 257) before weighting, as the byte scan
// does, so that full coverage at opacity just below 1 is nearly the colour.
void dtcomposite_flat_color(float opacity, CPixel* dst, const CColorPatternWithOffset& pattern,
                            const unsigned char* mask, int16_t count) {
    if (opacity == 0.0f) return;
    if (opacity == 1.0f) {
        for (int16_t i = 0; i < count; ++i) {
            if (mask[i] == 0) continue;
            CPixel p = 0;
            pattern.GetColor(i, p);
            // Mixing directly, not through dtmix, keeps the destination's mask byte even at full
            // coverage. The step is then 32767 of 32768, and rounding still lands on the pattern's
            // colour.
            dst[i] = TextMixChannels(dst[i].value, p.value, int32_t(257u * mask[i]) >> 1);
        }
        return;
    }
    const int32_t o = TextFixedOpacity(double(opacity)) >> 3;
    for (int16_t i = 0; i < count; ++i) {
        const int32_t w = int32_t((((uint32_t(mask[i]) * 257u) >> 1) * uint32_t(o)) >> 12);
        if (w <= 0) continue;
        CPixel p = 0;
        pattern.GetColor(i, p);
        dst[i] = dtmix(dst[i], p, w);
    }
}

} // namespace Zantiq::Orvella::ShapeKernel
