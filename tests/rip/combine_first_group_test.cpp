// Pixel tables of the first group of layer composite methods (normal, dissolve, darken,
// lighten and the hue-space methods) and of the procedures outside the families.
#include "combine_test_support.h"

#include <algorithm>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using namespace combine_test;

using CombineFirstGroup = CombineTest;

// Normal below full opacity: X = S; mask_flat skips s = 255 and uses w = op at s = 0.
TEST_F(CombineFirstGroup, NormalTable) {
    // Columns are variant, opacity, destination, source and expected pixel; a top byte of 0 is
    // opaque, 0xFF transparent. With s and d the top bytes, the mask variants scale the opacity by
    // 255 - s, the invmask ones by s, and norm and inv by d and 255 - d. In the first row w = 127
    // * 257 * 0xC000 >> 16 = 24479 of 65536, so red moves from 200 towards 50 and stops at 143.97,
    // rounded to 0x90. Two byte factors reach only 65,025, which is why mask_inv at 0xFFFF on
    // opaque pixels gives 0x33, not 0x32.
    CheckFamily(RIP::CombineFamily::opacity, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40906457},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x2886645E},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BA643B},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409E644E},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40906458},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BA643B},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409E644E},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x4057647D},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AC6445},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x4074646A},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        // opaque source at full opacity: exactly the source colour
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40326496},
        // a fully transparent source pixel is skipped
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},  // d = 0 leaves the colour
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF326496},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00336495},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF587088},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00808080},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00326496},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::mask_flat, 0x1234, 0x00000000, 0x00FFFFFF, 0x00121212},  // s = 0 takes w = op itself
        {V::mask_norm, 0xFFFF, 0x00C86432, 0x00326496, 0x00C86432},
    });
}
// Normal at full opacity: unscaled weights (the opacity column is not read); its
// floating-point entry is the opacity family's at o = 0xFFFF / 65536.
TEST_F(CombineFirstGroup, NormalFullOpacityTable) {
    // The first row and the mask_flat row at opacity 0x0000 differ only in opacity and expect the
    // same 0x407D6464: red is 200 - 150 * 127 / 255 = 125.3, or 0x7D. Likewise invmask_norm at
    // 0x8000 gives red 0x8F here against 0x58 in the opacity family. The mask_flat_alpha rows stay
    // at 0xFFFF because that variant does depend on the opacity, so another value would not
    // describe full opacity.
    CheckFamily(RIP::CombineFamily::max, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x407D6464},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40B5643E},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40906457},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x407D6464},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40B5643E},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40906457},
        // the source colour, the top byte kept
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40326496},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40A2644B},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x4058647D},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x407D6464},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40326496},
        // a fully transparent source pixel is skipped
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF326496},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00336495},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF8F9FAF},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        // full coverage both sides is 65,025: 0xFD, not white
        {V::mask_norm, 0xFFFF, 0xFF000000, 0x00FFFFFF, 0xFFFDFDFD},
        {V::mask_flat, 0xFFFF, 0x00000000, 0x01FFFFFF, 0x00FEFEFE},
        {V::invmask_inv, 0xFFFF, 0x00000000, 0xFFFFFFFF, 0x00FDFDFD},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00326496},
    });
}
// Darken: X = min(S, D) per channel.
TEST_F(CombineFirstGroup, DarkenTable) {
    // In the integer variants blue stays at 0x32, since the destination's 50 is already below the
    // source's 150. mask_flat_alpha differs: the part of the source that lies over the
    // destination's transparent share keeps its own colour, and only the overlap takes the
    // minimum. For destination 0x20C86432 under an opaque source at 0xFFFF, blue is 150 * 32 / 255
    // + 50 * 223 / 255 = 62.5, expected as 0x3F, and the top byte becomes 0.
    CheckFamily(RIP::CombineFamily::darken, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40906432},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x2886643D},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BA6432},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409E6432},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40906432},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BA6432},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409E6432},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40576432},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AC6432},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40746432},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40326432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF326432},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00336432},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF204060},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00000000},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00808080},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x0032643F},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00808080, 0x00808080, 0x00808080},  // S = D leaves the channel
        {V::unmask_flat, 0xFFFF, 0x00FF00FF, 0x0000FF80, 0x00000080},
    });
}
// Lighten: X = max(S, D) per channel.
TEST_F(CombineFirstGroup, LightenTable) {
    // The mirror of the darken table on the same inputs: red stays at 200 and blue rises exactly
    // as in normal, to 0x57 in the first row. In mask_flat_alpha the source's lower red still
    // shows through the destination's transparent share: for 0x20C86432 under an opaque source it
    // is 50 * 32 / 255 + 200 * 223 / 255 = 181.2, or 0xB5, not 0xC8.
    CheckFamily(RIP::CombineFamily::lighten, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86457},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28B7645E},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C8643B},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C8644E},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86458},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C8643B},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C8644E},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C8647D},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86445},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C8646A},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40C86496},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFFC86496},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00C86495},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF587088},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00B56496},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00808080, 0x00808080, 0x00808080},  // S = D leaves the channel
        {V::unmask_flat, 0xFFFF, 0x00FF00FF, 0x0000FF80, 0x00FFFFFF},
    });
}
// Hue: the source's hue on the destination's saturation and brightness.
TEST_F(CombineFirstGroup, HueTable) {
    // Brightness here is the largest channel. The source 0x326496 is strongest in blue, so X for
    // the destination 0xC86432 is 0x3378C8: the 200 moves from red to blue and the smallest
    // channel lands on 0x33, one step off the original 0x32, so the expected values include the
    // rounding of the hue conversion. The weight then mixes as in normal: the first row's blue is
    // 50 + 150 * 24479 / 65536 = 106, or 0x6A. White and black destinations stay as they are,
    // having no saturation or no brightness to carry a hue.
    CheckFamily(RIP::CombineFamily::hue, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40906B6A},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28866B6F},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BA6640},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409F6A5C},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40906C6A},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BA6640},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x409E6A5C},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x405873A2},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AC684E},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40746F86},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x403378C8},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF3378C8},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x003478C7},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF203F60},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00000000},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x003375C2},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        // a grey destination stays grey
        {V::unmask_flat, 0xFFFF, 0x00808080, 0x00FF0000, 0x00808080},
        {V::unmask_flat, 0xFFFF, 0x00FF0000, 0x0000FF00, 0x0000FF00},
    });
}
// Saturation: the source's saturation; a grey source leaves the pixel except in invmask_inv
// and the floating-point variant.
TEST_F(CombineFirstGroup, SaturationTable) {
    // The source's saturation is (150 - 50) / 150, two thirds, so with the destination's largest
    // channel held at 200 the smallest becomes 200 / 3, or 0x43, and X is 0xC86E43. In the
    // invmask_inv row with a grey source X is white, and the weight of 65,025 leaves green at 0xFE
    // and blue at 0xFD. In the last row a grey destination has no hue of its own and takes hue 0,
    // which is blue in this scale, so full saturation gives 0x000080.
    CheckFamily(RIP::CombineFamily::saturation, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86838},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28B76743},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86534},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C86737},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86838},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86534},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C86737},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86B3F},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86635},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C86A3C},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40C86E43},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFFC86E43},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00C86E43},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF374B60},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00000000},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00B56D4D},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        // grey source: unchanged even at full weight
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00808080, 0x40C86432},
        {V::unmask_flat, 0xFFFF, 0x00FF8000, 0x00404040, 0x00FF8000},  // grey source: unchanged
        // invmask_inv has no grey test: towards white
        {V::invmask_inv, 0xFFFF, 0x00FF8000, 0xFF404040, 0x00FFFEFD},
        // nor has the floating-point variant
        {V::mask_flat_alpha, 0xFFFF, 0x00FF8000, 0x00404040, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00808080, 0x00FF0000, 0x00000080},
    });
}
// Color: the source's hue and saturation on the destination's brightness.
TEST_F(CombineFirstGroup, ColorTable) {
    // X scales the source until its largest channel equals the destination's: 150 becomes 200 and
    // 50 becomes 67, or 0x43. Exact scaling would put green at 133, but the table expects 0x81
    // (129), so a more precise hue conversion would fail these rows. A black or white source has
    // no saturation, so a white destination stays white and a black one stays black.
    CheckFamily(RIP::CombineFamily::color, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40966F6A},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x288B6E6F},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BC6740},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40A36C5C},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40966F6A},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BC6740},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40A36C5C},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40647AA2},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AF694E},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x407D7486},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x404381C8},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF4381C8},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x004481C7},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF374B60},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00000000},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00417DC2},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00808080, 0x0000FF00, 0x00008000},  // X = 0x008000
    });
}
// Luminosity: the source's brightness under the destination's hue and saturation.
TEST_F(CombineFirstGroup, LuminosityTable) {
    // The roles of the color table are swapped: the destination 0xC86432 is scaled until its
    // largest channel is the source's 150, which gives 150, 75 and 37.5, expected as 0x964A26. A
    // black source has brightness 0 and turns a white destination black, while in the hue,
    // saturation and color tables that same row leaves it white.
    CheckFamily(RIP::CombineFamily::luminosity, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40B55A2E},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28A75B39},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C36231},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40BA5D2F},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40B55A2D},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C36231},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40BA5D2F},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40A25029},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BF5F30},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40AC552B},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40964A26},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF964A26},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00964A26},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF2D5888},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00808080},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00894D34},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00FF0000, 0x00404040, 0x00400000},  // X = 0x400000
    });
}
// Replace chroma: the source's hue and saturation on the destination's lightness (HLS).
TEST_F(CombineFirstGroup, ReplaceChromaTable) {
    // Lightness is the mean of the largest and smallest channel, not the largest alone as in the
    // color table. For the destination it is (200 + 50) / 2 = 125, and the source's HLS saturation
    // is 100 / 200 = 0.5, so X runs from about 62.5 to 187.5, expected as 0x3F and 0xBB. In the
    // last row lightness 128 at full saturation spans 1 to 255, hence 0x01FF01 where the color
    // family gives 0x008000.
    CheckFamily(RIP::CombineFamily::colorize, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40956C65},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x288A6B6B},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BB663F},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40A26A58},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40946C66},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40BB663F},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40A26A58},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40617499},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40AE684C},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x407B707F},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x403F7ABB},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFF3F7ABB},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00407ABA},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF2B4055},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00000000},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x003D77B6},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00808080, 0x0000FF00, 0x0001FF01},  // X = 0x01FF01
    });
}
// Pseudocolor: the source's lightness taken as the destination's hue.
TEST_F(CombineFirstGroup, PseudocolorTable) {
    // The hue scale of 256 steps starts at blue, not red. The source's lightness is (50 + 150) / 2
    // = 100, which is 141 degrees past blue, or 21 degrees past red; the destination's own hue is
    // 20 degrees, so X is 0xC76733 and most of the first rows barely move. The rows with a pure
    // red destination show the rule more clearly: lightness 0 gives blue, and 128, half way round,
    // gives yellow.
    CheckFamily(RIP::CombineFamily::psc, {
        {V::mask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86532},
        {V::mask_flat_alpha, 0xC000, 0x40C86432, 0x80326496, 0x28B7653D},
        {V::mask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C86532},
        {V::invmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C86532},
        {V::invmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::invmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C86532},
        {V::unmask_flat, 0xC000, 0x40C86432, 0x80326496, 0x40C76633},
        {V::unmask_norm, 0xC000, 0x40C86432, 0x80326496, 0x40C86532},
        {V::unmask_inv, 0xC000, 0x40C86432, 0x80326496, 0x40C76633},
        {V::mask_flat, 0x0000, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0x00326496, 0x40C76733},
        {V::mask_flat, 0xFFFF, 0x40C86432, 0xFF326496, 0x40C86432},
        {V::unmask_norm, 0xFFFF, 0x00C86432, 0x80326496, 0x00C86432},
        {V::unmask_norm, 0xFFFF, 0xFFC86432, 0x80326496, 0xFFC76733},
        {V::mask_inv, 0xFFFF, 0x00C86432, 0x00326496, 0x00C76733},
        {V::invmask_norm, 0x8000, 0xFF204060, 0xFF90A0B0, 0xFF285040},
        {V::unmask_flat, 0xFFFF, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::unmask_flat, 0xFFFF, 0x00000000, 0x00FFFFFF, 0x00000000},
        {V::mask_flat_alpha, 0xFFFF, 0xFF000000, 0x80326496, 0x80326496},
        {V::mask_flat_alpha, 0x8000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {V::mask_flat_alpha, 0xFFFF, 0x20C86432, 0x00326496, 0x00B4673F},
        {V::mask_flat_alpha, 0xFFFF, 0xFF123456, 0xFF654321, 0xFF000000},
        {V::unmask_flat, 0xFFFF, 0x00FF0000, 0x00000000, 0x000101FF},  // black source: X = 0x0101FF
        // white: lightness 255 wraps next to hue 0
        {V::unmask_flat, 0xFFFF, 0x00FF0000, 0x00FFFFFF, 0x000101FF},
        // mid grey: red 0xFD, green 0xFF, blue 0x01
        {V::unmask_flat, 0xFFFF, 0x00FF0000, 0x00808080, 0x00FDFF01},
    });
}
// Dissolve: the pixel is taken whole (top byte kept) where the position's hash r is below w
// (at or below w in the floating-point variant). r is 30118 at (1, 1), 57102 at (2, 1), 0 at
// (0, 0).
struct DissolveCase {
    // Selects both the kernel and the procedure that the loop below runs on this case.
    V variant;
    // Reaches the kernel as an argument and the procedure through SetFloatCombineOpacity.
    uint16_t op;
    // Column and row that are hashed to r; they must be set before the call, as neither entry
    // takes them as arguments.
    int x, y;
    // Pixels with the transparency in the top byte, which enters w through the variant but is not
    // itself copied from the source when an integer variant takes the pixel.
    uint32_t dst, src, expected;
};

// Runs each case through the kernel and the procedure and expects the same pixel from both, since
// they share the hash and the threshold but receive the opacity by different routes.
TEST_F(CombineFirstGroup, DissolveTable) {
    // The weights follow the scheme of the other families, so the cases sit on either side of r.
    // For mask_norm at (1, 1), d = 0x80 gives 255 * 128 * 0xFFFF >> 16 = 32639, above 30118, and d
    // = 0x70 gives 28559, below it. mask_flat does not use the opacity itself at s = 0 as normal
    // does: 0x75A7 (30119) falls to 30118 and the pixel is left. A pixel that mask_flat_alpha
    // accepts is still mixed by its opacity, not taken whole; in the last row w = 0 passes r = 0
    // and the empty result is cleared to black.
    const DissolveCase cases[] = {
        {V::unmask_flat, 0x75A6, 1, 1, 0x40C86432, 0x80326496, 0x40C86432}, // w = r: left
        {V::unmask_flat, 0x75A7, 1, 1, 0x40C86432, 0x80326496, 0x40326496}, // w = r + 1: taken
        {V::unmask_flat, 0xDF0E, 2, 1, 0x40C86432, 0x80326496, 0x40C86432},
        {V::unmask_flat, 0xDF0F, 2, 1, 0x40C86432, 0x80326496, 0x40326496},
        {V::unmask_flat, 0x0001, 0, 0, 0x40C86432, 0x80326496, 0x40326496}, // r = 0: any w > 0
        {V::unmask_flat, 0x0000, 0, 0, 0x40C86432, 0x80326496, 0x40C86432}, // w = 0: never
        {V::mask_flat, 0xFFFF, 0, 0, 0x40C86432, 0xFF326496, 0x40C86432},   // transparent source
        {V::mask_flat, 0xFFFF, 0, 0, 0x40C86432, 0xFE326496, 0x40326496},
        {V::mask_norm, 0xFFFF, 1, 1, 0x80C86432, 0x00326496, 0x80326496},   // w = 32639
        {V::mask_norm, 0xFFFF, 1, 1, 0x70C86432, 0x00326496, 0x70C86432},   // w = 28559
        {V::invmask_inv, 0xFFFF, 0, 0, 0xFFC86432, 0xFF326496, 0xFFC86432},
        {V::invmask_inv, 0xFFFF, 0, 0, 0xFEC86432, 0xFF326496, 0xFE326496},
        {V::unmask_inv, 0xFFFF, 0, 0, 0xFFC86432, 0x80326496, 0xFFC86432},
        {V::mask_flat, 0x75A7, 1, 1, 0x40C86432, 0x00326496, 0x40C86432},   // w = 30118 = r
        {V::mask_flat_alpha, 0x75A7, 1, 1, 0x40C86432, 0x00326496, 0x23786467}, // r <= w: laid
        {V::mask_flat_alpha, 0x8000, 0, 0, 0x40C86432, 0x80326496, 0x309A6451},
        {V::mask_flat_alpha, 0xFFFF, 1, 1, 0x40C86432, 0x80326496, 0x2073646B},
        {V::mask_flat_alpha, 0x8000, 1, 1, 0x40C86432, 0x80326496, 0x40C86432},
        {V::mask_flat_alpha, 0xFFFF, 0, 0, 0xFF000000, 0xFF326496, 0xFF000000},
    };
    for (const DissolveCase& c : cases) {
        // Names the variant, opacity and position in a failure, as the expectations below print
        // only the pixel and which entry produced it.
        SCOPED_TRACE(testing::Message() << CombineVariantName(c.variant) << std::hex << " op "
                                        << c.op << std::dec << " at " << c.x << "," << c.y);
        // The position is shared state that moves on with every pixel processed, so it has to be
        // set for each call and not once per case.
        RIP::SetDissolvePosition(c.x, c.y);
        // The kernel writes its result over d, so each entry works on its own copy and the case
        // stays intact for the second call.
        uint32_t d = c.dst, s = c.src;
        CombineKernel(RIP::CombineFamily::dissolve, c.variant)(&d, &s, 1, c.op);
        EXPECT_EQ(d, c.expected) << "kernel";

        // The kernel call has moved the column on by one; without this the procedure would hash x
        // + 1 and could decide differently.
        RIP::SetDissolvePosition(c.x, c.y);
        // The procedure has no opacity parameter, so this must precede the call; it matters for
        // the integer variants too, despite the name.
        RIP::RIPFloatCombine::SetFloatCombineOpacity(c.op);
        unsigned int dst = c.dst, src = c.src;
        CombineProcedure(RIP::CombineFamily::dissolve, c.variant)(&dst, &src, 1);
        EXPECT_EQ(dst, c.expected) << "procedure";
    }
}

// The position advances by one per pixel whatever is taken, so a pixel's fate depends only on
// its column and row, not on where the spans are cut; the row uses its low 16 bits, signed.
TEST_F(CombineFirstGroup, DissolvePositionAdvancesPerPixel) {
    // Opaque white over opaque black with a variant that ignores both top bytes: w is the same for
    // the whole row, so the position alone decides each pixel and a taken one is recognisable by
    // its colour.
    std::vector<unsigned int> src(40), whole(40, 0x00000000u), cut(40, 0x00000000u);
    for (size_t i = 0; i < src.size(); ++i) src[i] = 0x00FFFFFFu;
    // Stays in force for every call in this test, the comparison of rows -1 and 65535 included.
    RIP::RIPFloatCombine::SetFloatCombineOpacity(0x8000);

    // The reference row is done as one span of 40 from column 100, so the column must end at 140
    // while the row stays 7.
    RIP::SetDissolvePosition(100, 7);
    RIP::RIP_fc_dissolve_unmask_flat(whole.data(), src.data(), 40);
    int x, y;
    RIP::GetDissolvePosition(x, y);
    EXPECT_EQ(x, 140);
    EXPECT_EQ(y, 7);

    // The opacity is not set again after this call, so the equality below also needs installing a
    // procedure to leave the row's result at 0x8000 unchanged.
    RIP::RIPFloatCombine::SetFloatCombineProc(RIP::RIP_fc_dissolve_unmask_flat);
    RIP::SetDissolvePosition(100, 7);
    RIP::RIP_fc_dissolve_unmask_flat(cut.data(), src.data(), 7);
    RIP::GetDissolvePosition(x, y);
    EXPECT_EQ(x, 107);
    // 65536 + 7 has the low 16 bits of 7, so the second span continues the same row; column 107 is
    // where the first span of 7 pixels stopped.
    RIP::SetDissolvePosition(107, 65536 + 7);
    RIP::RIP_fc_dissolve_unmask_flat(cut.data() + 7, src.data() + 7, 33);
    // 7 + 33 pixels cover the 40 of the reference, so one differing decision on either side of the
    // cut fails here.
    EXPECT_EQ(cut, whole);

    // About half of the pixels are taken at w = 0x8000.
    int taken = 0;
    // The comparison binds tighter than the addition, so this adds 1 per white pixel. The wide
    // bounds around the expected 20 of 40 also rule out a row left or taken whole, for which the
    // comparison of the cut row would prove little. The hash is fixed, so the count does not vary
    // between runs.
    for (unsigned int p : whole) taken += p == 0x00FFFFFFu;
    EXPECT_GT(taken, 8);
    EXPECT_LT(taken, 32);

    // Row -1 hashes as row 65535.
    std::vector<unsigned int> a(40, 0), b(40, 0);
    // -1 and 65535 share the low 16 bits 0xFFFF, and read as a signed value both are -1.
    RIP::SetDissolvePosition(3, -1);
    RIP::RIP_fc_dissolve_unmask_flat(a.data(), src.data(), 40);
    RIP::SetDissolvePosition(3, 65535);
    RIP::RIP_fc_dissolve_unmask_flat(b.data(), src.data(), 40);
    EXPECT_EQ(a, b);
}

TEST_F(CombineFirstGroup, ViewMask) {
    // The source top bytes cover opaque, transparent and two values between; the colours are there
    // to show that they do not reach the result.
    unsigned int src[4] = {0x00123456u, 0xFF123456u, 0x80123456u, 0x40FFFFFFu};
    unsigned int dst[4] = {0x10FFFFFFu, 0x20000000u, 0x30ABCDEFu, 0x40000000u};

    // Outright at full opacity: opaque black, transparent white; the top byte kept.
    unsigned int full[4];
    std::copy(dst, dst + 4, full);
    // Each channel becomes the source's top byte: 0x80 gives 0x808080, while the destination's own
    // top byte 0x30 remains.
    RIP::RIP_fc_max_viewmask_flat(full, src, 4);
    EXPECT_EQ(full[0], 0x10000000u);
    EXPECT_EQ(full[1], 0x20FFFFFFu);
    EXPECT_EQ(full[2], 0x30808080u);
    EXPECT_EQ(full[3], 0x40404040u);

    // Mixed by the slot's opacity: w = op for every pixel, the source colour unused.
    unsigned int mixed[4];
    std::copy(dst, dst + 4, mixed);
    // Half opacity mixes the grey with the destination: in the third pixel red is half way between
    // 0xAB and 0x80, 149.5, expected as 0x95. A half is expected to come out low, so both black
    // over white and white over black give 0x7F, not 0x80.
    RIP::RIPFloatCombine::SetFloatCombineOpacity(0x8000);
    RIP::RIP_fc_viewmask_flat(mixed, src, 4);
    EXPECT_EQ(mixed[0], 0x107F7F7Fu);
    EXPECT_EQ(mixed[1], 0x207F7F7Fu);
    EXPECT_EQ(mixed[2], 0x3095A6B7u);
    EXPECT_EQ(mixed[3], 0x40202020u);

    // The previous call overwrote mixed, so the destination is restored before the second opacity.
    std::copy(dst, dst + 4, mixed);
    // 0xFFFF is one short of 65536, yet the mix must land exactly on the outright form: white has
    // to come out as 0xFF, not 0xFE.
    RIP::RIPFloatCombine::SetFloatCombineOpacity(0xFFFF);
    RIP::RIP_fc_viewmask_flat(mixed, src, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mixed[i], full[i]);
}

// The procedure must leave both buffers alone for a negative and a zero count as well as for real
// spans. The destinations are not reset between counts, because an unchanged buffer is the
// expected result of every call.
TEST_F(CombineFirstGroup, ZeroOpacityTouchesNothing) {
    // An opaque white and an opaque black source over differing destinations would change the
    // pixels under an ordinary blend, so a stray write shows.
    unsigned int src[3] = {0x00FFFFFFu, 0x00000000u, 0x80808080u};
    unsigned int dst[3] = {0x12345678u, 0x9ABCDEF0u, 0xFF000000u};
    for (short count : {short(-5), short(0), short(1), short(3)}) {
        RIP::RIP_fc_zero_opacity(dst, src, count);
        EXPECT_EQ(dst[0], 0x12345678u);
        EXPECT_EQ(dst[1], 0x9ABCDEF0u);
        EXPECT_EQ(dst[2], 0xFF000000u);
        EXPECT_EQ(src[0], 0x00FFFFFFu);
    }
}

} // namespace
