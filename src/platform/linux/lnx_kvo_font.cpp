// The Linux services behind the platform font: the font list from fontconfig,
// glyph outlines and advance widths from FreeType, the interface font's name
// and the face that stands in for the fallback font.
#include "platform/file/kvo_file_status.h"
#include "platform/font/kvo_font.h"
#include "platform/linux/lnx_font_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace {

// The state of one outline trace: the callbacks, the scale from font units
// to points and the pen position the quadratic segments start from.
struct OutlineTrace {
    const TKvoOutlineCallBacks* callBacks;
    void* data;
    double scale;
    bool contourOpen = false;
    double penX = 0; // font units
    double penY = 0;

    TOutlinePoint Point(double x, double y) const { return {float(x * scale), float(y * scale)}; }
    void Close() {
        if (contourOpen && callBacks->closePath) callBacks->closePath(data);
        contourOpen = false;
    }
};

int TraceMoveTo(const FT_Vector* to, void* user) {
    auto* trace = static_cast<OutlineTrace*>(user);
    trace->Close();
    trace->contourOpen = true;
    trace->penX = double(to->x);
    trace->penY = double(to->y);
    if (trace->callBacks->moveTo)
        trace->callBacks->moveTo(trace->Point(trace->penX, trace->penY), false, trace->data);
    return 0;
}

int TraceLineTo(const FT_Vector* to, void* user) {
    auto* trace = static_cast<OutlineTrace*>(user);
    trace->penX = double(to->x);
    trace->penY = double(to->y);
    if (trace->callBacks->lineTo)
        trace->callBacks->lineTo(trace->Point(trace->penX, trace->penY), trace->data);
    return 0;
}

// Quadratic segments are delivered as the equal cubic segments, so that
// callers see lines and cubics only.
int TraceConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* trace = static_cast<OutlineTrace*>(user);
    const double qx = double(control->x), qy = double(control->y);
    const double ex = double(to->x), ey = double(to->y);
    const double c1x = trace->penX + 2.0 / 3.0 * (qx - trace->penX);
    const double c1y = trace->penY + 2.0 / 3.0 * (qy - trace->penY);
    const double c2x = ex + 2.0 / 3.0 * (qx - ex);
    const double c2y = ey + 2.0 / 3.0 * (qy - ey);
    trace->penX = ex;
    trace->penY = ey;
    if (trace->callBacks->cubicTo)
        trace->callBacks->cubicTo(trace->Point(c1x, c1y), trace->Point(c2x, c2y),
                                  trace->Point(ex, ey), trace->data);
    return 0;
}

int TraceCubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                 void* user) {
    auto* trace = static_cast<OutlineTrace*>(user);
    trace->penX = double(to->x);
    trace->penY = double(to->y);
    if (trace->callBacks->cubicTo)
        trace->callBacks->cubicTo(trace->Point(double(control1->x), double(control1->y)),
                                  trace->Point(double(control2->x), double(control2->y)),
                                  trace->Point(trace->penX, trace->penY), trace->data);
    return 0;
}

std::string NameOf(const TKvoFont& font) {
    const char* utf8 = font.Name().GetUTF8();
    return utf8 ? utf8 : "";
}

} // namespace

void SysDepBuildFontList(TFontList& list) {
    const std::vector<LNXFonts::ListedFace> faces = LNXFonts::ListFaces();
    for (size_t i = 0; i < faces.size(); ++i) {
        const LNXFonts::ListedFace& listed = faces[i];
        TKvoFont* face = nullptr;
        TKvoFont::Create(&face);
        TKvoStringUTF8 text;
        text.FromUTF8(listed.fullName.c_str());
        face->SetName(text);
        text.FromUTF8(listed.family.c_str());
        face->SetDisplayName(text);
        if (!listed.style.empty()) {
            text.FromUTF8(listed.style.c_str());
            face->SetStyleName(text);
        }
        if (!listed.postscriptName.empty()) {
            text.FromUTF8(listed.postscriptName.c_str());
            face->SetPostscriptName(text);
        }
        face->SetFontNum(short(i));
        face->SetFontType(0);
        list.InsertFontOrdered(face);
        face->Release();
    }
}

UInt32 SysDepBuildOutline(const TKvoFont& font, const TKvoOutlineCallBacks& callBacks,
                          unsigned short character, TKvoCharacterMetrics& metrics, void* data) {
    FT_Face face = LNXFonts::FaceForName(NameOf(font));
    if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return kKvoErrGeneric;

    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0) return kKvoNoErr; // no glyph: nothing delivered, metrics untouched
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return kKvoErrGeneric;

    OutlineTrace trace{&callBacks, data, double(font.GetSize()) / double(face->units_per_EM)};
    // Every outline starts with a move to the character's origin.
    if (callBacks.moveTo) callBacks.moveTo(TOutlinePoint{0.0f, 0.0f}, false, data);
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        static const FT_Outline_Funcs kFuncs = {TraceMoveTo,  TraceLineTo, TraceConicTo,
                                                TraceCubicTo, 0,           0};
        const FT_Error error = FT_Outline_Decompose(&face->glyph->outline, &kFuncs, &trace);
        trace.Close();
        if (error != 0) return kKvoErrGeneric;
    }
    metrics.advanceWidth = float(double(face->glyph->advance.x) * trace.scale);
    return kKvoNoErr;
}

bool SysDepGetSystemFontName(TKvoStringUTF8& out) {
    const std::string name = LNXFonts::MatchFullName("sans-serif");
    if (name.empty()) return false;
    out.FromUTF8(name.c_str());
    return true;
}

bool SysDepGetFallbackSubstitute(TKvoStringUTF8& out) {
    const std::string name = LNXFonts::MatchFullName(TFontList::kFallbackFontName);
    if (name.empty()) return false;
    out.FromUTF8(name.c_str());
    return true;
}

bool SysDepInitTrueType() {
    return LNXFonts::InitFreeType();
}

void KvoGetFontInfo(TKvoFont*, KvoFontInfo&) {}

void SysDepGetMetrics(TKvoFont&, KvoFontInfo&) {}

void SysDepShutDownFonts() {
    LNXFonts::ShutDown();
}
