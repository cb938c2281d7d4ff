// Text measuring on Linux: unhinted advance widths and kerning of the
// interface font's FreeType face, scaled to the interface font size.
#include "platform/font/kvo_font.h"
#include "platform/linux/lnx_font_faces.h"
#include "platform/font/text_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>

namespace Zantiq::Orvella::Platform::Mac {

Size TextMetrics::measureString(const std::wstring& text) {
    const TKvoStringUTF8* systemName = TKvoFont::GetSystemFontName();
    const char* utf8 = systemName ? systemName->GetUTF8() : nullptr;
    FT_Face face = LNXFonts::FaceForName(utf8 ? utf8 : "sans-serif");
    if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return {};

    const bool kerns = FT_HAS_KERNING(face);
    long widest = 0; // font units
    long line = 0;
    int lines = 1;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            widest = std::max(widest, line);
            line = 0;
            previous = 0;
            ++lines;
            continue;
        }
        const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(c));
        if (kerns && previous) {
            FT_Vector kern{0, 0};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kern) == 0)
                line += kern.x;
        }
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0) line += long(advance);
        previous = glyph;
    }
    widest = std::max(widest, line);

    const double scale = double(kInterfaceFontSize) / double(face->units_per_EM);
    Size size;
    size.width = int32_t(double(std::max(widest, 0L)) * scale);
    size.height = int32_t(double(face->height) * lines * scale);
    return size;
}

} // namespace Zantiq::Orvella::Platform::Mac
