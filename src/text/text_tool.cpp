// The text tool's work on text layers in the program: the click that makes a
// text layer or places the caret, typing, caret moves and shift selection
// into the current text layer, the caret blink, the layer's name from its
// text, and the overlay of caret, selection and text box in the window.
#include "text/text_tool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/edit_area.h"
#include "document/grid.h"
#include "document/guides.h"
#include "document/overlay.h"
#include "layerops/layer_picking.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_neighbour.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "text/text_controls.h"
#include "text/text_edit_recording.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_tokens.h"
#include "tools/shape_tool.h"
#include "tools/text_tool_services.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

namespace Text = Zantiq::Orvella::Text;
namespace Ops = Zantiq::Orvella::LayerOps;
namespace Layers = Zantiq::Orvella::Layers;
namespace Doc = Zantiq::Orvella::Document;

namespace Zantiq::Orvella::Text {

namespace {

constexpr short kTextCreateUndo = 309;
constexpr short kTextNameTemplate = 636;
constexpr int kLayerNameUnits = 29;
constexpr uint8_t kArrowLeft = 28, kArrowRight = 29, kArrowUp = 30, kArrowDown = 31;
constexpr uint8_t kBackspace = 8, kForwardDelete = 127, kEnterKey = 3, kReturnKey = 13, kTab = 9;
// Home and End, as the edit area passes them.
constexpr uint8_t kHomeKey = 1, kEndKey = 4;

// After an edit: the layer's name, the channel list, the layer panels, the
// document changed, the menus.
void AfterTextEdit(Picture::canvas* c, Picture::text_cruiser* t, bool rename) {
    if (rename) update_text_layer_name(t);
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    c->changes = true;
    Registered<Picture::IUndoServices>::get().menu_update();
}

// The anchor of shift-arrow selections: the caret where the first press
// found no selection.
struct ShiftSelection {
    uint32_t startpos = 0;
};
ShiftSelection& TextShiftSelection() {
    static ShiftSelection state;
    return state;
}

} // namespace

Picture::text_cruiser* current_edited_text(Picture::canvas* c) {
    if (c == nullptr || c->selected_cruiser == nullptr || !c->selected_cruiser->selected) return nullptr;
    auto* t = dynamic_cast<Picture::text_cruiser*>(c->selected_cruiser);
    return t != nullptr && t->text != nullptr ? t : nullptr;
}

void insert_text_character(Picture::canvas* c, uint16_t code) {
    const bool accepted = code > 127 || (code >= 32 && code <= 126);
    if (!accepted || code == kTab) return;
    Picture::text_cruiser* t = current_edited_text(c);
    if (t == nullptr) return;
    t->text->InsertCharacter(code, true);
    AfterTextEdit(c, t, true);
}

void delete_text_character(Picture::canvas* c) {
    Picture::text_cruiser* t = current_edited_text(c);
    if (t == nullptr) return;
    t->text->DeleteCharacter(true);
    AfterTextEdit(c, t, true);
}

void text_tool_return(Picture::canvas* c) {
    Picture::text_cruiser* t = current_edited_text(c);
    if (t == nullptr) return;
    t->text->InsertCarriageReturn(true);
    AfterTextEdit(c, t, true);
}

void text_arrow_key(Picture::canvas* c, uint8_t code) {
    Picture::text_cruiser* t = current_edited_text(c);
    if (t == nullptr) return;
    t->text->MoveCaret(code);
    AfterTextEdit(c, t, false);
}

void text_arrow_key_select(Picture::canvas* c, uint8_t code) {
    Picture::text_cruiser* t = current_edited_text(c);
    if (t == nullptr || (code != kArrowLeft && code != kArrowRight)) return;
    uint32_t start = 0, end = 0;
    t->text->GetSelection(start, end);
    const uint32_t count = t->text->GetCharCount();
    uint32_t& anchor = TextShiftSelection().startpos;
    const uint32_t old_start = start, old_end = end;
    if (start == end) {
        anchor = start;
        if (code == kArrowLeft && start > 0) --start;
        if (code == kArrowRight && end < count) ++end;
    } else if (code == kArrowLeft) {
        if (start < anchor) {
            if (start > 0) --start;
        } else if (end > 0) {
            --end;
        }
    } else {
        if (end > anchor) {
            if (end < count) ++end;
        } else if (start < count) {
            ++start;
        }
    }
    if (start == old_start && end == old_end) return;
    ShapeKernel::DTBounds before;
    t->text->placement->GetDisplayBounds(&before);
    t->text->SetSelection(start, end);
    ShapeKernel::DTBounds after;
    t->text->placement->GetDisplayBounds(&after);
    before.Add(after);
    t->text->DrawBounds(before);
}

void text_loop(Picture::canvas* c) {
    if (Picture::text_cruiser* t = current_edited_text(c)) t->text->BlinkCaret();
}

void update_text_layer_name(Picture::text_cruiser* layer) {
    if (layer == nullptr || layer->text == nullptr) return;
    const TKvoStringUTF8& text = layer->text->placedText;
    TKvoStringUTF8 pattern;
    if (!GetIndexString(pattern, 1, kTextNameTemplate) || pattern.Find(TKvoStringUTF8("%s"), 0) >= pattern.Length())
        pattern = TKvoStringUTF8("%s");
    const unsigned long room = pattern.Length() < kLayerNameUnits ? kLayerNameUnits - pattern.Length() : 0;
    TKvoStringUTF8 shown;
    const unsigned long n = std::min(text.Length(), room);
    for (unsigned long i = 0; i < n; ++i) {
        const unsigned short unit = text.GetChar(i);
        shown += static_cast<unsigned short>(unit == CCharacter::kCarriageReturn ? ' ' : unit);
    }
    const unsigned long at = pattern.Find(TKvoStringUTF8("%s"), 0);
    TKvoStringUTF8 name;
    for (unsigned long i = 0; i < at; ++i) name += static_cast<unsigned short>(pattern.GetChar(i));
    name += shown;
    for (unsigned long i = at + 2; i < pattern.Length(); ++i) name += static_cast<unsigned short>(pattern.GetChar(i));
    if (name == layer->name) return;
    layer->name = name;
    // The layers panel shows the new name when the layer has its item there.
    if (auto* item = Ops::Panel().WrapperForExistingCruiser(layer))
        Ops::Report({Layers::kOperationDone, Layers::kChangeAttributes,
                     static_cast<Zantiq::Orvella::DataBinding::ILayerListItem*>(item)});
}

bool NewTextLayerCreator::ClickPlacedCaret(int fixed[2]) {
    // The click in 16.16 picture units, snapped to the grid or the guides.
    fixed[0] = mClick->picturePoint.h * 65536;
    fixed[1] = mClick->picturePoint.v * 65536;
    Doc::EditArea* area = mClick->window != nullptr ? mClick->GetArea() : nullptr;
    if (grid_snapping && is_grid_enabled()) {
        snap_point_to_grid(fixed);
    } else if (area != nullptr) {
        Point window = mClick->windowPoint.toPoint();
        snap_to_guides(mCanvas, &window);
        area->window_point_to_picture_fixed(&window, fixed);
    }
    const Utility::Vector2D point{float(fixed[0]) / 65536.0f, float(fixed[1]) / 65536.0f};
    if (Picture::text_cruiser* current = current_edited_text(mCanvas)) {
        if (current->text->SelectionDown(point, (mClick->modifiers & Doc::kModShift) != 0)) {
            mPlacedCaret = true;
            return true;
        }
    }
    return false;
}

Ops::OperationChangeDescription NewTextLayerCreator::operator()(Ops::LayersDataSource* source) {
    mMade = nullptr;
    mPlacedCaret = false;
    if (mCanvas == nullptr || (mClick == nullptr && !mAtPoint)) return {};
    int fixed[2] = {mPoint[0], mPoint[1]};
    if (mClick != nullptr && ClickPlacedCaret(fixed)) return {};
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::IUndoServices& undo = Registered<Picture::IUndoServices>::get();
    // The tool's font, size and justification as the new layer finds them:
    // making it may list the fonts again, which picks the default font.
    Text::TextToolControls& controls = Text::TextToolControls::instance();
    const Text::TextToolControls::Kept kept = controls.keep();
    Picture::text_cruiser* t = new_text(fixed, mCanvas, nullptr);
    // A text without a font could show nothing that is typed into it.
    if (t != nullptr && t->text->font == nullptr) {
        t->Dispose();
        t = nullptr;
    }
    if (t == nullptr) {
        error("A text layer cannot be made here: there is no font to set its text in, or no memory.");
        return {};
    }
    // Set as the bar says, as the text takes the tool's font and size.
    t->text->SetJustification(JustToolItems(kept.justification));
    if (!init_operations_undo(kTextCreateUndo, mCanvas) || newest_undo_entry(mCanvas) == nullptr) {
        t->Dispose();
        undo.menu_update();
        error("A text layer cannot be made: there is no memory for its undo step.");
        return {};
    }
    model.deselect_all_items();
    model.deselect_floater(mCanvas, false);
    add_undo_insert(t, nullptr, mCanvas);
    Picture::done_with_undo();
    TextEditRecorder::get().rec_text_create(fixed[0], fixed[1]);
    // The point size, font and the other settings the tool gave the text go
    // with it: a played text_create takes the player's own tool settings.
    rec_text_parameter_change(t);
    insqueue(mCanvas->children.prev, &t->link);
    mMade = t;
    Zantiq::Orvella::DataBinding::LayerListItem* item = Ops::Panel().WrapperForCruiser(t);
    if (item != nullptr) item->SetDataSource(source);
    controls.put_back(kept);
    mCanvas->changes = true;
    undo.menu_update();
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    t->text->RedrawFloater();
    // A new text layer is edited as text, not as its shadow.
    controls.controls_to_text();
    return {Layers::kOperationDone, Layers::kChangeInserted,
            static_cast<Zantiq::Orvella::DataBinding::ILayerListItem*>(item), 0ul};
}

namespace {

// Runs the operation through the layers data source and selects the layer it made.
Picture::text_cruiser* RunTextLayerCreator(Picture::canvas* c, NewTextLayerCreator& operation) {
    const Ops::OperationChangeDescription done = Ops::OrvellaLayersDataSource()->PerformOperation(operation);
    if (done.GetResult() != Layers::kOperationDone || operation.made() == nullptr) return nullptr;
    Ops::select_floater(c, operation.made(), false, false);
    operation.made()->selected = true;
    return operation.made();
}

} // namespace

bool create_text_layer(const Doc::DocEvent& click) {
    Picture::canvas* c = click.window != nullptr ? click.GetCanvas() : nullptr;
    if (c == nullptr) c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    NewTextLayerCreator operation(c, &click);
    return RunTextLayerCreator(c, operation) != nullptr || operation.placedCaret();
}

Picture::text_cruiser* create_text_layer_at(Picture::canvas* c, const int fixed[2]) {
    if (c == nullptr) return nullptr;
    NewTextLayerCreator operation(c, fixed);
    return RunTextLayerCreator(c, operation);
}

namespace {

// The event's canvas and edit area; the current document's canvas for an
// event without a window.
Picture::canvas* EventCanvas(const Doc::DocEvent& e) {
    Picture::canvas* c = e.window != nullptr ? e.GetCanvas() : nullptr;
    return c != nullptr ? c : Picture::canvas::GetCanvasMainBuffer();
}
Doc::EditArea* EventArea(const Doc::DocEvent& e) { return e.window != nullptr ? e.GetArea() : nullptr; }

Point WindowPointOf(Doc::EditArea& area, const Utility::Vector2D& p) {
    int fixed[2] = {int(std::lround(double(p.x) * 65536.0)), int(std::lround(double(p.y) * 65536.0))};
    Point w{0, 0};
    area.picture_fixed_to_window_point(fixed, &w);
    return w;
}

// The program's text tool: presses, drags and keys reach the current text
// layer of the current document, and the overlay shows its caret,
// selection and text box.
class ProgramTextTool final : public Zantiq::Orvella::Tools::ITextToolServices {
public:
    bool TextPress(const Doc::DocEvent& e) override { return create_text_layer(e); }
    void TextDrag(const Doc::DocEvent& e) override {
        Picture::text_cruiser* t = current_edited_text(EventCanvas(e));
        if (t == nullptr) return;
        t->text->SelectionDrag(Utility::Vector2D{float(e.picturePoint.h), float(e.picturePoint.v)});
        Invalidate(EventArea(e));
    }
    void TextRelease(const Doc::DocEvent& e) override {
        if (Picture::text_cruiser* t = current_edited_text(EventCanvas(e))) t->text->SelectionUp();
        Invalidate(EventArea(e));
    }
    // Keys without command or control, while the current document's
    // current layer is a selected text layer: every character from the
    // space up, Backspace, Delete, Return, Enter, Home, End and the arrows.
    bool WantsKey(const Doc::KeyEvent& key) override {
        if (current_edited_text(Picture::canvas::GetCanvasMainBuffer()) == nullptr) return false;
        if (key.modifiers & (Doc::kModCommand | Doc::kModControl)) return false;
        const auto code = uint8_t(key.character());
        return code >= 32 || code == kBackspace || code == kReturnKey || code == kEnterKey || code == kHomeKey ||
               code == kEndKey || (code >= kArrowLeft && code <= kArrowDown);
    }
    bool TextKey(const Doc::KeyEvent& key) override {
        if (!WantsKey(key)) return false;
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        const auto code = uint8_t(key.character());
        if (code == kBackspace || code == kForwardDelete) {
            delete_text_character(c);
        } else if (code == kReturnKey || code == kEnterKey) {
            text_tool_return(c);
        } else if (code == kHomeKey || code == kEndKey) {
            text_arrow_key(c, code);
        } else if (code == kArrowLeft || code == kArrowRight) {
            if (key.modifiers & Doc::kModShift)
                text_arrow_key_select(c, code);
            else
                text_arrow_key(c, code);
        } else if (code == kArrowUp || code == kArrowDown) {
            // Up and down do not move the caret; the layer stays where it is.
        } else {
            insert_text_character(c, code);
        }
        Invalidate(Doc::EditArea::GetCurrent());
        return true;
    }
    bool TextClipboard(Clipboard what) override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        Picture::text_cruiser* t = current_edited_text(c);
        if (t == nullptr || Zantiq::Orvella::Tools::g_Tool().number() != Zantiq::Orvella::Tools::kTextToolNumber)
            return false;
        switch (what) {
        case Clipboard::copy: t->text->Copy(); return true;
        case Clipboard::cut: t->text->Cut(); break;
        case Clipboard::paste: t->text->Paste(); break;
        case Clipboard::clear: t->text->Clear(); break;
        }
        AfterTextEdit(c, t, true);
        Invalidate(Doc::EditArea::GetCurrent());
        return true;
    }
    void TextIdle(Picture::canvas* c) override {
        Picture::text_cruiser* t = current_edited_text(c);
        if (t == nullptr) return;
        const bool shown = t->text->placement->caretVisible;
        text_loop(c);
        if (shown != t->text->placement->caretVisible) Invalidate(Doc::EditArea::GetCurrent());
    }
    void DrawTextOverlay(Doc::IOverlayContext& ctx, Doc::EditArea& area) override {
        Picture::text_cruiser* t = current_edited_text(area.GetCanvas());
        if (t == nullptr) return;
        CTextPlacement& p = *t->text->placement;
        uint32_t start = 0, end = 0;
        p.GetSelection(start, end);
        if (start < end) {
            ctx.SetPen(0xFFFFC000u, 0);
            ctx.SetBrush(0x80FFC000u);
            for (uint32_t i = start; i < end; ++i) {
                Utility::Vector2D corners[4];
                if (!p.CharacterBoxCorners(i, corners)) continue;
                int xy[8];
                for (int k = 0; k < 4; ++k) {
                    const Point w = WindowPointOf(area, corners[k]);
                    xy[2 * k] = w.h, xy[2 * k + 1] = w.v;
                }
                ctx.DrawPoly(xy, 4, true);
            }
        } else if (p.caretVisible) {
            Utility::Vector2D top, bottom;
            p.CaretEnds(top, bottom);
            const Point a = WindowPointOf(area, top), b = WindowPointOf(area, bottom);
            ctx.SetPen(0xFF8080FFu, 1);
            ctx.DrawLine(a.h, a.v, b.h, b.v);
        }
        // The text box, following the text along its curve.
        std::vector<std::vector<Utility::Vector2D>> outlines;
        p.TextBoxOutlines(outlines);
        ctx.SetPen(0xFF8080FFu, 1);
        ctx.SetBrush(0u);
        std::vector<int> xy;
        for (const std::vector<Utility::Vector2D>& outline : outlines) {
            if (outline.size() < 2) continue;
            xy.clear();
            for (const Utility::Vector2D& point : outline) {
                const Point w = WindowPointOf(area, point);
                xy.push_back(w.h);
                xy.push_back(w.v);
            }
            ctx.DrawPoly(xy.data(), int(outline.size()), true);
        }
    }

private:
    static void Invalidate(Doc::EditArea* area) {
        if (area != nullptr) area->invalidateOverlay(true);
    }
};

} // namespace

void install_text_tool() {
    static ProgramTextTool tool;
    Zantiq::Orvella::Tools::TextToolServices::set(&tool);
}

} // namespace Zantiq::Orvella::Text
