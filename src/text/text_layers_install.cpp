// The text area's answers to the areas below it: text layers in native
// documents (their record and the UTF-8 copy of their text), copies of text
// and shape layers, moves of text layers, the Layers menu's question whether
// a text is empty, picking a text layer or its shadow at a point, the text
// drawn with its shadow and blur into the canvas's rows, and the program's
// host for a text layer's redraws and thumbnails.
#include "text/text_layers_install.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "canvasedit/clipboard_holder.h"
#include "fileio/native_content.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_picking.h"
#include "layers/duplicate_layers.h"
#include "layers/layer_create.h"
#include "picture/canvas.h"
#include "picture/display_services.h"
#include "picture/document_parts_neighbour.h"
#include "picture/picture.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/text_encoding.h"
#include "shapekernel/float_affine.h"
#include "shapes/shape_paths.h"
#include "text/text_compositing_install.h"
#include "text/text_controls.h"
#include "text/text_convert.h"
#include "text/text_curve_gestures.h"
#include "text/text_curve_tokens.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_tokens.h"
#include "text/text_tool.h"
#include "text/text_typing_lines.h"
#include "tools/dropper_tool.h"
#include "tools/tool.h"
#include "utility/offset_affine.h"
#include "utility/pixel_blocks.h"
#include "utility/points.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Text {

namespace {

std::string QuotedLayerName(const Picture::cruiser& item) { return "\"" + std::string(item.name.GetUTF8()) + "\""; }

class NativeText final : public FileIO::INativeText {
public:
    bool text_record(Picture::cruiser& item, FileIO::TextRecord& record, std::string& error) override {
        auto* t = dynamic_cast<Picture::text_cruiser*>(&item);
        if (t == nullptr || t->text == nullptr) return INativeText::text_record(item, record, error);
        Handle packed = t->text->PackData_v11();
        if (packed == nullptr) {
            error = "there is no memory for the record of the text layer " + QuotedLayerName(item);
            return false;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(*packed);
        record.text_record.assign(bytes, bytes + GetHandleSize(packed));
        DisposeHandle(packed);
        record.text = t->text->placedText.GetUTF8();
        return true;
    }

    // A text layer whose records cannot be read is left out of the document.
    Picture::cruiser* make_text(Picture::canvas& document, FileIO::TextRecord&& record, int16_t top, int16_t left, std::string& error,
                       std::string& left_out) override {
        // The document's copy of the text is UTF-8; anything else is refused
        // rather than shown as other characters.
        std::string composed;
        if (!record.text.empty() && !KvoComposeUTF8(record.text, composed)) {
            left_out = "its text (utxt) is not UTF-8";
            return nullptr;
        }
        const int corner[2] = {int(left) * 65536, int(top) * 65536};
        Picture::text_cruiser* t = new_text(corner, &document, nullptr);
        if (t == nullptr) {
            error = "a text layer cannot be made (no memory or no font)";
            return nullptr;
        }
        std::string why = "it is empty";
        bool read = false;
        if (!record.text_record.empty()) {
            Handle h = NewHandle(Size(record.text_record.size()));
            if (h == nullptr) {
                t->Dispose();
                error = "there is no memory for a text layer's record";
                return nullptr;
            }
            std::memcpy(*h, record.text_record.data(), record.text_record.size());
            why.clear();
            read = t->text->UnpackData_v11(h, false, &why);
            DisposeHandle(h);
        }
        if (!read) {
            t->Dispose();
            left_out = "its record (TEXT) cannot be read: " + why;
            return nullptr;
        }
        if (!record.text.empty()) {
            TKvoStringUTF8 text;
            text.FromUTF8(composed.c_str());
            t->text->ChangeText(text);
        }
        // Named as the text tool names it, after its text.
        update_text_layer_name(t);
        t->text->UpdateFloaterBounds();
        const int still[2] = {0, 0};
        translate_text(t, still);
        return t;
    }
};

// Text layers copied whole; shapes and plug-in layers go to their areas'
// copiers registered before this one.
class VectorLayerCopies final : public Layers::ChainedLayerCopies {
public:
    Picture::cruiser* copy_text(Picture::text_cruiser* t) override { return copytext(t); }
};

class TextMoves final : public Layers::ITextLayerMoves {
public:
    bool translate_text(Picture::text_cruiser* t, short dh, short dv) override {
        if (t == nullptr || t->text == nullptr) return false;
        const int delta[2] = {int(dh) * 65536, int(dv) * 65536};
        Text::translate_text(t, delta);
        return true;
    }
};

class EmptyTexts final : public Zantiq::Orvella::LayerOps::ITextLayers {
public:
    bool is_empty(Picture::text_cruiser* t) override { return t == nullptr || t->text == nullptr || t->text->Empty(); }
};

// The packed record of a text as an undo step keeps it: the record holds
// whole pixels of the text's centre, so the exact centre follows it.
Handle PackedForUndo(const CText& t) {
    Handle h = t.PackData_v11();
    if (h == nullptr) return nullptr;
    const Size size = GetHandleSize(h);
    const Size exact = Size(2 * sizeof(float));
    SetHandleSize(h, size + exact);
    if (GetHandleSize(h) != size + exact) {
        DisposeHandle(h);
        return nullptr;
    }
    Utility::Vector2D centre;
    t.GetCenter(centre);
    std::memcpy(*h + size, &centre.x, sizeof(float));
    std::memcpy(*h + size + sizeof(float), &centre.y, sizeof(float));
    return h;
}

Utility::Vector2D ExactCentreOf(Handle h) {
    Utility::Vector2D centre;
    const Size size = GetHandleSize(h);
    std::memcpy(&centre.x, *h + size - Size(2 * sizeof(float)), sizeof(float));
    std::memcpy(&centre.y, *h + size - Size(sizeof(float)), sizeof(float));
    return centre;
}

// What undo asks of text layers: a layer's parameters kept as its packed
// record and swapped back, its laid-out text updated, its name from its
// text, and typing taken back and done again (selection, caret, inserted
// characters, without new undo steps); the text's curve with its centre kept
// as the curve line's values and swapped back.
class UndoneTexts final : public Picture::ITextLayers {
public:
    void SetSelection(Picture::text_cruiser* t, short first, short last) override {
        if (t != nullptr && t->text != nullptr && first >= 0 && last >= 0)
            t->text->SetSelection(uint32_t(first), uint32_t(last));
    }
    void DeleteSelection(Picture::text_cruiser* t) override {
        if (t != nullptr && t->text != nullptr) t->text->DeleteSelection();
    }
    void SetCaretPos(Picture::text_cruiser* t, short position) override {
        if (t != nullptr && t->text != nullptr && position >= 0) t->text->SetCaretPos(uint32_t(position));
    }
    void InsertCharacter(Picture::text_cruiser* t, unsigned short character, bool record) override {
        if (t != nullptr && t->text != nullptr) t->text->InsertCharacter(character, record);
    }
    void TotalUpdate(Picture::text_cruiser* t) override {
        if (t != nullptr && t->text != nullptr) t->text->TotalUpdate();
    }
    void update_text_layer_name(Picture::text_cruiser* t) override { Text::update_text_layer_name(t); }
    void* save_text_parameters(Picture::text_cruiser* t) override {
        if (t == nullptr || t->text == nullptr) return nullptr;
        return PackedForUndo(*t->text);
    }
    void swap_text_parameters(Picture::text_cruiser* t, void* record) override {
        if (t == nullptr || t->text == nullptr || record == nullptr) return;
        auto saved = static_cast<Handle>(record);
        Handle now = PackedForUndo(*t->text);
        if (now == nullptr) return;
        // The record's text is cut at its limit: the layer keeps its own.
        const TKvoStringUTF8 kept = t->text->placedText;
        const Utility::Vector2D centre = ExactCentreOf(saved);
        std::string why;
        if (!t->text->UnpackData_v11(saved, false, &why)) {
            DisposeHandle(now);
            return;
        }
        t->text->ChangeText(kept);
        t->text->SetCenter(centre);
        // The record takes the parameters the layer had.
        const Size size = GetHandleSize(now);
        SetHandleSize(saved, size);
        if (GetHandleSize(saved) == size) std::memcpy(*saved, *now, size_t(size));
        DisposeHandle(now);
        t->text->UpdateFloaterBounds();
    }
    void free_text_parameters(void* record) override {
        if (record != nullptr) DisposeHandle(static_cast<Handle>(record));
    }
    void* save_text_curve_parameters(Picture::text_cruiser* t) override {
        if (t == nullptr || t->text == nullptr) return nullptr;
        return new Text::CurveChange(Text::read_text_curve(*t->text));
    }
    void swap_text_curve_parameters(Picture::text_cruiser* t, void* record) override {
        if (t == nullptr || t->text == nullptr || record == nullptr) return;
        auto* saved = static_cast<Text::CurveChange*>(record);
        Text::CurveChange now = Text::read_text_curve(*t->text);
        if (!Text::apply_text_curve(*t->text, *saved)) return;
        *saved = std::move(now);
        // Where the text stood and where it stands now are both redrawn.
        t->text->RedrawFloater();
    }
    void free_text_curve_parameters(void* record) override { delete static_cast<Text::CurveChange*>(record); }
};

// A text layer is hit inside the bounds of its laid-out text, and its outer
// shadow (2) inside the shadow's bounds elsewhere. Shapes go to the hits
// registered before.
class TextHits final : public Zantiq::Orvella::LayerOps::ChainedVectorHits {
public:
    int text_hit(Picture::text_cruiser* t, Point pt, bool) override {
        if (t == nullptr || t->text == nullptr || t->text->Empty()) return 0;
        ShapeKernel::DTBounds b;
        t->text->GetTextDisplayBounds(b);
        if (b.Null()) return 0;
        const float x = float(pt.h) + 0.5f, y = float(pt.v) + 0.5f;
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return 1;
        const CTextPlacement* p = t->text->placement;
        if (p == nullptr || !p->shadowOn || p->insideShadow) return 0;
        ShapeKernel::DTBounds s;
        t->text->GetShadowDisplayBounds(s);
        return !s.Null() && x >= s.left && x < s.right && y >= s.top && y < s.bottom ? 2 : 0;
    }
};

// The text, shadow then body with their blur, into a rows x columns buffer
// whose pixels `map` maps document pixels to. The window draws its bands on
// several threads: a text's cached masks and glyph shapes are used by one
// band at a time, and each band's pixels depend only on its own rows.
class TextDisplay final : public Picture::ForwardingCanvasDisplay {
public:
    void render_text(CText* t, const Utility::COffsetAffine2D& map, uint32_t* buffer, int rows,
                     int columns, const Rect& r) override {
        if (t == nullptr) return;
        const std::lock_guard<std::mutex> one_band(mRendering);
        t->Render(ShapeKernel::DTAffine2D(map), buffer, rows, columns, &r, false);
    }

private:
    std::mutex mRendering;
};

// Redraws go to the layer's document window; thumbnails of the layer's
// document are marked out of date; new texts take the text tool's font and
// size and the current main colour.
class ProgramTextHost final : public ITextHost {
public:
    ShapeKernel::CFont* current_text_font() override {
        return TextToolControls::instance().current_text_font();
    }
    float current_point_size() override { return TextToolControls::instance().current_point_size(); }
    CPixel current_color() override {
        return CPixel(0xFF000000u | (Zantiq::Orvella::Tools::DropperColors::get().MainColorValue() & 0xFFFFFFu));
    }
    void invalidate_layer(Picture::canvas* c, Picture::cruiser* item) override {
        if (c != nullptr && item != nullptr) c->Invalidate(item->bounds);
    }
    void draw_picture(Picture::canvas* c, const Rect& r) override {
        if (c != nullptr) c->Invalidate(r);
    }
    void thumbnails_dirty(Picture::cruiser* item) override {
        auto* t = dynamic_cast<Picture::text_cruiser*>(item);
        if (t != nullptr && t->text != nullptr && t->text->ownerCanvas != nullptr)
            Registered<Picture::IDocumentParts>::get().thumbnails_changed(t->text->ownerCanvas);
    }
    uint32_t double_click_ticks() override { return Zantiq::Orvella::Tools::ToolEnvironment::get().DoubleClickTicks(); }
    // The system clipboard's plain text as UTF-8.
    void write_clipboard_text(const TKvoStringUTF8& text) override {
        Zantiq::Orvella::CanvasEdit::write_text_scrap(std::string(text.GetUTF8()));
    }
    bool read_clipboard_text(TKvoStringUTF8& text) override {
        std::string utf8;
        if (!Zantiq::Orvella::CanvasEdit::read_text_scrap(utf8) || utf8.empty()) return false;
        return text_from_clipboard_bytes(utf8, text);
    }
};

} // namespace

void install_text_layers() {
    static NativeText native;
    static VectorLayerCopies copies;
    static TextMoves moves;
    static EmptyTexts empties;
    static TextDisplay display;
    static ProgramTextHost host;
    static TextHits hits;
    static UndoneTexts undone;
    install_text_media_state();
    install_text_conversion();
    install_text_compositing();
    install_text_tool();
    install_text_curve_gestures();
    install_text_typing_lines();
    Registered<FileIO::INativeText>::set(&native);
    join_chain(copies, &Layers::ChainedLayerCopies::behind);
    Layers::TextLayerMoves::set(&moves);
    Zantiq::Orvella::LayerOps::TextLayers::set(&empties);
    TextHost::set(&host);
    Registered<Picture::ITextLayers>::set(&undone);
    install_text_controls();
    attach_text_scripts(true);
    join_chain(hits, &Zantiq::Orvella::LayerOps::ChainedVectorHits::behind);
    join_chain(display, &Picture::ForwardingCanvasDisplay::behind);
}

} // namespace Zantiq::Orvella::Text
