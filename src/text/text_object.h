// The model of one text layer: the user's parameters of its text (font,
// size, proportions, angle, slant, spacing, opacity, blur, shadow, colours,
// curve mode) turned into its placement's transform and properties, with the
// owner layer's bounds kept in step; and its packed record in documents.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/pixel_word.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_bounds.h"
#include "shapekernel/shapekernel_forward.h"
#include "shapekernel/text_curve.h"
#include "utility/points.h"

namespace Zantiq::Orvella::Text {

class CTextPlacement;

using JustToolItems = uint8_t;   // 0 left, 1 centre, 2 right
using BlurMethodItems = uint8_t; // 0 defocus, 1 motion
using FillMethodItems = uint8_t; // 0 to 7
using CurveToolItems = uint8_t;  // 0 straight baseline, 1 to 3 along the curve
using ShadowToolItems = uint8_t; // 0 none, 1 and 2 shadow kinds

class CText {
public:
    // The text object of owner, on canvas c (its resolution sizes the text).
    // On failure `failed` is set and the caller disposes of the layer.
    CText(Picture::text_cruiser* owner_, Picture::canvas* c, Picture::CanvasTransforms* transforms_);
    ~CText();
    CText(const CText&) = delete;
    CText& operator=(const CText&) = delete;

    void FailedToCreate() { failed = true; }
    bool CreateTextPlacement(CPixel& colour,
                             ShapeKernel::DTCurveTransformation& curve_);
    // Copies another text's parameters: field by field into a text without
    // an owner, else through the live operations. False when the other has
    // no font or a font is refused.
    bool Clone(const CText& other);
    bool Empty() const;
    void TotalUpdate();

    // ---- text and font
    void GetText(TKvoStringUTF8& out) const { out = placedText; }
    bool ChangeText(const TKvoStringUTF8& s);
    bool ChangeTextReally();
    void GetFontName(TKvoStringUTF8& out) const;
    // -1 for null or a refused font, 0 when already the font, 1 when changed.
    int ChangeFont(ShapeKernel::CFont* f);
    // 1 when the named font is (now) the font, 0 when the default font took
    // its place, -1 when no font could be set.
    int TryToChangeFont(const TKvoStringUTF8& name);
    void SetDefaultFont();
    void SetDefaultPointSize();

    // ---- typing (text_typing.cpp): the placement's edits with the text,
    // the layer's bounds and its redraw kept in step. `record` makes the
    // undo step and the script line of the edit.
    // The most UTF-16 units a text holds (undo positions are 16-bit).
    static constexpr unsigned kMaxTextUnits = 32767;
    void InsertCharacter(uint16_t code, bool record);
    void InsertCarriageReturn(bool record);
    void DeleteCharacter(bool record);
    void DeleteSelection();
    // 28 left, 29 right.
    void MoveCaret(uint8_t key);
    void SetCaretPos(uint32_t index);
    void SetSelection(uint32_t start, uint32_t end);
    void GetSelection(uint32_t& start, uint32_t& end) const;
    void SelectAll();
    void Copy();
    void Cut();
    void Paste();
    void PasteInner(const TKvoStringUTF8& pasted);
    void Clear();
    void BlinkCaret();
    // A press of the text tool at a picture point: false outside the text box.
    bool SelectionDown(const Utility::Vector2D& p, bool shift);
    void SelectionDrag(const Utility::Vector2D& p);
    void SelectionUp();
    void GetCaretBounds(ShapeKernel::DTBounds& out);

    // ---- parameters (true when something changed). A float is held to
    // its range (text_ranges.h); one that is no number changes nothing.
    bool SetPointSize(float size);
    bool SetPixelSize(float size);
    bool SetRatio(float r);
    bool SetAngle(float a);
    bool SetSlant(float s);
    bool SetTracking(float t);
    bool SetLeading(float l);
    bool SetJustification(JustToolItems j);
    bool SetOpacity(float o);
    bool SetCompositeMethod(int16_t method);
    bool SetBlurAmplitude(float a);
    bool SetMotionDirection(float d);
    bool SetBlurMethod(BlurMethodItems m);
    bool SetColorMethod(FillMethodItems m);
    bool SetShadowMethod(ShadowToolItems m);
    bool SetShadowOpacity(float o);
    bool SetShadowCompositeMethod(int16_t method);
    bool SetShadowBlurAmplitude(float a);
    bool SetShadowMotionDirection(float d);
    bool SetShadowBlurMethod(BlurMethodItems m);
    bool SetShadowColorMethod(FillMethodItems m);

    bool ResetPosition();
    bool ResetShadowPosition();
    bool ResetFont();
    bool ResetSize();
    bool ResetRatio();
    bool ResetAngle();
    bool ResetSlant();
    bool ResetTracking();
    bool ResetLeading();
    bool ResetJustification();
    bool ResetOpacity();
    bool ResetAmount();
    bool ResetDirection();
    bool ResetBlurMethod();
    bool ResetColor();
    bool ResetShadowOpacity();
    bool ResetShadowAmount();
    bool ResetShadowDirection();
    bool ResetShadowBlurMethod();
    bool ResetShadowColor();
    // Back to the default arch where the text stands now.
    bool ResetCurve();
    bool ResetTextOffset();

    // ---- the curve the text follows (text_curve_glue.cpp)
    // False when the mode is already set; the rotation moves between the
    // master transform and the curve when the straight mode is entered or left.
    bool SetCurveMode(CurveToolItems mode);
    // Turns the curve about its start; the text stays where it stands.
    bool RotateCurve(double angle);
    // The curve unturned, the image of the text's origin kept in place.
    bool ResetCurveRotation();
    ShapeKernel::DTEditHandle* GetCurveEditHandle() { return &curve; }
    // The curve's editing, each redrawing the layer when it changed something.
    int AddBezierPoint(const Point& p);
    bool RemoveBezierPoint(int index);
    bool SelectBezierPoint(int index);
    int8_t GetSelectedBezierKind() const { return curve.GetSelectedBezierKind(); }
    bool SetSelectedBezierKind(int8_t kind);
    // The text position along the curve, a fraction of its length.
    float GetTextOffset() const { return curve.TextPosition(); }
    bool SetTextOffset(float offset);
    bool ToggleDrawHandle(bool show);
    // Moves the shadow by delta; the stored offset becomes the rounded result.
    void MoveShadowOffset(const Utility::Vector2D& delta);

    // ---- position and shadow offset
    // The text origin in picture pixels, rounded down.
    void GetCenter(Point& out) const;
    void GetCenter(Utility::Vector2D& out) const;
    // Within the document coordinates; a coordinate that is no number stays.
    void SetCenter(const Utility::Vector2D& p);
    void SetPosition(const Point& p);
    bool MovePosition(const Point& delta);
    void AddFloaterPosition();
    void RemoveFloaterPosition();
    void GetShadowOffset(Utility::Vector2D& out) const;
    // As SetCenter, for the placement's shadow offset.
    void SetShadowOffset(const Utility::Vector2D& p);
    void SetShadowPosition(const Point& p);
    bool MoveShadowPosition(const Point& delta);

    // ---- bounds and colours
    // The text's bounds with its blur, and its shadow's when it has one.
    void GetDisplayBounds(ShapeKernel::DTBounds* out) const;
    void GetTextDisplayBounds(ShapeKernel::DTBounds& out) const;
    void GetShadowDisplayBounds(ShapeKernel::DTBounds& out) const;
    unsigned GetCharCount() const;
    void ColorChange(CPixel c);
    void ShadowColorChange(CPixel c);

    // ---- rendering and conversion (text_render.cpp)
    // Composites the shadow and the body into a block of |rows| x columns
    // pixels over area (clipped to the block), m mapping picture pixels to
    // the block. Nothing at a body opacity of 0.001 or less.
    void Render(const ShapeKernel::DTAffine2D& m, unsigned* pixels, int rows,
                int columns, const Rect* area, bool flag);
    // The body alone, the shadow alone, each as layer pixels (colour laid
    // down, coverage in the mask bytes); nothing at a body opacity of 0.001
    // or less.
    void RenderTextOnly(const ShapeKernel::DTAffine2D& m, unsigned* pixels,
                        int rows, int columns, const Rect* area);
    void RenderShadowOnly(const ShapeKernel::DTAffine2D& m, unsigned* pixels,
                          int rows, int columns, const Rect* area);
    // The body's and the shadow's coverage (0-255, by their opacities) of
    // the pixel m maps to (0, 0).
    void RenderMasksOnePixel(const ShapeKernel::DTAffine2D& m,
                             unsigned char* bodyCoverage, unsigned char* shadowCoverage,
                             bool& flag);
    // New scrap layers of the text and of its shadow over their bounds in
    // the document (either null when there is nothing of it to draw);
    // separate is false when the shadow lies inside the text. False when a
    // layer cannot be made (a text layer made already is the caller's).
    bool RasterizeTextIntoLayers(Picture::layer*& textLayer, Picture::layer*& shadowLayer, bool& separate, const TKvoStringUTF8& name);
    // Fills every tile of target with colour and renders the body or the
    // shadow into it, then names it and sets its opacity. False when a tile
    // cannot be had (the tiles done stay).
    bool TileRenderText(Picture::layer* target, float opacity, CPixel& colour, const TKvoStringUTF8& name, bool shadow);

    // ---- the owner layer and redraws
    void UpdateFloaterBounds();
    void RedrawFloater();
    void RedrawCompletelyFloater();
    void ResetDownSampling() { RedrawCompletelyFloater(); }
    void DrawBounds(const ShapeKernel::DTBounds& area);
    void DrawBounds(const ShapeKernel::DTBounds* area) {
        if (area) DrawBounds(*area);
    }
    void UpdateScaling();
    void UpdateBlur();
    void UpdateShadowBlur();
    bool UseRotation() const { return curveMode < 2; }
    // Pixels per point on this text's canvas: resolution / 72.27 x 2.05 / 3.
    float SizeFactor() const;

    // ---- the record (text_record.cpp)
    static constexpr int16_t kRecordVersion = 4;
    static constexpr size_t kFixedPart = 76;
    static constexpr int kMaxTextBytes = 1023;
    static constexpr int kMaxFontNameBytes = 63;
    // The record in a new handle the caller disposes of; null without memory.
    Handle PackData_v11() const;
    // Applies a record. False, with the reason in *error when given, for a
    // record that does not fit its handle, names lengths beyond its bytes or
    // limits or holds a float beyond its range (text_ranges.h; nothing is
    // changed), or for a bad colour block, curve block or font (the fields
    // before it are applied).
    bool UnpackData_v11(char** handle, bool curveFloatsNative, std::string* error = nullptr);
    int GetPackedCurveSize() const { return int(curve.GetPackedSize()); }
    void PackCurveData(char*& cursor) const { curve.PackData(cursor); }
    bool UnpackCurveData(const char*& cursor, size_t available, bool floatsNative = false);

    TKvoStringUTF8 text;
    TKvoStringUTF8 placedText;
    uint8_t fontStyle = 0;
    ShapeKernel::CFont* font = nullptr;
    float pointSize = 0.0f;
    float pixelSize = 0.0f;
    float ratio = 0.5f;
    float angle = 0.0f;
    float slant = 0.0f;
    float tracking = 0.0f;
    float leading = 1.0f;
    JustToolItems justification = 0;
    float opacity = 1.0f;
    float blurAmount = 0.0f;
    float motionDirection = 0.0f;
    BlurMethodItems blurMethod = 0;
    FillMethodItems colorMethod = 0;
    CurveToolItems curveMode = 0;
    int16_t compositeMethod = 0;
    ShadowToolItems shadowMethod = 0;
    float shadowOpacity = 1.0f;
    float shadowBlurAmount = 0.0f;
    float shadowMotionDirection = 0.0f;
    BlurMethodItems shadowBlurMethod = 0;
    FillMethodItems shadowColorMethod = 0;
    int16_t shadowCompositeMethod = 0;
    int16_t shadowOffsetV = 4;
    int16_t shadowOffsetH = 4;
    CTextPlacement* placement = nullptr; // owned
    CPixel color = 0;
    CPixel shadowColor = 0;
    Picture::text_cruiser* owner = nullptr;
    ShapeKernel::DTCurveTransformation curve;
    bool recordFlagA = true;
    bool recordFlagB = false;
    Picture::canvas* ownerCanvas = nullptr;
    Picture::CanvasTransforms* transforms = nullptr;
    bool failed = false;

private:
    void SetFontFields(ShapeKernel::CFont* f);
    void ApplyShadowFlags();
    void ApplyHJust();
    void MoveOriginTo(const Point& p);
    // Deletes every character and lays out one per code unit of `text`.
    void RebuildCharacters();
    // After an edit of the placement: the text read back and the layer's
    // bounds and pixels brought up to date.
    void EditDone();
};

// The font list's font of that name; null when the list has no face of
// that name (rather than its fallback face).
ShapeKernel::CFont* find_text_font(const TKvoStringUTF8& name);

// A new text layer whose empty rectangle lies at point (two 16.16 numbers
// x, y, rounded to whole pixels); null when its text cannot be made.
Picture::text_cruiser* new_text(const int* point, Picture::canvas* c, Picture::CanvasTransforms* transforms);
// A copy of a text layer on the current canvas; null for anything but a
// text layer, or when the copy cannot be made.
Picture::text_cruiser* copytext(Picture::text_cruiser* source);
// Moves a text layer by delta (two 16.16 numbers, rounded to whole pixels)
// and updates its bounds.
void translate_text(Picture::text_cruiser* layer, const int* delta);

// Makes the picture model delete a text layer's text object with its layer
// (once per process; later calls do nothing).
void install_text_media_state();

} // namespace Zantiq::Orvella::Text
