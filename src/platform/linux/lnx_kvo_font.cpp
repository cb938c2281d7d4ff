// The Linux services behind the platform font: the font list from fontconfig,
// glyph outlines and advance widths from FreeType (each glyph traced once per
// scale and replayed after), the interface font's name
// and the face that stands in for the fallback font.
#include "platform/file/kvo_file_status.h"
#include "platform/font/kvo_font.h"
#include "platform/linux/lnx_font_faces.h"
#include "platform/strings/platform_string.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <initializer_list>

namespace {

// The state of one outline trace into a kept glyph: the scale from font
// units to points and the pen position the quadratic segments start from.
struct OutlineTrace {
    LNXFonts::TracedGlyph* glyph;
    double scale;
    bool contourOpen = false;
    double penX = 0; // font units
    double penY = 0;

    void Add(LNXFonts::TracedGlyph::Step step, std::initializer_list<double> xy) {
        glyph->steps.push_back(step);
        for (double v : xy)
            glyph->points.push_back(float(v * scale));
    }
    void Close() {
        if (contourOpen) glyph->steps.push_back(LNXFonts::TracedGlyph::kClose);
        contourOpen = false;
    }
};

int TraceMoveTo(const FT_Vector* to, void* user) {
    auto* trace = static_cast<OutlineTrace*>(user);
    trace->Close();
    trace->contourOpen = true;
    trace->penX = double(to->x);
    trace->penY = double(to->y);
    trace->Add(LNXFonts::TracedGlyph::kMove, {trace->penX, trace->penY});
    return 0;
}

int TraceLineTo(const FT_Vector* to, void* user) {
    auto* trace = static_cast<OutlineTrace*>(user);
    trace->penX = double(to->x);
    trace->penY = double(to->y);
    trace->Add(LNXFonts::TracedGlyph::kLine, {trace->penX, trace->penY});
    return 0;
}

// Quadratic segments are kept as the equal cubic segments, so that callers
// see lines and cubics only.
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
    trace->Add(LNXFonts::TracedGlyph::kCubic, {c1x, c1y, c2x, c2y, ex, ey});
    return 0;
}

int TraceCubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                 void* user) {
    auto* trace = static_cast<OutlineTrace*>(user);
    trace->penX = double(to->x);
    trace->penY = double(to->y);
    trace->Add(LNXFonts::TracedGlyph::kCubic,
               {double(control1->x), double(control1->y), double(control2->x), double(control2->y),
                trace->penX, trace->penY});
    return 0;
}

// Traces the glyph of a character through FreeType into `glyph`: every
// outline starts with a move to the character's origin.
void TraceGlyph(FT_Face face, double scale, unsigned short character, LNXFonts::TracedGlyph& glyph) {
    glyph.traced = true;
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0) return; // no glyph: nothing delivered, metrics untouched
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        glyph.status = kKvoErrGeneric;
        return;
    }
    OutlineTrace trace{&glyph, scale};
    glyph.steps.push_back(LNXFonts::TracedGlyph::kMove);
    glyph.points.insert(glyph.points.end(), {0.0f, 0.0f});
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        static const FT_Outline_Funcs kFuncs = {TraceMoveTo,  TraceLineTo, TraceConicTo,
                                                TraceCubicTo, 0,           0};
        const FT_Error error = FT_Outline_Decompose(&face->glyph->outline, &kFuncs, &trace);
        trace.Close();
        if (error != 0) {
            glyph.status = kKvoErrGeneric;
            return;
        }
    }
    glyph.setsAdvance = true;
    glyph.advance = float(double(face->glyph->advance.x) * scale);
}

// Hands a kept trace to the callbacks, in its order.
UInt32 ReplayGlyph(const LNXFonts::TracedGlyph& glyph, const TKvoOutlineCallBacks& callBacks,
                   TKvoCharacterMetrics& metrics, void* data) {
    const float* p = glyph.points.data();
    const auto at = [&p](int k) { return TOutlinePoint{p[2 * k], p[2 * k + 1]}; };
    for (const LNXFonts::TracedGlyph::Step step : glyph.steps) {
        switch (step) {
        case LNXFonts::TracedGlyph::kMove:
            if (callBacks.moveTo) callBacks.moveTo(at(0), false, data);
            p += 2;
            break;
        case LNXFonts::TracedGlyph::kLine:
            if (callBacks.lineTo) callBacks.lineTo(at(0), data);
            p += 2;
            break;
        case LNXFonts::TracedGlyph::kCubic:
            if (callBacks.cubicTo) callBacks.cubicTo(at(0), at(1), at(2), data);
            p += 6;
            break;
        case LNXFonts::TracedGlyph::kClose:
            if (callBacks.closePath) callBacks.closePath(data);
            break;
        }
    }
    if (glyph.setsAdvance) metrics.advanceWidth = glyph.advance;
    return glyph.status;
}

// The units of the font's full name; none for a name never set.
const std::u16string& NameUnitsOf(const TKvoFont& font) {
    static const std::u16string kNone;
    CFStringRef text = font.Name().GetCFStringRef();
    return text ? text->units : kNone;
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
    FT_Face face = LNXFonts::FaceForName(NameUnitsOf(font));
    if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return kKvoErrGeneric;
    // Each glyph is traced through FreeType once per scale and replayed after.
    const double scale = double(font.GetSize()) / double(face->units_per_EM);
    LNXFonts::TracedGlyph& glyph = LNXFonts::TracedGlyphFor(face, scale, character);
    if (!glyph.traced) TraceGlyph(face, scale, character, glyph);
    return ReplayGlyph(glyph, callBacks, metrics, data);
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
