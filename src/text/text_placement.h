// The laid-out form of a text layer's text: its characters in text order,
// laid out in lines along the baseline in a nominal em of 36 placement units
// with kerning, tracking and leading, each line justified left, centre or
// right about the base point; and the bounds of the whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/strings/kvo_string.h"
#include "shapekernel/shapekernel_forward.h"
#include "text/character.h"
#include "text/object_placement.h"

namespace Zantiq::Orvella::Text {

class CTextPlacement : public CObjectPlacement {
public:
    static constexpr float kEm = 36.0f;

    CTextPlacement(CText* text, ShapeKernel::CFont* font_, CPixel body_colour,
                   ShapeKernel::DTCurveTransformation& curve);
    ~CTextPlacement() override { Dispose(); }

    bool Empty() const { return characters.empty(); }
    // Drops the cached masks and every character.
    void Dispose();
    void GetTextBoundsNoBlur(ShapeKernel::DTBounds& out) override;
    void GetTextDisplayBounds(ShapeKernel::DTBounds& out);
    void GetShadowDisplayBounds(ShapeKernel::DTBounds& out);
    void ExtendBoundsWithBlur(ShapeKernel::DTBounds& bounds,
                              const TStandardProperties& block) const;
    void SetOpacity(float opacity);
    bool SetVJust(int8_t code);
    bool SetHJust(int8_t code);
    bool SetFont(ShapeKernel::CFont* f);
    bool FontChange(ShapeKernel::CFont*) { return true; }
    // Lays out every character again from the base point; false when a
    // glyph shape could not be moved.
    bool UpdateProperties();
    // Justifies every line again; changed receives the old and new areas of
    // the lines that moved.
    bool Rejustify(ShapeKernel::DTBounds& changed);
    bool SetTracking(float t);
    bool SetLeading(float l);
    void InvalidateCharacterBounds() override;

    // Asks the text object to redraw an area of the document.
    virtual bool DrawBounds(const ShapeKernel::DTBounds& area);

    bool RenderIntoMask(const Utility::Vector2D& offset, Utility::CMask8* mask, const Utility::CRect& rect,
                        const ShapeKernel::DTAffine2D& affine) override;
    void RenderShadow(Utility::CPicture* picture, const Utility::CRect& rect,
                      const ShapeKernel::DTAffine2D& affine, bool layer,
                      bool special) override;
    void RenderShadowMask(Utility::CMask8* mask, const Utility::CRect& rect,
                          const ShapeKernel::DTAffine2D& affine) override;
    void RenderBody(Utility::CPicture* picture, const Utility::CRect& rect,
                    const ShapeKernel::DTAffine2D& affine, bool layer,
                    bool special) override;
    void RenderBodyMask(Utility::CMask8* mask, const Utility::CRect& rect,
                        const ShapeKernel::DTAffine2D& affine) override;
    // With an inner shadow, outside a layer, the body is tinted by the shadow
    // colour where the moved copy's mask does not cover it.
    void RenderBodyWithShadowMask(Utility::CPicture* picture, const Utility::CRect& rect,
                                  const ShapeKernel::DTAffine2D& affine,
                                  bool layer, bool special, Utility::CMask8* shadow_mask,
                                  const Utility::CRect& shadow_rect) override;
    void OneDatabasePixel(float* x, float* y) override;
    // Shape layers of every glyph shape of the body, or of the shadow.
    void GenerateShapesBody(Picture::canvas* c, Picture::cruiser_group* group);
    void GenerateShapesShadow(Picture::canvas* c, Picture::cruiser_group* group);

    // ---- editing (text_editing.cpp). Indices count UTF-16 units; every
    // change keeps 0 <= selectionStart <= selectionEnd <= count and the caret
    // rule, and redraws the display bounds before and after. With `record`
    // an edit makes its undo step and its script line.
    // Replaces the selection by one character: 1, or -1 when a carriage
    // return or the re-layout fails; region receives the area redrawn.
    int AddAnotherCharacter(uint16_t code, ShapeKernel::DTBounds& region,
                            bool record);
    bool AddCarriageReturn(bool record);
    // Deletes the selection or the character before the caret; false when
    // the lines cannot be aligned again.
    bool DeleteLastCharacter(bool record);
    void DeleteSelection();
    void RecomputeCaret() { ApplyCaretRule(); }
    void SetCaretPos(uint32_t index);
    // Both ends clamped to the count; ends given the wrong way round are swapped.
    void SetSelection(uint32_t start, uint32_t end);
    void GetSelection(uint32_t& start, uint32_t& end) const { start = selectionStart, end = selectionEnd; }
    void SelectAll();
    // 28 one left, 29 one right; other codes do nothing.
    void MoveCaret(uint8_t key);
    // The index a click at the document point p puts the caret at.
    uint32_t FindInsertionPoint(const Utility::Vector2D& p);
    // The run of characters other than space and carriage return around index.
    void WordSearch(uint32_t index, uint32_t& start, uint32_t& end) const;
    void GetText(TKvoStringUTF8& out) const;
    void GetText(uint32_t start, uint32_t end, TKvoStringUTF8& out) const;
    void Copy();
    void Cut();
    void Paste();
    // Replaces the selection by every UTF-16 unit of text (13 breaks the line).
    void PasteInner(const TKvoStringUTF8& text);
    void Clear();
    // Moves the placement origin to point and resets the pen; callers lay out again.
    void InitBasePoint(const Utility::Vector2D& point);

    // ---- caret, selection and text box (text_caret.cpp)
    void InitCaretBlink();
    // Toggles the caret when its phase is over and redraws it; nothing while
    // a selection exists.
    void BlinkCaret();
    void CalculateCaretBounds(ShapeKernel::DTBounds* out);
    // The caret's two ends in the document.
    void CaretEnds(Utility::Vector2D& top, Utility::Vector2D& bottom);
    void CharRangeBounds(uint32_t first, uint32_t end, ShapeKernel::DTBounds* out);
    // The four corners of character i's box in the document (false for a
    // carriage return or an index past the end).
    bool CharacterBoxCorners(uint32_t i, Utility::Vector2D corners[4]);
    void CalculateOriginBounds(ShapeKernel::DTBounds* out);
    void CalculatePlacementSpaceTextBounds(ShapeKernel::DTBounds& out);
    void CalculateTextBoxBounds(ShapeKernel::DTBounds* out,
                                const ShapeKernel::DTAffine2D& affine);
    // Everything the placement shows: text, shadow, caret, origin and text box.
    void GetDisplayBounds(ShapeKernel::DTBounds* out);
    bool PointInsideTextBox(const Utility::Vector2D& p);
    // The signed crossing (+1, -1 or 0) of a ray from p towards +x with a-b;
    // the end with the smaller y does not count.
    static int FindCrossing(const Utility::Vector2D& p, const Utility::Vector2D& a, const Utility::Vector2D& b);
    // Adds the crossings of the placement-space edge a-b as t maps it,
    // split until each piece is flat; splitting stops at kMaxEdgeSplits
    // levels and at points the mapping cannot place (not finite).
    static void PITBTransformedLine(const Utility::Vector2D& p, int& crossings, const Utility::Vector2D& a,
                                    const Utility::Vector2D& b,
                                    const ShapeKernel::DTFullTransform& t,
                                    int depth = 0);
    // The document bounds of the edge a-b as t maps it, split until flat in
    // the pixels of affine, with the same limits.
    static void TransformedLinePictureBounds(const Utility::Vector2D& a, const Utility::Vector2D& b,
                                             const ShapeKernel::DTFullTransform& t,
                                             const ShapeKernel::DTAffine2D& affine,
                                             ShapeKernel::DTBounds& out,
                                             int depth = 0);
    static constexpr int kMaxEdgeSplits = 16;
    // The text box as the text tool draws it, in the document: closed
    // outlines of the region PointInsideTextBox takes. A straight text's box
    // has its four corners; along the curve the box's edges follow the curve
    // (each split until flat, as the hit test splits them), and a text whose
    // characters turn rigidly on the curve has a box per character. An empty
    // text on a rigid curve has none.
    void TextBoxOutlines(std::vector<std::vector<Utility::Vector2D>>& out);
    // Character i's box on a rigid curve, one screen pixel larger on each
    // side, its corners mapped about its middle; false for a line break.
    bool RigidBoxCorners(uint32_t i, Utility::Vector2D corners[4]);
    // Appends the ends of the flat pieces of the edge a-b as t maps it (the
    // mapped a not among them), split as PITBTransformedLine splits it.
    static void AppendTransformedLine(const Utility::Vector2D& a, const Utility::Vector2D& b,
                                      const ShapeKernel::DTFullTransform& t,
                                      std::vector<Utility::Vector2D>& out, int depth = 0);
    // A press at document point p: false, changing nothing, outside the text
    // box; otherwise the caret (a click), the word (a second click within
    // doubleTicks and 3 units) or an extended selection (shift).
    bool SelectionDown(const Utility::Vector2D& p, bool shift, uint32_t now, uint32_t doubleTicks);
    // The pointer moved to p with the button down after SelectionDown.
    void SelectionDrag(const Utility::Vector2D& p);
    // The button went up.
    void SelectionUp(uint32_t now);
    void ColorChange(CPixel pixel);

    std::vector<std::unique_ptr<CCharacter>> characters;
    bool caretVisible = false;
    int8_t hJust = 0;
    int8_t vJust = 2;
    float tracking = 0.0f;
    float leading = 1.0f;
    ShapeKernel::CFont* font;
    Utility::Vector2D basePoint;
    Utility::Vector2D lineStart;
    Utility::Vector2D caretPoint;
    Utility::Vector2D nextCharPoint;
    uint32_t selectionStart = 0;
    uint32_t selectionEnd = 0;
    uint32_t blinkDeadline = 0;
    Utility::Vector2D lastClickPoint;
    uint32_t lastClickTime = 0;
    // The alert for a glyph the font cannot outline shows once per font.
    bool displayMessage = true;

private:
    // The pen's advance for the tracking in 16.16 placement units (36 to the
    // em), the tracking held to the range a text keeps to; no number, none.
    int32_t TrackingAdvance() const;
    // Insertion of one character at the caret with its glyph, without undo.
    void InsertOneCharacter(uint16_t code);
    // The pen and the undo and script lines of an edit.
    void RecordInsert(uint32_t start, uint32_t end, uint16_t code, bool record);
    void Redraw(const ShapeKernel::DTBounds& area);
    // Redraws what the text covered before an edit (`before`, widened) and what it covers now.
    void RedrawBeforeAndNow(ShapeKernel::DTBounds& before);
    uint32_t Now() const;
    Utility::Vector2D EndPoint() const;
    float LineHeight() const { return 36.0f * leading; }
    void CharacterBox(uint32_t i, ShapeKernel::DTBounds& box);
    Utility::Vector2D MapPoint(const Utility::Vector2D& p, const Utility::Vector2D& reference) const;
    Utility::Vector2D MappingReference(uint32_t i) const;
    bool CurveModeIs(int mode) const;
    // Extends a mouse selection to index i.
    void ExtendTo(uint32_t i);

    // Mouse selection in progress: the moving end, the anchor, a word drag.
    uint32_t dragMoving = 0;
    uint32_t dragAnchor = 0;
    bool dragWords = false;
    bool dragging = false;
    uint32_t wordStart = 0, wordEnd = 0, lastWordIndex = 0;

    void UnionOfCharacters(ShapeKernel::DTBounds& out);
    // Justifies every line; false when a shape translation fails.
    bool JustifyLines(ShapeKernel::DTBounds& changed);
    void ApplyCaretRule();
};

} // namespace Zantiq::Orvella::Text
