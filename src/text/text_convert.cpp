// Text layers converted: into image layers rasterised tile by tile, and into
// shape groups of the characters' outlines, in place of the text layer as one
// undo step; the layers model's questions about text layers answered.
#include "text/text_convert.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "layers/collapse.h"
#include "layers/layer_view.h"
#include "layers/layers_model.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/core/registered.h"
#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "shapekernel/float_affine.h"
#include "shapes/shape_paths.h"
#include "text/character.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_shapes.h"
#include "text/text_tokens.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Text {

namespace {

constexpr short kTextToLayersToken = kTextToLayersScriptLine.token;
constexpr short kTextToShapesToken = kTextToShapesScriptLine.token;
// "The layer could not be converted."
constexpr short kTextConvertFailedAlert = 568;

bool Visible(float opacity) { return opacity != 0.0f; }

// What the layers a text converts into are named: its text with each line
// break a space, cut to the first 31 UTF-16 units (short of a character
// whose two units the cut would part).
TKvoStringUTF8 ConvertedName(const CText& text) {
    constexpr unsigned long kNameUnits = 31;
    const TKvoStringUTF8& typed = text.placedText;
    unsigned long n = std::min(typed.Length(), kNameUnits);
    if (n == kNameUnits && typed.Length() > n) {
        const unsigned short last = typed.GetChar(n - 1);
        if (last >= 0xD800 && last <= 0xDBFF) --n;
    }
    TKvoStringUTF8 name;
    for (unsigned long i = 0; i < n; ++i) {
        const unsigned short unit = typed.GetChar(i);
        name += static_cast<unsigned short>(unit == CCharacter::kCarriageReturn ? ' ' : unit);
    }
    return name;
}

// The outlines of every character, moved by offset, as shapes appended to group.
int AppendCharacterShapes(CTextPlacement& placement, Picture::canvas* c, Picture::cruiser_group* group, const Utility::Vector2D& offset,
                          bool shadow, const CText& text) {
    int made = 0;
    for (const auto& ch : placement.characters) {
        ShapeKernel::DTFullTransform full;
        full.placement = ch->placement;
        full.offset = offset;
        full.reference = ch->GetMiddlePoint();
        for (const auto& outline : ch->shapes) {
            Picture::shape* s = ConvertToShape(*outline, c, full);
            if (s == nullptr) continue;
            if (shadow) s->fill_color = text.shadowColor.value;
            s->in_group = true;
            s->name = group->name;
            append_cruiser(&group->children, s);
            ++made;
        }
    }
    return made;
}

void UniteBounds(Picture::cruiser_group* group) {
    bool first = true;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        const Rect& b = Picture::cruiser::FromLink(q)->bounds;
        if (b.bottom <= b.top || b.right <= b.left) continue;
        if (first) {
            group->bounds = b;
            first = false;
            continue;
        }
        group->bounds.top = std::min(group->bounds.top, b.top);
        group->bounds.left = std::min(group->bounds.left, b.left);
        group->bounds.bottom = std::max(group->bounds.bottom, b.bottom);
        group->bounds.right = std::max(group->bounds.right, b.right);
    }
}

// Puts `made` (lowest first) where `old` lies in its list, recorded for
// undo, and tells the layer views.
void ReplaceInList(Picture::canvas* c, Picture::cruiser* old, const std::vector<Picture::cruiser*>& made) {
    const bool selected = old->selected || c->selected_cruiser == old;
    Utility::queue* place = old->link.prev;
    for (Picture::cruiser* item : made) {
        item->in_group = old->in_group;
        item->document_canvas = false;
        add_undo_insert(item, nullptr, nullptr);
    }
    add_undo_delete(old, nullptr);
    // The undo record may have taken the layer out of its list already.
    if (old->link.next != nullptr) {
        Utility::remqueue(&old->link);
        old->link.next = old->link.prev = nullptr;
    }
    for (Picture::cruiser* item : made) {
        insqueue(place, &item->link);
        place = &item->link;
    }
    Layers::ILayerView& view = Registered<Layers::ILayerView>::get();
    view.item_removed(c, old);
    for (Picture::cruiser* item : made) view.item_inserted(c, item, 0);
    if (selected && !made.empty()) {
        made.back()->selected = true;
        c->set_selected_cruiser(made.back());
    }
    view.layers_changed(c);
    for (Picture::cruiser* item : made)
        Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
}

Picture::text_cruiser* CurrentText(Picture::canvas* c) {
    return c != nullptr ? dynamic_cast<Picture::text_cruiser*>(c->selected_cruiser) : nullptr;
}

// One conversion of the current text layer as an undo step of its own; an
// empty step goes again.
template <class Convert>
bool ConvertCurrent(short token, Convert&& convert) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::text_cruiser* t = CurrentText(c);
    if (t == nullptr || t->text == nullptr || t->link.next == nullptr) {
        stop_alert(kTextConvertFailedAlert);
        return false;
    }
    // Without its undo step (undo suspended, no memory) the layer stays a
    // text, and the user is told.
    if (!init_operations_undo(token, c)) {
        stop_alert(kTextConvertFailedAlert);
        return false;
    }
    const bool done = convert(t, c);
    Picture::done_with_undo();
    if (!done) {
        Picture::undo(true);
        stop_alert(kTextConvertFailedAlert);
        return false;
    }
    c->changes = true;
    rec_token_and_flags(token, 0);
    if (Layers::LayersModel* model = Layers::installed_model()) model->redo_floating_picture();
    return true;
}

bool TextToShapeGroup(Picture::text_cruiser* t, Picture::canvas* c) {
    Picture::cruiser_group* group = Layers::make_empty_cruiser_group();
    if (group == nullptr) return false;
    group->name = ConvertedName(*t->text);
    group->h = t->h, group->v = t->v;
    if (!generate_text_shapes(t, group, c) || emptyqueue(&group->children)) {
        dispose_cruiser(group);
        return false;
    }
    UniteBounds(group);
    ReplaceInList(c, t, {group});
    return true;
}

// The text area's side of the layers model; shapes and plug-in layers go to
// the side registered before.
class TextVectorLayers final : public Layers::ChainedVectorLayers {
public:
    int text_objects(Picture::text_cruiser* t) override {
        if (t == nullptr || t->text == nullptr || t->text->Empty()) return 0;
        const CText& text = *t->text;
        return (Visible(text.opacity) ? 1 : 0) + (text.shadowMethod != 0 && Visible(text.shadowOpacity) ? 1 : 0);
    }
    bool rasterize_text(Picture::text_cruiser* t, const TKvoStringUTF8& name, Layers::text_rendering& out) override {
        out = Layers::text_rendering();
        if (t == nullptr || t->text == nullptr) return false;
        bool separate = true;
        if (!t->text->RasterizeTextIntoLayers(out.text, out.shadow, separate, name)) {
            if (out.text != nullptr) dispose_picture(out.text);
            out = Layers::text_rendering();
            return false;
        }
        out.shadow_behind = separate;
        return true;
    }
    // The conversion inside another operation's step (a layer converted,
    // filled or flipped): the text and its shadow merge into one layer.
    bool text_to_layers(Picture::text_cruiser* t) override { return Text::text_to_layers(t, false); }
    bool generate_text_shapes(Picture::text_cruiser* t, Picture::cruiser_group* g, Picture::canvas* c) override {
        return Text::generate_text_shapes(t, g, c);
    }
};

const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kTextToLayersLine =
    Zantiq::Orvella::Script::BareLine(kTextToLayersToken, "text_to_layers");
const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kTextToShapesLine =
    Zantiq::Orvella::Script::BareLine(kTextToShapesToken, "text_to_shapes");

// A line that finds no text layer to convert, or cannot convert it, stops
// the script, which then reports that it ended early.
bool PlayedConversion(bool done) {
    if (!done) aborted = true;
    return done;
}

bool ProcTextToLayers(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(
        kTextToLayersLine,
        [](const Zantiq::Orvella::Script::NoValues&) {
            if (current_text_layer() == nullptr) return stop_without_text_layer("text_to_layers");
            return PlayedConversion(convert_current_text_to_layers());
        },
        request, channel, header, text);
}

bool ProcTextToShapes(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(
        kTextToShapesLine,
        [](const Zantiq::Orvella::Script::NoValues&) {
            if (current_text_layer() == nullptr) return stop_without_text_layer("text_to_shapes");
            return PlayedConversion(convert_current_text_to_shapes());
        },
        request, channel, header, text);
}

} // namespace

bool generate_text_shapes(Picture::text_cruiser* t, Picture::cruiser_group* group, Picture::canvas* c) {
    if (t == nullptr || t->text == nullptr || t->text->placement == nullptr || group == nullptr) return false;
    CText& text = *t->text;
    CTextPlacement& placement = *text.placement;
    const bool empty = placement.Empty();
    const bool hasShadow = text.shadowMethod != 0 && !empty && Visible(text.shadowOpacity);
    Utility::Vector2D shadowOffset;
    placement.GetShadowOffset(shadowOffset);
    if (!Visible(text.opacity) || empty) {
        if (!hasShadow) return false;
        return AppendCharacterShapes(placement, c, group, shadowOffset, true, text) > 0;
    }
    if (!hasShadow) return AppendCharacterShapes(placement, c, group, Utility::Vector2D{}, false, text) > 0;
    Picture::cruiser_group* body = Layers::make_empty_cruiser_group();
    if (body == nullptr) return false;
    Picture::cruiser_group* shadow = Layers::make_empty_cruiser_group();
    if (shadow == nullptr) {
        dispose_cruiser(body);
        return false;
    }
    body->name = group->name;
    GetIndexString(shadow->name, 1, 259);
    const int bodyShapes = AppendCharacterShapes(placement, c, body, Utility::Vector2D{}, false, text);
    const int shadowShapes = AppendCharacterShapes(placement, c, shadow, shadowOffset, true, text);
    UniteBounds(body);
    UniteBounds(shadow);
    // The outside shadow lies under the body, the inside one over it.
    Picture::cruiser_group* lower = text.shadowMethod != 2 ? shadow : body;
    Picture::cruiser_group* upper = lower == shadow ? body : shadow;
    // The two groups go with the group they are put in, whose own insertion
    // is what undo takes back.
    for (Picture::cruiser_group* g : {lower, upper}) {
        g->in_group = true;
        append_cruiser(&group->children, g);
    }
    return bodyShapes + shadowShapes > 0;
}

bool text_to_layers(Picture::text_cruiser* t, bool own_step) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (t == nullptr || t->text == nullptr || c == nullptr || t->link.next == nullptr) return false;
    Picture::layer *body = nullptr, *shadow = nullptr;
    bool separate = true;
    const TKvoStringUTF8 name = ConvertedName(*t->text);
    if (!t->text->RasterizeTextIntoLayers(body, shadow, separate, name)) {
        if (body != nullptr) dispose_picture(body);
        return false;
    }
    if (body == nullptr || shadow == nullptr) {
        Picture::layer* only = body != nullptr ? body : shadow;
        if (only == nullptr) return false;
        ReplaceInList(c, t, {only});
        return true;
    }
    // The text and its shadow go into a group named after the text, the
    // outside shadow under the text, the inside one over it.
    Picture::cruiser_group* group = Layers::make_empty_cruiser_group();
    if (group == nullptr) {
        dispose_picture(body);
        dispose_picture(shadow);
        return false;
    }
    group->name = name;
    for (Picture::layer* member : {separate ? shadow : body, separate ? body : shadow}) {
        member->in_group = true;
        member->document_canvas = false;
        append_cruiser(&group->children, member);
    }
    Registered<Picture::ILayersModel>::get().compute_group_rect(group);
    ReplaceInList(c, t, {group});
    // Kept only as a step of its own, where the document has layer groups;
    // otherwise merged into one layer named after the text.
    if (own_step && _AppServices()->FeatureEnabled("LayerGroups")) return true;
    Layers::LayersModel* model = Layers::installed_model();
    if (model == nullptr) return true;
    if (Picture::layer* merged = Layers::collapse_group(*model, group, 0, 0, true, 0xFFFF, true)) merged->name = name;
    return true;
}

bool convert_current_text_to_layers() {
    return ConvertCurrent(kTextToLayersToken, [](Picture::text_cruiser* t, Picture::canvas*) { return text_to_layers(t, true); });
}

bool convert_current_text_to_shapes() {
    // A blurred text, or a blurred shadow, has no outlines to give: refused
    // before anything is recorded or changed.
    const Picture::text_cruiser* t = CurrentText(Picture::canvas::GetCanvasMainBuffer());
    if (t != nullptr && t->text != nullptr) {
        const CText& text = *t->text;
        if ((text.blurAmount > 0.0f && text.blurMethod != 2) ||
            (text.shadowMethod != 0 && text.shadowBlurAmount > 0.0f && text.shadowBlurMethod != 2))
            return false;
    }
    return ConvertCurrent(kTextToShapesToken, TextToShapeGroup);
}

void install_text_conversion() {
    static TextVectorLayers vectorLayers;
    join_chain(vectorLayers, &Layers::ChainedVectorLayers::behind);
    attach_script_handler("proc_text_to_layers", ProcTextToLayers);
    attach_script_handler("proc_text_to_shapes", ProcTextToShapes);
}

} // namespace Zantiq::Orvella::Text
