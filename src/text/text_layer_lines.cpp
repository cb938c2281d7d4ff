// The script lines that add and remove whole layers as text is made (see
// text_layer_lines.h): "text_create" as a descriptor of its point,
// "delete_text_character" as a descriptor of its count, and
// "type_text_character" as a descriptor of its block of packed shapes in
// hexadecimal lines.
#include "text/text_layer_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "layers/layer_view.h"
#include "layers/selection_stats.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_neighbour.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/packed_shapes.h"
#include "shapes/shape_layers.h"
#include "text/text_tool.h"
#include "utility/queues.h"
#include "utility/tile_memory.h"

namespace Shapes = Zantiq::Orvella::Shapes;

namespace Zantiq::Orvella::Text {

namespace {

namespace Script = Zantiq::Orvella::Script;

// The farthest a text layer's point lies in the picture, in whole pixels.
constexpr double kMostTextPoint = 16382.0;
// The bytes a typed-shapes block may hold (the longest token a session
// keeps, its count and header aside).
constexpr int32_t kMostShapeBytes = int32_t(~kBadLengthMask & 0xFFFFFFFEu) - 12;

struct TextPoint {
    int32_t x = 0, y = 0;
};

Script::TokenField<TextPoint> PointField(const char* name, int32_t TextPoint::*member, short label) {
    Script::TokenField<TextPoint> f{name, member, {0.0, kMostTextPoint}, {0.0, kMostTextPoint * 65536.0}, "%4.1f",
                                    Script::FixedValue(label, 1, 0)};
    f.fixed_point = true;
    return f;
}

const Script::TokenDescriptor<TextPoint>& TextCreateLine() {
    static const Script::TokenDescriptor<TextPoint> d = [] {
        Script::TokenDescriptor<TextPoint> line{
            kTextCreateToken, "text_create",
            {PointField("x", &TextPoint::x, 152), PointField("y", &TextPoint::y, 153)}};
        line.length_check = Script::LengthCheck::kExact;
        return line;
    }();
    return d;
}

struct RemovedShapes {
    int16_t n = 0;
};

const Script::TokenDescriptor<RemovedShapes>& DeleteTextCharacterLine() {
    static const Script::TokenDescriptor<RemovedShapes> d = [] {
        Script::TokenDescriptor<RemovedShapes> line{
            kDeleteTextCharacterToken, "delete_text_character",
            {{"n_shapes", &RemovedShapes::n, {0.0, 1.0}, {0.0, 1.0}, "%d", Script::ShortValue(106, 0, 1)}}};
        line.length_check = Script::LengthCheck::kExact;
        return line;
    }();
    return d;
}

// A played line that found nothing to work on stops the script.
bool StopLayerLine() {
    aborted = true;
    return false;
}

bool PlayTextCreate(const TextPoint& p) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return StopLayerLine();
    const int fixed[2] = {p.x, p.y};
    // The operation records the line again and tells the user why no layer
    // could be made.
    return create_text_layer_at(c, fixed) != nullptr || StopLayerLine();
}

// After layers were added or removed: the current layer, the channel list,
// the layer panels, the menus.
void AfterLayersChanged(Picture::canvas* c) {
    c->changes = true;
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    Registered<Picture::IUndoServices>::get().menu_update();
}

bool PlayDeleteTextCharacter(const RemovedShapes& r) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return StopLayerLine();
    // Nothing to take away leaves no empty undo step.
    if (r.n == 0 || emptyqueue(&c->children)) {
        Script::PutToken(DeleteTextCharacterLine(), nullptr, r);
        return true;
    }
    if (!init_operations_undo(kDeleteTextCharacterToken, c) || newest_undo_entry(c) == nullptr) {
        stop_alert(kOutOfMemoryAlert);
        return StopLayerLine();
    }
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    for (int i = 0; i < r.n && !emptyqueue(&c->children); ++i) {
        Picture::cruiser* top = Picture::cruiser::FromLink(c->children.prev);
        if (auto* s = dynamic_cast<Picture::shape*>(top))
            Shapes::inval_shape_with_wings(s);
        else
            Registered<Picture::ISelections>::get().inval_floating_selection(c, top, nullptr);
        if (c->selected_cruiser == top) c->set_selected_cruiser(nullptr);
        // The record keeps the layer (and unlinks it) for undo.
        add_undo_delete(top, nullptr);
        model.removeFromLayerView(top);
        model.DisposeWrapperForCruiser(top);
    }
    Picture::done_with_undo();
    Script::PutToken(DeleteTextCharacterLine(), nullptr, r);
    Picture::cruiser* selected = nullptr;
    for (Utility::queue* q = c->children.next; q != &c->children && selected == nullptr;
         q = q->next)
        if (Picture::cruiser::FromLink(q)->selected) selected = Picture::cruiser::FromLink(q);
    model.set_floating_picture(c, selected, true, true);
    if (selected != nullptr) Layers::accomodate_floating_selection(c);
    Registered<Layers::ILayerView>::get().layers_changed(c);
    AfterLayersChanged(c);
    return true;
}

// ---- type_text_character: a byte count, then the packed shapes and, after
// an odd count, one zero byte (a session's tokens are of even length). The
// line gives the count and the bytes in hexadecimal lines after it; the
// script list shows nothing of it.

struct TypedShapes {
    int32_t size = 0;
    std::string bytes;
};

const Script::TokenDescriptor<TypedShapes> kTypedShapesLine = [] {
    Script::TokenDescriptor<TypedShapes> d{
        kTypeTextCharacterToken,
        "type_text_character",
        {{"size", &TypedShapes::size, {0.0, double(kMostShapeBytes)}, {0.0, double(kMostShapeBytes)}},
         Script::SizedTextLines(&TypedShapes::bytes, 0, "hex_data", kErrBadHexPair)}};
    d.fields[1].hex_text = true;
    d.length_check = Script::LengthCheck::kAtLeastPlayed;
    d.values_fill = true;
    d.padded_even = true;
    d.unlisted = true;
    return d;
}();

void DisposeQueue(Utility::queue* list) {
    while (!emptyqueue(list)) {
        Picture::cruiser* item = Picture::cruiser::FromLink(list->next);
        Utility::remqueue(&item->link);
        item->link.next = item->link.prev = nullptr;
        dispose_cruiser(item);
    }
}

// The block's shapes appended on top of the main canvas's layers, the last
// current, as one undo step; a block that does not read whole adds nothing.
bool PlayTypedShapes(const std::string& bytes) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return StopLayerLine();
    (void)Zantiq::Orvella::Utility::TileMemoryPrep(uint32_t(bytes.size()));
    Utility::queue made;
    initqueue(&made);
    std::string reason;
    if (!Shapes::unpack_shapes_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &made, nullptr,
                                     nullptr, reason) ||
        emptyqueue(&made)) {
        DisposeQueue(&made);
        error(("The typed shapes cannot be added: " + (reason.empty() ? std::string("the block holds none.") : reason))
                  .c_str());
        return StopLayerLine();
    }
    if (!init_operations_undo(kTypeTextCharacterToken, c) || newest_undo_entry(c) == nullptr) {
        DisposeQueue(&made);
        stop_alert(kOutOfMemoryAlert);
        return StopLayerLine();
    }
    Layers::ILayerView& view = Registered<Layers::ILayerView>::get();
    Picture::cruiser* last = nullptr;
    while (!emptyqueue(&made)) {
        last = Picture::cruiser::FromLink(made.next);
        Utility::remqueue(&last->link);
        last->in_group = false;
        last->document_canvas = false;
        insqueue(c->children.prev, &last->link);
        add_undo_insert(last, nullptr, c);
        view.item_inserted(c, last, 0);
        Registered<Picture::ISelections>::get().inval_floating_selection(c, last, nullptr);
    }
    Picture::done_with_undo();
    Registered<Picture::ILayersModel>::get().set_floating_picture(c, last, true, true);
    view.layers_changed(c);
    AfterLayersChanged(c);
    return true;
}

} // namespace

void rec_text_create(int32_t x, int32_t y) {
    TextPoint p;
    p.x = x;
    p.y = y;
    Script::PutToken(TextCreateLine(), nullptr, p);
}

bool proc_text_create(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(TextCreateLine(), PlayTextCreate, request, channel, header, text);
}

bool proc_delete_text_character(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(DeleteTextCharacterLine(), PlayDeleteTextCharacter, request, channel, header, text);
}

bool proc_type_text_character(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kTypedShapesLine,
        [](const TypedShapes& t) {
            Script::PutToken(kTypedShapesLine, nullptr, t);
            return PlayTypedShapes(t.bytes);
        },
        request, channel, header, text);
}

void attach_text_layer_lines(bool attach) {
    attach_script_handler("proc_text_create", attach ? proc_text_create : nullptr);
    attach_script_handler("proc_text_backspace", attach ? proc_delete_text_character : nullptr);
    attach_script_handler("proc_type_character", attach ? proc_type_text_character : nullptr);
}

} // namespace Zantiq::Orvella::Text
