// Family records for the kerning source, made from FreeType's kerning pairs.
#include "platform/linux/lnx_kerning.h"
#include "platform/linux/lnx_font_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <new>
#include <string>

SInt16 LNX_KerningWidth(long fontUnits, unsigned int unitsPerEm) {
    if (unitsPerEm == 0) return 0;
    const double width = std::round(double(fontUnits) * 4096.0 / double(unitsPerEm));
    if (width < -0x6000) return -0x6000;
    if (width > 0x7FFF) return 0x7FFF;
    return SInt16(width);
}

bool LNX_MakeFamilyRecord(FT_Face face, std::vector<UInt8>& record) {
    if (!face || !FT_HAS_KERNING(face) || face->units_per_EM == 0) return false;
    KvoKerningTableEntry entry;
    UInt8 style = 0;
    if (face->style_flags & FT_STYLE_FLAG_BOLD) style |= 0x01;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC) style |= 0x02;
    entry.styleWord = UInt16(style << 8);

    FT_UInt glyphs[128];
    for (unsigned c = 0; c < 128; ++c)
        glyphs[c] = FT_Get_Char_Index(face, c);
    for (unsigned first = 0; first < 128; ++first) {
        if (!glyphs[first]) continue;
        for (unsigned second = 0; second < 128; ++second) {
            if (!glyphs[second]) continue;
            FT_Vector kern{0, 0};
            if (FT_Get_Kerning(face, glyphs[first], glyphs[second], FT_KERNING_UNSCALED, &kern) !=
                0)
                continue;
            const SInt16 width = LNX_KerningWidth(kern.x, face->units_per_EM);
            if (width != 0) entry.pairs.push_back({UInt8(first), UInt8(second), width});
        }
    }
    record = KvoMakeFamilyRecord({entry});
    return true;
}

bool TLNX_Kerning::GetFamilyRecord(const unsigned char* name, std::vector<UInt8>& record) {
    if (!name) return false;
    const std::string utf8(reinterpret_cast<const char*>(name + 1), name[0]);
    return LNX_MakeFamilyRecord(LNXFonts::FaceForName(utf8), record);
}

TKvoKerning* MakeTKvoKerning(TKvoFont* font) {
    return new (std::nothrow) TLNX_Kerning(font);
}
