// Editing a text placement: characters typed, broken into lines and deleted
// at the caret or over the selection, caret moves, selections by index, the
// click's insertion point, words, the text read back and the clipboard, each
// change with its undo step and script line when asked.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "picture/undo.h"
#include "picture/undo_records.h"
#include "resources/alerts.h"
#include "shapekernel/font_cache.h"
#include "text/text_edit_recording.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_placement.h"

namespace Zantiq::Orvella::Text {

namespace {

// Keeps a placement's text as a row of character objects with a selection of two indexes into it;
// equal indexes are a caret. An edit takes the display bounds, changes the characters and the
// selection, lays the text out and redraws the old and new bounds together, so nothing of the old
// picture stays behind. Text about to be removed goes into the undo step while its characters
// still exist. Changes at the end of the text adjust the caret and line start directly, while
// changes in the middle lay everything out through UpdateProperties. InsertOneCharacter and
// DeleteSelection neither record nor open undo steps; their callers do.
constexpr uint16_t kSpaceCode = 32;
constexpr uint32_t kBlinkTicks = 34;
// Undo steps of typing, deleting, cutting, pasting and clearing.
constexpr short kTypeUndo = 310, kDeleteUndo = 311, kCutUndo = 316, kPasteUndo = 317, kClearUndo = 318;

// Only a space or a return parts words, so a tab or a comma belongs to the word beside it.
bool IsWordDelimiter(uint16_t code) { return code == kSpaceCode || code == CCharacter::kCarriageReturn; }

// One undo step of an edit of a text layer; nothing for a placement without
// a layer or when the step cannot be opened.
class TextEditUndo {
public:
    // The layer is kept only when the step really opened, and the other methods test open_, so
    // callers can use the object without asking whether undo is active.
    TextEditUndo(CText* text, bool wanted, short code) {
        if (wanted && text != nullptr && text->owner != nullptr && text->ownerCanvas != nullptr)
            open_ = init_operations_undo(code, text->ownerCanvas);
        layer_ = open_ ? text->owner : nullptr;
    }
    ~TextEditUndo() { Close(); }
    // A copy would close the same undo step a second time.
    TextEditUndo(const TextEditUndo&) = delete;
    TextEditUndo& operator=(const TextEditUndo&) = delete;
    // Positions fit a short because a text layer holds at most 32,767 characters.
    void Deleted(uint32_t start, uint32_t end, const TKvoStringUTF8& text) {
        if (open_) add_undo_text_delete(layer_, short(start), short(end), text);
    }
    void Inserted(uint32_t start, const TKvoStringUTF8& text) {
        if (open_) add_undo_text_insert(layer_, short(start), text);
    }
    // May be called early and again by the destructor: clearing open_ makes the second call do
    // nothing, and a later Deleted or Inserted is ignored too.
    void Close() {
        if (open_) Picture::done_with_undo();
        open_ = false;
    }

private:
    bool open_ = false;
    Picture::cruiser* layer_ = nullptr;
};

// Deletes the placement's characters from start to end (its selection) as
// one undo step of `code` that keeps the deleted text.
void DeleteSelectionWithUndo(CTextPlacement& placement, CText* text, uint32_t start, uint32_t end, short code) {
    // The range must be the placement's current selection: start and end only choose the text kept
    // for undo, while DeleteSelection erases what the placement itself has selected.
    TextEditUndo undo(text, true, code);
    TKvoStringUTF8 selected;
    placement.GetText(start, end, selected);
    undo.Deleted(start, end, selected);
    undo.Close();
    placement.DeleteSelection();
}

TKvoStringUTF8 OneUnit(uint16_t code) {
    TKvoStringUTF8 s;
    s += static_cast<unsigned short>(code);
    return s;
}

// The first step of typing one unit: with `record`, the line recorded and
// one undo step that deletes the selection (keeping its text) and inserts
// the unit. The characters themselves are added by the caller.
void TypeOverSelection(CTextPlacement& placement, CText* text, bool record, uint16_t code) {
    uint32_t s = 0, e = 0;
    placement.GetSelection(s, e);
    // Recorded before the deletion below, so that a replay selects the same range and types over
    // it.
    if (record && text != nullptr) TextEditRecorder::get().rec_text_char(text, s, e, code);
    TextEditUndo undo(text, record, kTypeUndo);
    if (s < e) {
        TKvoStringUTF8 selected;
        placement.GetText(s, e, selected);
        undo.Deleted(s, e, selected);
        placement.DeleteSelection();
    }
    // Read again because the deletion moved the selection: typing over 3..7 leaves the caret at 3,
    // and the insert is noted there. Undo thus holds the deletion first and the insertion second.
    placement.GetSelection(s, e);
    undo.Inserted(s, OneUnit(code));
    undo.Close();
}

} // namespace

uint32_t CTextPlacement::Now() const { return TextHost::get().now_ticks(); }

void CTextPlacement::Redraw(const ShapeKernel::DTBounds& area) {
    if (text != nullptr && !area.Null()) text->DrawBounds(area);
}

void CTextPlacement::RedrawBeforeAndNow(ShapeKernel::DTBounds& before) {
    ShapeKernel::DTBounds now;
    GetDisplayBounds(&now);
    // The caller's bounds grow to cover both states, so they no longer hold the old area
    // afterwards.
    before.Add(now);
    Redraw(before);
}

void CTextPlacement::InitCaretBlink() {
    blinkDeadline = Now() + kBlinkTicks;
    caretVisible = true;
}

void CTextPlacement::GetText(TKvoStringUTF8& out) const { GetText(0, uint32_t(characters.size()), out); }

void CTextPlacement::GetText(uint32_t start, uint32_t end, TKvoStringUTF8& out) const {
    out.Empty();
    // An end past the text is cut to its length, and a start at or after the end gives an empty
    // string.
    end = std::min<uint32_t>(end, uint32_t(characters.size()));
    for (uint32_t i = start; i < end; ++i) out += static_cast<unsigned short>(characters[i]->code);
}

void CTextPlacement::InsertOneCharacter(uint16_t code) {
    const auto n = uint32_t(characters.size());
    // Inserts at the selection's start and takes no notice of its end, so a selected range must be
    // deleted beforehand, as TypeOverSelection does.
    const uint32_t s = std::min(selectionStart, n);
    if (n >= CText::kMaxTextUnits) return;
    auto owned = std::make_unique<CCharacter>(this);
    // The reference outlives the move of owned into the list: the pointer changes hands but the
    // character stays at its address, and it is still used after push_back.
    CCharacter& c = *owned;
    c.code = code;
    c.SetFont(font);
    // A character put in the middle shifts those after it, so the whole text is laid out again.
    // Past this branch the new one goes at the end and can be placed from the caret alone.
    if (s < n) {
        characters.insert(characters.begin() + s, std::move(owned));
        selectionStart = selectionEnd = s + 1;
        UpdateProperties();
        return;
    }
    // The first character counts as following a return, and nothing is kerned after a return, so
    // each line starts exactly at the caret point.
    const uint16_t previous = s == 0 ? CCharacter::kCarriageReturn : characters[s - 1]->code;
    if (previous != CCharacter::kCarriageReturn && font != nullptr)
        caretPoint.x += float(int(double(font->GetKerningOffset(previous, code)) * 36.0)) / 65536.0f;
    c.SetCharPoint(caretPoint);
    // The character takes the caret's point before the caret moves on by tracking and advance,
    // both 16.16 values. If no glyph can be built the character is still added but the caret
    // stays, and the alert shows once because displayMessage is then cleared.
    if (c.BuildGlyph()) {
        caretPoint.x =
            float(double(caretPoint.x) + double(TrackingAdvance()) / 65536.0 + double(c.advance.x) / 65536.0);
    } else if (displayMessage) {
        stop_alert(164);
        displayMessage = false;
    }
    c.SetOpacity(body.opacity);
    c.SetColor(bodyColor);
    characters.push_back(std::move(owned));
    nextCharPoint = caretPoint;
    selectionStart = selectionEnd = n + 1;
    textBounds.Add(c.BoundsAfterCurveTransform());
    ShapeKernel::DTBounds moved;
    Rejustify(moved);
    ApplyCaretRule();
}

int CTextPlacement::AddAnotherCharacter(uint16_t code, ShapeKernel::DTBounds& region, bool record) {
    // A return takes its own path with the record flag passed on, so its script line and undo step
    // are made there. The result is 1, or -1 when the layout fails.
    if (code == CCharacter::kCarriageReturn) return AddCarriageReturn(record) ? 1 : -1;
    TypeOverSelection(*this, text, record, code);
    // Taken after any selection is gone, since DeleteSelection redraws its own area. The caller
    // gets back the bounds before and after the insertion joined.
    GetDisplayBounds(&region);
    InsertOneCharacter(code);
    InitCaretBlink();
    ShapeKernel::DTBounds now;
    GetDisplayBounds(&now);
    region.Add(now);
    Redraw(region);
    return 1;
}

bool CTextPlacement::AddCarriageReturn(bool record) {
    TypeOverSelection(*this, text, record, CCharacter::kCarriageReturn);
    ShapeKernel::DTBounds region;
    GetDisplayBounds(&region);
    const auto n = uint32_t(characters.size());
    if (n >= CText::kMaxTextUnits) return true;
    const uint32_t at = std::min(selectionStart, n);
    auto owned = std::make_unique<CCharacter>(this);
    owned->code = CCharacter::kCarriageReturn;
    bool laid_out = true;
    // At the end of the text a return needs no full layout: it moves the line start down by one
    // line height, and the caret rule then places the caret. It is given no font and no glyph is
    // built for it here.
    if (at == n) {
        owned->SetCharPoint(caretPoint);
        characters.push_back(std::move(owned));
        selectionStart = selectionEnd = n + 1;
        lineStart.y += LineHeight();
        ApplyCaretRule();
    } else {
        characters.insert(characters.begin() + at, std::move(owned));
        selectionStart = selectionEnd = at + 1;
        laid_out = UpdateProperties();
    }
    if (!laid_out) return false;
    ShapeKernel::DTBounds now;
    GetDisplayBounds(&now);
    region.Add(now);
    Redraw(region);
    return true;
}

bool CTextPlacement::DeleteLastCharacter(bool record) {
    const uint32_t s = selectionStart, e = selectionEnd;
    if (record && text != nullptr) TextEditRecorder::get().rec_text_delete(text, s, e);
    if (characters.empty()) return true;
    TextEditUndo undo(text, record, kDeleteUndo);
    // With a selection the key deletes just that range. The undo step is closed first, as
    // DeleteSelection adds nothing to it.
    if (s < e) {
        TKvoStringUTF8 selected;
        GetText(s, e, selected);
        undo.Deleted(s, e, selected);
        undo.Close();
        DeleteSelection();
        return true;
    }
    ShapeKernel::DTBounds old;
    GetDisplayBounds(&old);
    const auto n = uint32_t(characters.size());
    const uint32_t c = std::min(s, n);
    bool laid_out = true;
    if (c > 0) {
        // The unit before the caret goes: with the caret at 5, character 4 is erased and the caret
        // becomes 4. Its code has to be read for undo and for was_return before the erase frees
        // it.
        undo.Deleted(c - 1, c, OneUnit(characters[c - 1]->code));
        undo.Close();
        const bool was_return = characters[c - 1]->code == CCharacter::kCarriageReturn;
        characters.erase(characters.begin() + (c - 1));
        selectionStart = selectionEnd = c - 1;
        // Bounds that only grow by adding cannot shrink, so they are built anew from the
        // characters left.
        UnionOfCharacters(textBounds);
        // Undoes what appending did: a deleted return lifts the line start by one line height
        // again. A deletion further in needs the full layout.
        if (c == n) {
            if (was_return) lineStart.y -= LineHeight();
            ApplyCaretRule();
            ShapeKernel::DTBounds moved;
            if (!Rejustify(moved)) return false;
        } else {
            laid_out = UpdateProperties();
        }
    }
    RedrawBeforeAndNow(old);
    return laid_out;
}

void CTextPlacement::DeleteSelection() {
    ShapeKernel::DTBounds old;
    GetDisplayBounds(&old);
    const auto n = uint32_t(characters.size());
    // Stored indexes are held to the text's length before erasing. An empty selection erases
    // nothing but still lays out and redraws.
    const uint32_t s = std::min(selectionStart, n), e = std::min(selectionEnd, n);
    if (s < e) characters.erase(characters.begin() + s, characters.begin() + e);
    selectionStart = selectionEnd = s;
    UpdateProperties();
    InitCaretBlink();
    RedrawBeforeAndNow(old);
}

void CTextPlacement::SetCaretPos(uint32_t index) {
    selectionStart = selectionEnd = std::min<uint32_t>(index, uint32_t(characters.size()));
    ApplyCaretRule();
}

void CTextPlacement::SetSelection(uint32_t start, uint32_t end) {
    const auto n = uint32_t(characters.size());
    // Both ends are clamped before they are put in order: 9 and 4 in a text of 6 characters become
    // 4..6. Nothing is redrawn here, so the caller sees to that.
    start = std::min(start, n), end = std::min(end, n);
    if (start > end) std::swap(start, end);
    selectionStart = start, selectionEnd = end;
    ApplyCaretRule();
}

void CTextPlacement::SelectAll() {
    ShapeKernel::DTBounds old;
    if (selectionStart == selectionEnd)
        CalculateCaretBounds(&old);
    else
        CharRangeBounds(selectionStart, selectionEnd, &old);
    selectionStart = 0;
    selectionEnd = uint32_t(characters.size());
    ApplyCaretRule();
    ShapeKernel::DTBounds now;
    // An empty text has no characters to measure, so the caret's bounds stand in for the range.
    if (characters.empty())
        CalculateCaretBounds(&now);
    else
        CharRangeBounds(0, selectionEnd, &now);
    old.Add(now);
    Redraw(old);
}

void CTextPlacement::MoveCaret(uint8_t key) {
    constexpr uint8_t kHome = 1, kEnd = 4, kLeft = 28, kRight = 29;
    if (key != kLeft && key != kRight && key != kHome && key != kEnd) return;
    ShapeKernel::DTBounds old;
    const auto n = uint32_t(characters.size());
    if (key == kHome || key == kEnd) {
        // The start or the end of the line the caret (or the selection's
        // start) is on: lines end at a return.
        if (selectionStart == selectionEnd)
            CalculateCaretBounds(&old);
        else
            CharRangeBounds(selectionStart, selectionEnd, &old);
        uint32_t at = selectionStart;
        // Home stops just after the previous return and End just before the next. For a, b,
        // return, c, d with the caret at 4, Home gives 3 and End gives 5.
        auto isReturn = [&](uint32_t i) { return characters[i] && characters[i]->code == CCharacter::kCarriageReturn; };
        if (key == kHome)
            while (at > 0 && !isReturn(at - 1)) --at;
        else
            while (at < n && !isReturn(at)) ++at;
        selectionStart = selectionEnd = at;
    } else if (selectionStart == selectionEnd) {
        CalculateCaretBounds(&old);
        if (key == kLeft && selectionStart > 0) --selectionStart, --selectionEnd;
        if (key == kRight && selectionEnd < n) ++selectionStart, ++selectionEnd;
    } else {
        // An arrow on a selection only collapses it to that side without a further step: 2..6
        // becomes 2 with left and 6 with right.
        CharRangeBounds(selectionStart, selectionEnd, &old);
        if (key == kLeft)
            selectionEnd = selectionStart;
        else
            selectionStart = selectionEnd;
    }
    ApplyCaretRule();
    InitCaretBlink();
    ShapeKernel::DTBounds now;
    CalculateCaretBounds(&now);
    old.Add(now);
    Redraw(old);
}

bool CTextPlacement::CurveModeIs(int mode) const { return text != nullptr && text->curveMode == mode; }

Utility::Vector2D CTextPlacement::MapPoint(const Utility::Vector2D& p, const Utility::Vector2D& reference) const {
    Utility::Vector2D out;
    TransformPoint(p, out, reference);
    return out;
}

// The caret rule's point for a caret after the last character.
Utility::Vector2D CTextPlacement::EndPoint() const {
    // Needs at least one character, which FindInsertionPoint checks first. After a return the
    // caret belongs at the start of the following line; otherwise it stands past the last
    // character by its advance, a 16.16 value, plus the tracking.
    const CCharacter& last = *characters.back();
    if (last.code == CCharacter::kCarriageReturn) return {basePoint.x, lineStart.y};
    return {last.charPoint.x + float(last.advance.x) / 65536.0f + 36.0f * tracking, last.charPoint.y};
}

uint32_t CTextPlacement::FindInsertionPoint(const Utility::Vector2D& p) {
    if (characters.empty()) return 0;
    // In curve mode 2 each character is mapped about its own point, in the others about the shared
    // base point; the end point below has to follow the same choice.
    const bool per_character = CurveModeIs(2);
    auto distance = [&p](const Utility::Vector2D& q) { return std::hypot(double(q.x) - p.x, double(q.y) - p.y); };
    uint32_t best = 0;
    double best_distance = 0.0;
    for (uint32_t i = 0; i < characters.size(); ++i) {
        const Utility::Vector2D& at = characters[i]->charPoint;
        const double d = distance(MapPoint(at, per_character ? at : basePoint));
        // Start points are compared, so a click past a character's middle picks the next index.
        // With starts at 0, 10 and 20 and the end at 30, unmoved by the mapping, 14 gives 1, 16
        // gives 2 and 27 gives 3. A tie keeps the earlier character.
        if (i == 0 || d < best_distance) best = i, best_distance = d;
    }
    const Utility::Vector2D end = EndPoint();
    const double end_distance = distance(MapPoint(end, per_character ? characters.back()->charPoint : basePoint));
    return best_distance > end_distance ? uint32_t(characters.size()) : best;
}

void CTextPlacement::WordSearch(uint32_t index, uint32_t& start, uint32_t& end) const {
    const auto n = uint32_t(characters.size());
    index = std::min(index, n);
    start = 0;
    // Walks back to the delimiter before the index, then steps over it. For a, b, space, c, d and
    // index 4, start goes from 2 to 3 and end runs on to 5.
    for (uint32_t i = index; i > 0; --i)
        if (IsWordDelimiter(characters[i - 1]->code)) {
            start = i - 1;
            break;
        }
    if (start < n && IsWordDelimiter(characters[start]->code)) ++start;
    // Matters for a text that begins with a delimiter: at index 0 the step above makes start 1,
    // which would lie past the end.
    start = std::min(start, index);
    end = index;
    while (end < n && !IsWordDelimiter(characters[end]->code)) ++end;
}

void CTextPlacement::Copy() {
    // With nothing selected the clipboard keeps what it had.
    if (selectionStart >= selectionEnd) return;
    TKvoStringUTF8 selected;
    GetText(selectionStart, selectionEnd, selected);
    TextHost::get().write_clipboard_text(selected);
}

void CTextPlacement::Cut() {
    const uint32_t s = selectionStart, e = selectionEnd;
    if (s >= e) return;
    Copy();
    if (text != nullptr) TextEditRecorder::get().rec_text_cut(text, s, e);
    DeleteSelectionWithUndo(*this, text, s, e, kCutUndo);
}

void CTextPlacement::Clear() {
    const uint32_t s = selectionStart, e = selectionEnd;
    if (s >= e) return;
    if (text != nullptr) TextEditRecorder::get().rec_text_clear(text, s, e);
    DeleteSelectionWithUndo(*this, text, s, e, kClearUndo);
}

void CTextPlacement::Paste() {
    TKvoStringUTF8 pasted;
    if (!TextHost::get().read_clipboard_text(pasted) || pasted.IsEmpty()) return;
    PasteInner(pasted);
}

void CTextPlacement::PasteInner(const TKvoStringUTF8& pasted) {
    // The range is saved because DeleteSelection collapses it, while the script line further down
    // needs the selection as it was before the paste.
    const uint32_t s = selectionStart, e = selectionEnd;
    const unsigned long units = pasted.Length();
    // The clipboard is outside input: a text the layer cannot hold is
    // refused whole rather than cut.
    if (units == 0) return;
    // The selected characters make room for the new ones: 32,760 characters with 10 of them
    // selected leave space for 17.
    if (units > CText::kMaxTextUnits - (characters.size() - (e - s))) {
        error("The pasted text does not fit in the text layer: a text layer holds at most 32,767 characters.");
        return;
    }
    {
        // The scope ends the undo step before the new characters are added. The insertion is noted
        // after the deletion, when selectionStart is already the place where the text goes in.
        TextEditUndo undo(text, true, kPasteUndo);
        if (s < e) {
            TKvoStringUTF8 selected;
            GetText(s, e, selected);
            undo.Deleted(s, e, selected);
            DeleteSelection();
        }
        undo.Inserted(selectionStart, pasted);
    }
    if (text != nullptr) TextEditRecorder::get().rec_text_paste(text, s, e, pasted);
    ShapeKernel::DTBounds old;
    GetDisplayBounds(&old);
    // Every unit goes in at once and the text is laid out once, so a long
    // paste costs one layout rather than one per character.
    const uint32_t at = std::min<uint32_t>(selectionStart, uint32_t(characters.size()));
    std::vector<std::unique_ptr<CCharacter>> added;
    added.reserve(units);
    for (unsigned long i = 0; i < units; ++i) {
        auto c = std::make_unique<CCharacter>(this);
        c->code = pasted.GetChar(i);
        // Returns are left without a font, as in AddCarriageReturn.
        if (c->code != CCharacter::kCarriageReturn) c->SetFont(font);
        added.push_back(std::move(c));
    }
    characters.insert(characters.begin() + at, std::make_move_iterator(added.begin()),
                      std::make_move_iterator(added.end()));
    selectionStart = selectionEnd = at + uint32_t(units);
    UpdateProperties();
    InitCaretBlink();
    RedrawBeforeAndNow(old);
}

void CTextPlacement::InitBasePoint(const Utility::Vector2D& point) {
    // The position lives in the master transform alone, so the layout points all restart at zero
    // relative to it. MasterChanged comes after both offsets are set, and the caret goes to the
    // end of the text.
    master.offset[0] = double(point.x);
    master.offset[1] = double(point.y);
    MasterChanged();
    InvalidateCharacterBounds();
    basePoint = lineStart = caretPoint = nextCharPoint = Utility::Vector2D{0.0f, 0.0f};
    selectionStart = selectionEnd = uint32_t(characters.size());
}

} // namespace Zantiq::Orvella::Text
