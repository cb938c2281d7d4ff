// The drawing context over a Cairo image surface. Cairo's own space is
// top-down like the callers', so a stroked point p is drawn at
// (p.x + 0.5, p.y + 0.5), the centre of its pixel; a stroked rectangle or
// oval at (x + 0.5, y - 0.5, w, h), so its one-pixel frame covers columns x
// and x + w and rows y - 1 and y + h - 1; filled shapes and images exactly on
// their pixels.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <string>
#include <utf8proc.h>

#include "document/neutral/neutral_cairo.h"
#include "platform/linux/lnx_font_faces.h"

namespace Zantiq::Neutral {

namespace {

// Wide text as UTF-8 for Cairo; values that are no characters become U+FFFD.
std::string wideToUtf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    for (; *text != 0; ++text) {
        // Each wchar_t is taken as one whole code point, as it is 32 bits wide on Linux. A lone
        // surrogate such as 0xD800 fails the check and is replaced.
        utf8proc_int32_t c = utf8proc_int32_t(*text);
        if (!utf8proc_codepoint_valid(c)) c = 0xFFFD;
        utf8proc_uint8_t bytes[4];
        // The encoder fills bytes and returns its length, one to four, before append runs, so the
        // order in which the arguments are evaluated does not matter.
        out.append(reinterpret_cast<const char*>(bytes), size_t(utf8proc_encode_char(c, bytes)));
    }
    return out;
}

// The inscribed ellipse of (x, y, w, h); nothing for an empty extent, which
// Cairo could not scale to.
bool ovalPath(cairo_t* cr, double x, double y, double w, double h) {
    // A zero scale would put the Cairo context into an error state that lasts, and all later
    // drawing on it would be lost. NaN passes the first test and is caught by isfinite.
    if (!(w != 0 && h != 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    // Negative extents work because the centre uses the signed value and the radii the absolute
    // one: (10, 10, -4, 6) is centred on (8, 13) with radii 2 and 3.
    cairo_scale(cr, std::fabs(w) / 2, std::fabs(h) / 2);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Restoring drops the scale but keeps the path, so a later stroke has an even pen width all
    // round instead of one stretched with the ellipse.
    cairo_restore(cr);
    return true;
}

// Cairo draws text from a font's baseline; callers give the top of its box.
void setFont(cairo_t* cr, const CNFont_Cairo& font) {
    cairo_set_font_face(cr, font.Face());
    const double size = font.Size();
    // Glyph y is negative above the baseline, so the negative factor moves high points right: at
    // size 20 a point one em up shifts by 4.
    cairo_matrix_t m;
    // Italic is a slant of 0.2: the top of a glyph leans right.
    cairo_matrix_init(&m, size, 0, font.Italic() ? -0.2 * size : 0, size, 0, 0);
    cairo_set_font_matrix(cr, &m);
}

// DrawText and MeasureText share this width, so the measured box allows for the outline that is
// drawn. Size 20 gives 0.6, half of it on either side of the glyph edge.
double boldStrokeWidth(const CNFont& font) {
    return font.Bold() ? 0.03 * font.Size() : 0.0;
}

} // namespace

// Takes over the caller's reference to the face without adding one, which is why CreateFont does
// not release it on success.
CNFont_Cairo::CNFont_Cairo(const wchar_t* name, float size, bool bold, bool italic,
                           cairo_font_face_t* face)
    : CNFont(name, size, bold, italic), mFace(face) {}

CNFont_Cairo::~CNFont_Cairo() {
    if (mFace != nullptr) cairo_font_face_destroy(mFace);
}

// Adds a reference of its own, so the caller may release its reference while this object lives.
CNDrawingSurface_Cairo::CNDrawingSurface_Cairo(cairo_surface_t* surface)
    : mSurface(surface != nullptr ? cairo_surface_reference(surface) : nullptr) {}

CNDrawingSurface_Cairo::CNDrawingSurface_Cairo(uint32_t* pixels, int width, int height,
                                               size_t rowBytes, bool alpha) {
    // The pixels are wrapped, not copied, and must outlive the Cairo surface. The stride must hold
    // a full row of 32-bit words and fit the int that Cairo takes. Anything else leaves the
    // surface null, and a context on it draws nothing.
    if (pixels == nullptr || width <= 0 || height <= 0 || rowBytes % 4 != 0 ||
        rowBytes < size_t(width) * 4 || rowBytes > size_t(INT32_MAX))
        return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
        width, height, int(rowBytes));
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    mSurface = surface;
}

CNDrawingSurface_Cairo::CNDrawingSurface_Cairo(const CNDrawingSurface_Cairo& other)
    : CNDrawingSurface(other),
      mSurface(other.mSurface != nullptr ? cairo_surface_reference(other.mSurface) : nullptr) {}

// Both objects then draw into the same Cairo surface, each holding its own reference; no pixels
// are copied.
CNDrawingSurface_Cairo& CNDrawingSurface_Cairo::operator=(const CNDrawingSurface_Cairo& other) {
    if (this != &other) {
        cairo_surface_t* kept =
            other.mSurface != nullptr ? cairo_surface_reference(other.mSurface) : nullptr;
        if (mSurface != nullptr) cairo_surface_destroy(mSurface);
        mSurface = kept;
    }
    return *this;
}

CNDrawingSurface_Cairo::~CNDrawingSurface_Cairo() {
    if (mSurface == nullptr) return;
    // Other holders may keep the surface alive past this release, so pending drawing is written to
    // the pixels now.
    cairo_surface_flush(mSurface);
    cairo_surface_destroy(mSurface);
}

void CNDrawingSurface_Cairo::Flush() const {
    if (mSurface != nullptr) cairo_surface_flush(mSurface);
}

CNDrawingContext_Cairo::CNDrawingContext_Cairo(CNDrawingSurface* surface, cairo_t* cr) {
    mSurface = surface;
    auto* cairoSurface = dynamic_cast<CNDrawingSurface_Cairo*>(surface);
    // Leaving mCr null is how a context is marked unable to draw; the drawing methods test for it
    // and do nothing.
    if (cairoSurface == nullptr) return;
    cairo_surface_t* target = cairoSurface->Target();
    if (target != nullptr && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        mSize = CNSize(float(cairo_image_surface_get_width(target)),
                       float(cairo_image_surface_get_height(target)));
    if (cr != nullptr) {
        // Either branch leaves exactly one reference for the destructor to drop, whether the Cairo
        // context was passed in or created here.
        mCr = cairo_reference(cr);
    } else if (target != nullptr) {
        mCr = cairo_create(target);
        mOwnsCr = true;
    }
    if (mCr != nullptr && cairo_status(mCr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(mCr);
        mCr = nullptr;
        return;
    }
    // The owner's state comes back as it was when the pass ends.
    if (mCr != nullptr) {
        cairo_save(mCr);
        cairo_set_operator(mCr, mOperator);
    }
    mUpdateRect = CNRect(0, 0, mSize.width, mSize.height);
}

CNDrawingContext_Cairo::~CNDrawingContext_Cairo() {
    if (mCr == nullptr) return;
    // Pairs with the save in the constructor, so clips, transforms and operators set during the
    // pass do not reach the owner's later drawing.
    cairo_restore(mCr);
    // The pass's pixels are in memory when it ends.
    cairo_surface_flush(cairo_get_target(mCr));
    cairo_destroy(mCr);
}

void CNDrawingContext_Cairo::SetRenderingModeHighQuality() {
    mOperator = CAIRO_OPERATOR_OVER;
    if (mCr != nullptr) cairo_set_operator(mCr, mOperator);
}

void CNDrawingContext_Cairo::SetRenderingModeHighSpeed() {
    // Source replaces the destination, alpha included, so a half-transparent brush overwrites what
    // is below where high quality would blend it.
    mOperator = CAIRO_OPERATOR_SOURCE;
    if (mCr != nullptr) cairo_set_operator(mCr, mOperator);
}

CNFont* CNDrawingContext_Cairo::CreateFont(const wchar_t* name, float size, bool bold,
                                          bool italic) {
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (name == nullptr || !(size > 0)) return nullptr;
    // The platform's font registry resolves full, PostScript and family names
    // (a substitute for a family not installed) and keeps the face open
    // until the process ends.
    FT_Face ftFace = LNXFonts::FaceForName(wideToUtf8(name));
    if (ftFace == nullptr) return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    if (face == nullptr || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        if (face != nullptr) cairo_font_face_destroy(face);
        return nullptr;
    }
    // The bold and italic flags play no part in finding the face. They are only stored, and the
    // text methods produce both styles from the regular outline.
    return new CNFont_Cairo(name, size, bold, italic, face);
}

void CNDrawingContext_Cairo::SetPen(const CNPen* pen) {
    if (pen == nullptr) pen = CNPen::BlackPen();
    // A pen of another kind is ignored and the previous one stays. applyPen relies on this,
    // because it casts mPen without checking. The pen is held by pointer and must outlive its use
    // here.
    if (dynamic_cast<const CNPen_Cairo*>(pen) == nullptr) return;
    mPen = pen;
}

void CNDrawingContext_Cairo::SetBrush(const CNBrush* brush) {
    if (brush == nullptr) brush = CNBrush::BlackBrush();
    if (dynamic_cast<const CNBrush_Cairo*>(brush) == nullptr) return;
    mBrush = brush;
}

void CNDrawingContext_Cairo::SetFont(CNFont* font) {
    // The kind of font is not checked here; DrawText draws nothing and MeasureText gives an empty
    // rectangle when it is null or not a Cairo font.
    mFont = font;
}

void CNDrawingContext_Cairo::UseColorManagement(CNColorSpace* space, CNRenderingIntent intent) {
    // The space reaches only images created after this call, through CreateImage; the drawing
    // methods do not consult it.
    mColorSpace = space;
    mIntent = intent;
}

bool CNDrawingContext_Cairo::applySource(cairo_pattern_t* source) {
    if (mCr == nullptr || source == nullptr) return false;
    // Patterns keep their phase to the surface, not to the shape drawn.
    if (cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_SURFACE) {
        cairo_matrix_t m;
        cairo_get_matrix(mCr, &m);
        // A pattern matrix maps user space to pattern space, so using the current transform makes
        // pattern space equal to device space. After a translation by 3, user x 5 is device x 8
        // and reads pattern x 8, so neighbouring fills join without a seam. It is set on each use
        // because the transform may have changed.
        cairo_pattern_set_matrix(source, &m);
    }
    cairo_set_source(mCr, source);
    return true;
}

bool CNDrawingContext_Cairo::applyPen(bool withDashes) {
    // Stroking before any SetPen strokes with the black stock pen.
    const auto* pen = static_cast<const CNPen_Cairo*>(mPen != nullptr ? mPen : CNPen::BlackPen());
    if (!applySource(pen->Source())) return false;
    cairo_set_line_width(mCr, pen->Width());
    const CNDashStyle& dash = pen->GetDashStyle();
    // Dashes persist in the Cairo context, so a solid stroke has to clear those of an earlier pen.
    // Polygons and curves pass false and come out solid even with a dashed pen.
    if (withDashes && dash.IsDashed())
        cairo_set_dash(mCr, dash.Dashes().data(), int(dash.Dashes().size()), dash.DashOffset());
    else
        cairo_set_dash(mCr, nullptr, 0, 0);
    return true;
}

cairo_pattern_t* CNDrawingContext_Cairo::fillSource() const {
    const auto* brush =
        static_cast<const CNBrush_Cairo*>(mBrush != nullptr ? mBrush : CNBrush::BlackBrush());
    return brush->Source();
}

CNImage* CNDrawingContext_Cairo::CreateImage(bool) {
    auto* image = new CNImage_Cairo();
    // The image has no pixels yet; the caller must Allocate it, and owns it.
    if (mColorSpace != nullptr) image->UseColorSpace(mColorSpace);
    return image;
}

void CNDrawingContext_Cairo::DrawImage(CNImage* image, const CNPoint& at, bool blend) {
    auto* cairoImage = dynamic_cast<CNImage_Cairo*>(image);
    // An image whose surface is not built yet is skipped without an error.
    if (mCr == nullptr || cairoImage == nullptr || cairoImage->PlatformImage() == nullptr) return;
    const CNSize size = cairoImage->Size();
    cairo_save(mCr);
    // The blend argument decides here, not the rendering mode; the save and restore around it put
    // the mode's operator back.
    cairo_set_operator(mCr, blend ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(mCr, cairoImage->PlatformImage(), at.x, at.y);
    cairo_pattern_set_filter(cairo_get_source(mCr), CAIRO_FILTER_NEAREST);
    cairo_new_path(mCr);
    // The fill stops at the image's whole pixels, a width of 100.6 giving 100. Beyond its edge the
    // source is transparent, and the replacing operator would erase what is there.
    cairo_rectangle(mCr, at.x, at.y, std::trunc(size.width), std::trunc(size.height));
    cairo_fill(mCr);
    cairo_restore(mCr);
}

void CNDrawingContext_Cairo::DrawLine(const CNPoint& a, const CNPoint& b) {
    if (!applyPen(true)) return;
    cairo_set_line_cap(mCr, CAIRO_LINE_CAP_BUTT);
    cairo_new_path(mCr);
    // With butt caps the line ends at the pixel centres: from x 2 to 5 at y 3, a one-pixel pen
    // covers x 2.5 to 5.5 and the full height of row 3.
    cairo_move_to(mCr, a.x + 0.5, a.y + 0.5);
    cairo_line_to(mCr, b.x + 0.5, b.y + 0.5);
    cairo_stroke(mCr);
}

void CNDrawingContext_Cairo::DrawRect(const CNRect& r) {
    if (!applyPen(true)) return;
    cairo_set_line_cap(mCr, CAIRO_LINE_CAP_BUTT);
    // Cap and join persist between calls, so they are set here; the miter keeps the frame's
    // corners square.
    cairo_set_line_join(mCr, CAIRO_LINE_JOIN_MITER);
    cairo_new_path(mCr);
    cairo_rectangle(mCr, r.x + 0.5, r.y - 0.5, r.width, r.height);
    cairo_stroke(mCr);
}

void CNDrawingContext_Cairo::DrawOval(const CNRect& r) {
    if (!applyPen(true)) return;
    if (ovalPath(mCr, r.x + 0.5, r.y - 0.5, r.width, r.height)) cairo_stroke(mCr);
}

void CNDrawingContext_Cairo::FillRect(const CNRect& r) {
    if (!applySource(fillSource())) return;
    cairo_new_path(mCr);
    // Without the half-pixel shift, whole-number rectangles have no soft edges: (2, 3, 4, 5) fills
    // columns 2 to 5 and rows 3 to 7.
    cairo_rectangle(mCr, r.x, r.y, r.width, r.height);
    cairo_fill(mCr);
}

void CNDrawingContext_Cairo::FillOval(const CNRect& r) {
    if (!applySource(fillSource())) return;
    if (ovalPath(mCr, r.x, r.y, r.width, r.height)) cairo_fill(mCr);
}

void CNDrawingContext_Cairo::DrawPoly(const CNPoint* points, int count, bool closed, bool stroke,
                                      bool fill) {
    if ((!stroke && !fill) || points == nullptr || count <= 0 || mCr == nullptr) return;
    cairo_new_path(mCr);
    cairo_move_to(mCr, points[0].x + 0.5, points[0].y + 0.5);
    for (int i = 1; i < count; ++i) cairo_line_to(mCr, points[i].x + 0.5, points[i].y + 0.5);
    if (closed) cairo_close_path(mCr);
    // When both are asked for, the fill wins and no outline is drawn. Closing the path matters
    // only to a stroke, since Cairo closes open figures when filling.
    if (fill) {
        if (applySource(fillSource())) cairo_fill(mCr);
    } else if (applyPen(false)) {
        // A polygon is stroked one pixel wide, whatever the pen's width.
        cairo_set_line_width(mCr, 1.0);
        cairo_stroke(mCr);
    }
    // Drops the path if no source could be applied and it was never consumed.
    cairo_new_path(mCr);
}

void CNDrawingContext_Cairo::DrawCurve(const CNCurve& c) {
    // Unlike a polygon, the curve keeps the pen's own width.
    if (!applyPen(false)) return;
    cairo_set_line_cap(mCr, CAIRO_LINE_CAP_BUTT);
    cairo_new_path(mCr);
    cairo_move_to(mCr, c.start.x + 0.5, c.start.y + 0.5);
    cairo_curve_to(mCr, c.control1.x + 0.5, c.control1.y + 0.5, c.control2.x + 0.5,
                   c.control2.y + 0.5, c.end.x + 0.5, c.end.y + 0.5);
    cairo_stroke(mCr);
}

void CNDrawingContext_Cairo::DrawText(const wchar_t* text, const CNPoint& at, float angle) {
    auto* font = dynamic_cast<CNFont_Cairo*>(mFont);
    // Text needs a brush to have been set, whereas the fill methods fall back to the black one.
    if (mCr == nullptr || font == nullptr || mBrush == nullptr || text == nullptr) return;
    const std::string s = wideToUtf8(text);
    cairo_save(mCr);
    setFont(mCr, *font);
    cairo_font_extents_t fe;
    cairo_font_extents(mCr, &fe);
    cairo_translate(mCr, at.x, at.y);
    // The text turns about the top left corner of its box, clockwise for positive angles because y
    // points down; at 90 it runs downward. The baseline offset is applied after the turn, so it
    // follows the text's own direction.
    cairo_rotate(mCr, angle * M_PI / 180.0);
    applySource(fillSource());
    cairo_new_path(mCr);
    cairo_move_to(mCr, 0.5, 0.5 + fe.ascent);
    if (font->Bold()) {
        // Bold is the regular face stroked and filled, as synthetic bold.
        cairo_text_path(mCr, s.c_str());
        // The path is kept for the stroke that follows. Dashes are then cleared, or the outline
        // would take on those of the last pen.
        cairo_fill_preserve(mCr);
        cairo_set_dash(mCr, nullptr, 0, 0);
        cairo_set_line_width(mCr, boldStrokeWidth(*font));
        cairo_stroke(mCr);
    } else {
        cairo_show_text(mCr, s.c_str());
    }
    cairo_restore(mCr);
}

CNRect CNDrawingContext_Cairo::MeasureText(const wchar_t* text) {
    auto* font = dynamic_cast<CNFont_Cairo*>(mFont);
    if (mCr == nullptr || font == nullptr || mBrush == nullptr || text == nullptr)
        return CNRect::ZeroRect;
    const std::string s = wideToUtf8(text);
    cairo_save(mCr);
    setFont(mCr, *font);
    cairo_font_extents_t fe;
    cairo_font_extents(mCr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(mCr, s.c_str(), &te);
    cairo_restore(mCr);
    // The advance, or the ink when a slant carries it further.
    double width = std::max(te.x_advance, te.x_bearing + te.width);
    width += boldStrokeWidth(*font);
    // The height comes from the font and not the string, so lines in one font measure alike.
    return CNRect(0, 0, float(std::ceil(width)), float(std::ceil(fe.ascent + fe.descent)));
}

void CNDrawingContext_Cairo::SetClipRect(const CNRect& r) {
    if (mCr == nullptr) return;
    cairo_new_path(mCr);
    cairo_rectangle(mCr, r.x, r.y, r.width, r.height);
    // Cairo intersects the new clip with the current one, so repeated calls can only narrow it;
    // call ResetClip first to move or widen it. The rectangle is read under the transform in force
    // at the time.
    cairo_clip(mCr);
}

void CNDrawingContext_Cairo::ResetClip() {
    // This also lifts a clip the owner had set on its Cairo context, until the destructor restores
    // it.
    if (mCr != nullptr) cairo_reset_clip(mCr);
}

void CNDrawingContext_Cairo::Translate(float dx, float dy) {
    // Offsets add up: two calls with 5 move the drawing by 10.
    if (mCr != nullptr) cairo_translate(mCr, dx, dy);
}

void CNDrawingContext_Cairo::ResetTransform() {
    // The owner's transform goes too, not just the translations made here, and returns when the
    // pass ends.
    if (mCr != nullptr) cairo_identity_matrix(mCr);
}

} // namespace Zantiq::Neutral
