// A text object's typing: each edit of its placement, then its text read
// back from the characters and its layer's bounds and pixels updated.
#include "platform/strings/kvo_string.h"
#include "platform/strings/text_encoding.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_placement.h"

namespace Zantiq::Orvella::Text {

// Shared last step of the edits below. The placement holds the characters being edited, so both
// string copies are refreshed from it before the redraw. Without this, update_text_layer_name,
// which reads placedText, would name the layer after the old text.
void CText::EditDone() {
    placement->GetText(placedText);
    text = placedText;
    RedrawFloater();
}

void CText::InsertCharacter(uint16_t code, bool record) {
    // Filled for the placement's call only; its value is not used here, since EditDone redraws the
    // layer.
    ShapeKernel::DTBounds region;
    placement->AddAnotherCharacter(code, region, record);
    EditDone();
}

void CText::InsertCarriageReturn(bool record) {
    placement->AddCarriageReturn(record);
    EditDone();
}

void CText::DeleteCharacter(bool record) {
    placement->DeleteLastCharacter(record);
    EditDone();
}

void CText::DeleteSelection() {
    placement->DeleteSelection();
    EditDone();
}

// Moving the caret or changing the selection leaves the characters as they are, so these methods
// skip EditDone.
void CText::MoveCaret(uint8_t key) { placement->MoveCaret(key); }

void CText::SetCaretPos(uint32_t index) { placement->SetCaretPos(index); }

void CText::SetSelection(uint32_t start, uint32_t end) { placement->SetSelection(start, end); }

void CText::GetSelection(uint32_t& start, uint32_t& end) const { placement->GetSelection(start, end); }

void CText::SelectAll() { placement->SelectAll(); }

void CText::Copy() { placement->Copy(); }

void CText::Cut() {
    placement->Cut();
    EditDone();
}

void CText::Paste() {
    placement->Paste();
    EditDone();
}

// Takes its text from the caller, which lets a replayed paste line insert the recorded text.
void CText::PasteInner(const TKvoStringUTF8& pasted) {
    placement->PasteInner(pasted);
    EditDone();
}

void CText::Clear() {
    placement->Clear();
    EditDone();
}

void CText::BlinkCaret() { placement->BlinkCaret(); }

// False tells the text tool's click that no caret was placed, and it goes on to make a new layer.
bool CText::SelectionDown(const Utility::Vector2D& p, bool shift) {
    ITextHost& host = TextHost::get();
    return placement->SelectionDown(p, shift, host.now_ticks(), host.double_click_ticks());
}

void CText::SelectionDrag(const Utility::Vector2D& p) { placement->SelectionDrag(p); }

void CText::SelectionUp() { placement->SelectionUp(TextHost::get().now_ticks()); }

void CText::GetCaretBounds(ShapeKernel::DTBounds& out) { placement->CalculateCaretBounds(&out); }

bool text_from_clipboard_bytes(const std::string& utf8, TKvoStringUTF8& out) {
    // Composing into a local first leaves out untouched when the conversion fails.
    std::string composed;
    if (!KvoComposeUTF8(utf8, composed)) return false;
    out.FromUTF8(composed.c_str());
    return true;
}

} // namespace Zantiq::Orvella::Text
