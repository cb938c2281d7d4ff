// Pixel tables of the second group of layer composite methods: dye absorption, reverse out,
// multiply, z-buffer, screen, overlay, soft light, hard light, difference and gel cover.
#include "combine_test_support.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using namespace combine_test;

using CombineSecondGroup = CombineTest;

// Dye absorption: the subtractive mix on the host's tables; only mask_flat skips s = 255.
TEST_F(CombineSecondGroup, DyeAbsorptionTable) {
    // Each row holds variant, opacity, destination, source and expected result, the pixels written
    // as top byte, R, G, B. A zero weight does not mean an unchanged pixel in this family: at
    // opacity 0 the destination 200, 100, 50 comes out as 201, 101, 51, because the channels still
    // pass through the tables, and unmask_norm over a destination top byte of 0 gives the same. An
    // early return for weight 0, harmless in the multiply or screen tables, would break these
    // rows. With both pixels transparent, mask_flat_alpha expects 0xFFFFFFFF here and in gel
    // cover, but 0xFF000000 in the other eight tables.
    CheckFamily(RIP::CombineFamily::dye, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40774A29},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28916241},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AC5E30},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x4086502B},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40774A29},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AC5E30},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x4086502B},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x4046331F},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x4097572E},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x405D3E24},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C96533},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x402C2519},
        // transparent source skipped bit for bit
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        // d = 0 still goes through the tables
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C96533},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF2C2519},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x002C251A},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF133557},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00010101},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00010101},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80336597},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00808080},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x002D3230},
        // nothing covers: transparent, density[0]
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFFFFFFFF},
        {V::mask_norm, 0xFFFF, 0x00C86432, 0x00326496, 0x00C96533},
        // d = 0 still goes through the tables
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x00326496, 0x00C96533},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF},
    });
}

// Reverse out: X = 255 - D; the source colour is never read.
TEST_F(CombineSecondGroup, ReverseOutTable) {
    // The first rows show how the variants build their weight. At 0xC000 mask_flat multiplies the
    // opacity by (255 - 128) / 255, about 0.37, so red moves from 200 towards 55 and lands on
    // 0x92; invmask_flat uses 128 / 255 and lands on 0x91. The norm variants multiply further by
    // the destination's top byte, the inv variants by its complement. In mask_flat_alpha the
    // source colour does show where the destination does not cover: with top byte 0x20, red is 55
    // * 223/255 + 50 * 32/255, about 54 (0x36), and a wholly transparent destination yields the
    // source pixel itself.
    CheckFamily(RIP::CombineFamily::rev, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x4092796C},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28877671},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BB6940},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40A0735D},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x4091796C},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BA6941},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409F735D},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x405B8DA6},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AD6E4F},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40778389},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40379BCD},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF379BCD},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00389BCC},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF7F7F7F},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00808080},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x003694C6},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        // opaque source at full opacity: 255 - D
        {V::mask_flat, 0xFFFF, 0x00C86432, 0x00000000, 0x00379BCD},
        {V::mask_flat, 0xFFFF, 0x00C86432, 0x00FFFFFF, 0x00379BCD},  // whatever the source colour
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80FF8000, 0x80FF8000},
    });
}

// Multiply: X = (S D + 127) / 255.
TEST_F(CombineSecondGroup, MultiplyTable) {
    // For the usual pair at full weight, red is (50 * 200 + 127) / 255 = 39 (0x27) and blue (150 *
    // 50 + 127) / 255 = 29 (0x1D). The last row pins the 127: blue 1 times 128 gives 255 / 255 =
    // 1, where plain truncation would give 0. The norm and inv weights share out the flat one,
    // since 64 and 191 add up to 255: red falls from 200 by 15 in mask_norm, 45 in mask_inv and 60
    // in mask_flat. The mask_flat_alpha row with top byte 0x20 fits the unrounded product: 39.2
    // leads to 41, while 39 would lead to 40.
    CheckFamily(RIP::CombineFamily::mul, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x408C4D2A},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28825036},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40B95E30},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409B532C},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x408B4D2A},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40B95E30},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409B532C},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x404F3622},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AA592E},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x406E4226},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x4027271D},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF27271D},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x0028271D},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF193451},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00000000},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00808080},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00292F2D},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x0080FF01, 0x00FFFFFF, 0x0080FF01},  // white source: X = D
        {V::unmask_flat, 0xFFFF, 0x0080FF01, 0x00808080, 0x00408001},
    });
}

// Z-buffer: the pixel changes only where the source is deeper in front (30 R + 59 G + 11 B).
TEST_F(CombineSecondGroup, ZBufferTable) {
    // The usual destination 200, 100, 50 has depth 12450 and the source 50, 100, 150 only 9050, so
    // the variants that keep the top byte return the destination whatever their weight. In the
    // invmask_norm row the depths are 5792 and 15696, so the source is taken, and half opacity
    // lands midway: 32 and 144 give 88 (0x58). The comparison covers the whole pixel, never single
    // channels: 0xC51E00 wins with 7680 against 7650 although its red is lower. mask_flat_alpha
    // can change a pixel that loses the comparison, because the source still fills what a partly
    // transparent destination leaves uncovered, as in 0x60CCCCCC.
    CheckFamily(RIP::CombineFamily::zb, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28B7643D},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFFC86432},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00C86432},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF587088},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00B5643F},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        // equal depths (7650) leave the destination
        {V::unmask_flat, 0xFFFF, 0x00FF0000, 0x00C41E00, 0x00FF0000},
        {V::mask_flat, 0x4000, 0x00FF0000, 0x00C41E00, 0x00FF0000},  // at any opacity
        // one step deeper in front: taken
        {V::unmask_flat, 0xFFFF, 0x00FF0000, 0x00C51E00, 0x00C51E00},
        // brighter opaque destination: unchanged
        {V::mask_flat_alpha, 0x4000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0x4000, 0x80FFFFFF, 0x00000000, 0x60CCCCCC},
        {V::mask_flat_alpha, 0x4000, 0x00000000, 0x40FFFFFF, 0x00303030},
    });
}

// Screen: X = 255 - (255 - S)(255 - D) / 255, truncated.
TEST_F(CombineSecondGroup, ScreenTable) {
    // The truncation falls on the product before it is subtracted, so it rounds X up: red is 205 *
    // 55 / 255 = 44.2, cut to 44, giving 211 (0xD3) rather than 210. Truncating the final value
    // instead would lower the full-weight rows by one. In the variants that keep the top byte no
    // channel falls below the destination. mask_flat_alpha may go lower: red 200 becomes 187
    // (0xBB) in the second row, since the source's own 50 shows in the part the destination leaves
    // uncovered. The mask_inv row ends on blue 0xAA, not 0xAB, as its weight stays just short of
    // full.
    CheckFamily(RIP::CombineFamily::screen, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40CC7B5F},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28BB7865},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C96A3D},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40CB7554},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40CC7B60},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C96A3D},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40CB7554},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40D0928D},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40CA6F49},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40CE8676},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40D3A1AB},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFFD3A1AB},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00D3A1AA},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF5F7C97},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00BF99A8},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x0080FF01, 0x00000000, 0x0080FF01},  // black source: X = D
        {V::unmask_flat, 0xFFFF, 0x00123456, 0x00FFFFFF, 0x00FFFFFF},  // white source: 255
        {V::unmask_flat, 0xFFFF, 0x00808080, 0x00808080, 0x00C0C0C0},
    });
}

// Overlay: multiply or screen by the destination channel (511, not 510).
TEST_F(CombineSecondGroup, OverlayTable) {
    // The upper branch works out as 255 - (255 - S)(511 - 2D) / 255, with the quotient truncated.
    // For D = 200 and S = 50 that is 205 * 111 / 255 = 89, so X = 166 (0xA6); below 128 it is 2SD
    // / 255, as in 2 * 100 * 100 / 255 = 78 (0x4E). With 511 the factor at D = 128 is exactly 255,
    // which is why that row returns the source unchanged; 510 would make it 254. The price is at
    // the top end: D = 255 over a black source gives 254, so the row expecting 0xFEFEFE is
    // intended and not a rounding slip.
    CheckFamily(RIP::CombineFamily::overlay, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40BB5C35},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28AC5D40},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C56233},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40BF5E34},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40BB5C35},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C56233},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40BE5E34},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40AE5338},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C26034},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40B55836},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40A64E3A},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFFA64E3A},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00A64E3A},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF224872},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FEFEFE},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00000000},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00985146},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00808080, 0x00123456, 0x00123456},  // D = 128: X = S
        {V::unmask_flat, 0xFFFF, 0x007F80FF, 0x00FF0080, 0x00FE00FF},
        {V::mask_flat_alpha, 0xFFFF, 0x00404040, 0x00C0C0C0, 0x00606060},
    });
}

// Soft light: by the source channel; its floating-point form follows its own curve.
TEST_F(CombineSecondGroup, SoftLightTable) {
    // The full-weight integer rows work out as D - (128 - S)D / 510 for S below 128 and D + (S -
    // 128)(255 - D) / 510 from there on, quotients truncated: S = 50, D = 200 gives 200 - 30 = 170
    // (0xAA), and S = 150, D = 50 gives 50 + 8 = 58 (0x3A). The effect is thus gentle: black takes
    // white only to 191, and white lifts black only to 63. mask_flat_alpha cannot share this
    // arithmetic: S = 16 over an opaque D = 128 is expected to brighten to 184 (0xB8), where the
    // integer form would darken it to 100.
    CheckFamily(RIP::CombineFamily::soft_light, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40BD6235},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28C06841},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C56433},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C06334},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40BD6235},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C56433},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C06334},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40B16038},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C26334},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40B76136},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40AA5F3A},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFFAA5F3A},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00AA5F3A},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF234567},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00BFBFBF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x003F3F3F},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00CC6F48},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00123456, 0x00808080, 0x00123456},  // S = 128: X = D
        {V::unmask_flat, 0xFFFF, 0x00FF0080, 0x0000FFFF, 0x00BF3F9F},
        // transparent destination: the source with the opacity
        {V::mask_flat_alpha, 0x9000, 0xFF808080, 0x40102030, 0x94102030},
        {V::mask_flat_alpha, 0xFFFF, 0x00808080, 0x00102030, 0x00B8B0A8},
        {V::mask_flat_alpha, 0xFFFF, 0x40100804, 0x00F0F0F0, 0x002F3438},
        {V::mask_flat_alpha, 0xFFFF, 0x40C0C0C0, 0x00F0F0F0, 0x00DFDFDF},
    });
}

// Hard light: multiply or screen by the source channel (511, not 510).
TEST_F(CombineSecondGroup, HardLightTable) {
    // This is overlay with the two pixels exchanged, now chosen by S: 50 gives 2 * 50 * 200 / 255
    // = 78 (0x4E), and 150 over 50 gives 255 - 205 * 211 / 255 = 86 (0x56). The rows expecting
    // 0x00FE00FF and 0x00606060 repeat overlay rows with destination and source swapped, so a
    // change to the shared arithmetic must keep both tables in step. At S = 128 the factor 511 -
    // 2S is 255 and the destination comes back exactly. White over black stops at 254 for the same
    // reason, and the mirrored opaque overlay row, black over white, does too.
    CheckFamily(RIP::CombineFamily::hard_light, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x409A5C3F},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x288F5D49},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BD6235},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40A65E3C},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x409A5C40},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BD6235},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40A65E3C},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x406C534D},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40B16039},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40835846},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x404E4E56},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF4E4E56},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x004F4E56},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF2E587E},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FEFEFE},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00808080},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x004B515E},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00123456, 0x00808080, 0x00123456},  // S = 128: X = D
        {V::unmask_flat, 0xFFFF, 0x00FF0080, 0x007F80FF, 0x00FE00FF},
        {V::mask_flat_alpha, 0xFFFF, 0x00C0C0C0, 0x00404040, 0x00606060},
    });
}

// Difference: the weight scales the source, the channel becomes |V - D|; six variants
// round their weights.
TEST_F(CombineSecondGroup, DifferenceTable) {
    // Weight and result do not run in one direction here, because the source is scaled before the
    // subtraction. Blue, with S = 150 and D = 50, goes from 50 at weight 0 to 36 in mask_norm, 6
    // in mask_flat, 63 in unmask_flat at 0xC000 and 100 at full weight, passing zero near one
    // third. Blending D towards |S - D| = 100 would never drop below 50, so this family cannot
    // reuse the blend of the others. V is rounded: 150 * 0.75 = 112.5 counts as 113, hence 63
    // (0x3F), and 50 * 0.75 = 37.5 as 38, hence red 162 (0xA2).
    CheckFamily(RIP::CombineFamily::difference, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40B53F06},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28A7434E},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C35B24},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40BA4808},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40B53E06},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C35B24},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40BA4808},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40A2193F},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BF5116},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40AC2C22},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40960064},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF960064},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00960064},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF281008},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00890D6A},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00FF00FF, 0x403764CD},  // w = 0xFFFE: |S - D| exactly
        {V::unmask_flat, 0xFFFF, 0x40C86432, 0x00FF00FF, 0x403764CD},  // w = 0xFFFF: |S - D|
        {V::unmask_flat, 0x0000, 0x40C86432, 0x00FF00FF, 0x40C86432},  // w = 0 leaves each channel
        {V::invmask_flat, 0x7777, 0x40C86432, 0xC0FF00FF, 0x406E6428},
        {V::unmask_inv, 0x7777, 0x30C86432, 0xC0FF00FF, 0x3067642F},
    });
}

// Gel cover: moved towards the source by p, stained by q; exact at t = 0 and t = 0xFFFF.
TEST_F(CombineSecondGroup, GelCoverTable) {
    // Green shows the stain by itself, since source and destination are both 100 in the usual pair
    // and moving between them changes nothing: it dips to 84 in mask_flat and 87 in unmask_flat at
    // 0xC000, and is 100 again at both exact ends. An opaque source under mask_flat reaches only t
    // = 0xFFFE, hence 0x336596, one off in red and green from the exact source colour.
    // mask_flat_alpha also has its own coverage: its first row expects top byte 0x2A where the
    // other tables have 0x28, and a transparent destination gives 0x8F3A6A9B rather than the
    // source, so copying the source there would fail.
    CheckFamily(RIP::CombineFamily::gelcover, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40835439},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x2A98644B},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AE5E30},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x408E5634},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x4082533A},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AE5E30},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x408E5634},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x405A5764},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x409B5932},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x406F534A},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},  // t = 0 leaves the pixel
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40336596},  // t = 0xFFFE: p = 65532, q = 0
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF336596},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00346494},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF34516E},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x8F3A6A9B},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00A5A5A5},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00336596},
        // nothing covers: transparent, density[0]
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFFFFFFFF},
        // t = 0xFFFF: the source colour, top byte kept
        {V::unmask_flat, 0xFFFF, 0x40C86432, 0x80326496, 0x40326496},
        {V::unmask_norm, 0xFFFF, 0x01C86432, 0x80326496, 0x01C66433},
        {V::invmask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40C86432},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF},
    });
}

} // namespace
