// New layers, their numbered default names, and the bounds and moves of groups.
#include "layers/layer_create.h"

#include <algorithm>
#include <cstdlib>

#include "layers/layer_tree.h"
#include "layers/layer_rects.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "layers/layer_convert.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::Layers {

namespace {

// The number a text begins with, as the string class reads it: an optional
// sign and the leading decimal digits; 0 when it begins with none.
long long LeadingNumber(const std::string& text) {
    // "-12 copy" gives -12, "+7" gives 7, and " 5" gives 0 because a space is neither a sign nor a
    // digit.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so `value` never gets past about 21 billion and a name with a
        // very long run of digits can't overflow it. The result is held to the 32-bit range.
        if (value > 0x7FFFFFFFLL) return negative ? -0x80000000LL : 0x7FFFFFFFLL;
    }
    return negative ? -value : value;
}

std::string ReplaceEveryPercentD(const std::string& text, long long number) {
    std::string out;
    const std::string digits = std::to_string(number);
    for (size_t i = 0; i < text.size(); ++i) {
        // At the last character compare sees only one character, which can't equal "%d", so there
        // is no reading past the end. The extra step of `i` jumps over the "d".
        if (text.compare(i, 2, "%d") == 0) {
            out += digits;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

namespace {

// The number a name carries between a template's text before and after its
// "%d"; false when the name is not of that template.
bool NumberOfName(const std::string& name, const std::string& before, const std::string& after, long long& number) {
    // Keeps the two parts from overlapping in a short name and the length passed to substr from
    // wrapping below zero.
    if (name.size() < before.size() + after.size()) return false;
    if (name.compare(0, before.size(), before) != 0) return false;
    if (name.compare(name.size() - after.size(), after.size(), after) != 0) return false;
    // With "Layer " before and " copy" after, "Layer 12 copy" leaves the two characters "12". A
    // name that fits but has no digits there, such as "Layer x copy", still returns true, with the
    // number 0.
    number = LeadingNumber(name.substr(before.size(), name.size() - before.size() - after.size()));
    return true;
}

// The highest number of the template's names inside `scope`, by a walk of
// every name; `walked` counts the names read.
long long HighestNumberIn(Picture::cruiser_group* scope, const std::string& before, const std::string& after,
                          uint64_t& walked) {
    // Starting from 0 means that negative numbers in names have no effect, and a scope without
    // fitting names gives 0, so the first name made gets 1.
    long long largest = 0;
    for_all_floaters_including_group(scope, [&](Picture::cruiser* item) {
        ++walked;
        long long number = 0;
        if (NumberOfName(std::string(item->name), before, after, number)) largest = std::max(largest, number);
    });
    return largest;
}

// The document's kept highest number of the template, made by one walk
// when it is first asked for.
Picture::canvas::numbered_name& KeptNumber(Picture::canvas& c, const std::string& before, const std::string& after) {
    // An entry is found by both parts of the template, so two templates that differ only in the
    // text after the number keep separate counts.
    for (Picture::canvas::numbered_name& kept : c.numbered_names)
        if (kept.before == before && kept.after == after) return kept;
    Picture::canvas::numbered_name made;
    made.before = before;
    made.after = after;
    // The walk covers the whole document at any depth, and its cost is added to the document's
    // `names_walked`. Later calls for the same template return above without a walk.
    made.highest = HighestNumberIn(&c, before, after, c.names_walked);
    c.numbered_names.push_back(std::move(made));
    return c.numbered_names.back();
}

} // namespace

// Only works the name out: with "Layer 3" and "Layer 7" present, "Layer %d" gives "Layer 8". A
// document's kept number isn't raised here, so a caller that uses the name must pass it to
// note_layer_name, or the next call gives the same one again.
std::string next_numbered_name(Picture::cruiser_group* scope, const std::string& name_template) {
    const size_t at = name_template.find("%d");
    if (at == std::string::npos) return name_template;
    const std::string before = name_template.substr(0, at), after = name_template.substr(at + 2);
    long long largest = 0;
    // A document answers from its kept number; any other group is walked anew on each call.
    if (auto* document = dynamic_cast<Picture::canvas*>(scope)) {
        largest = KeptNumber(*document, before, after).highest;
    } else if (scope != nullptr) {
        uint64_t walked = 0;
        largest = HighestNumberIn(scope, before, after, walked);
    }
    return ReplaceEveryPercentD(name_template, largest + 1);
}

void note_layer_name(Picture::canvas* c, const TKvoStringUTF8& name) {
    // With no template kept yet there is nothing to raise: the walk in KeptNumber will read the
    // names the document holds when a template is first asked for.
    if (c == nullptr || c->numbered_names.empty()) return;
    const std::string named = name;
    // The loop doesn't stop at the first match because one name can fit several templates: "Layer
    // 5 copy" carries 5 both for "Layer %d" and for "Layer %d copy".
    for (Picture::canvas::numbered_name& kept : c->numbered_names)
        if (long long number = 0; NumberOfName(named, kept.before, kept.after, number))
            kept.highest = std::max(kept.highest, number);
}

void set_cruiser_name_to_highest_number(Picture::cruiser_group* scope, const TKvoStringUTF8& base,
                                        TKvoStringUTF8& out) {
    const std::string text = base;
    if (text.find("%d") == std::string::npos) return;
    out = TKvoStringUTF8(next_numbered_name(scope, text));
    // For a scope that isn't a document the cast gives null, and note_layer_name does nothing.
    note_layer_name(dynamic_cast<Picture::canvas*>(scope), out);
}

// The kind picks the template, so it must be set before this call. Other kinds, a string that
// can't be read and a template without "%d" all leave the name as it was.
void name_this_layer(Picture::cruiser* item, Picture::canvas* c, bool kept) {
    if (item == nullptr || c == nullptr) return;
    short entry = 0;
    switch (item->kind) {
    case Picture::kCruiserImage: entry = 239; break;
    case Picture::kCruiserWaterColor: entry = 631; break;
    case Picture::kCruiserLiquidInk: entry = 624; break;
    default: return;
    }
    TKvoStringUTF8 name_template;
    if (!GetIndexString(name_template, 1, entry)) return;
    const std::string text = name_template;
    if (text.find("%d") == std::string::npos) return;
    item->name = TKvoStringUTF8(next_numbered_name(c, text));
    if (kept) note_layer_name(c, item->name);
}

// ---------------------------------------------------------------- bounds

void compute_group_rect(Picture::cruiser_group* group) {
    if (group == nullptr || group->document_canvas || emptyqueue(&group->children)) return;
    // The first member's bounds are taken as they are, so the zero rectangle that `joined` starts
    // with never enters the union.
    bool first = true;
    Rect joined{0, 0, 0, 0};
    for (Utility::queue* link = group->children.next; link != &group->children; link = link->next) {
        Picture::cruiser* member = Picture::cruiser::FromLink(link);
        // Inner containers come first because their bounds go into the union on the next line; an
        // inner one without members brings the bounds it already has.
        if (is_container(member)) compute_group_rect(static_cast<Picture::cruiser_group*>(member));
        joined = first ? member->bounds : join_rects(joined, member->bounds);
        first = false;
    }
    // A group takes the union alone and can shrink when a member moves inward. An image layer has
    // pixels of its own, so its bounds are joined in, unless they are empty.
    group->bounds = group->kind == Picture::kCruiserGroup || rect_is_empty(group->bounds) ? joined : join_rects(group->bounds, joined);
}

void translate_group(Picture::cruiser* item, short dh, short dv) {
    if (item == nullptr) return;
    // When the text area has moved the text it has bounded the layer too, so going on would move
    // it twice. When it returns false, the layer moves below like any other item.
    if (item->kind == Picture::kCruiserText &&
        TextLayerMoves::get().translate_text(static_cast<Picture::text_cruiser*>(item), dh, dv))
        return;
    item->h = int16_t(item->h + dh);
    item->v = int16_t(item->v + dv);
    // With dh 5 and dv -3, bounds of top 10, left 20, bottom 30, right 40 become 7, 25, 27, 45.
    item->bounds = Rect{int16_t(item->bounds.top + dv), int16_t(item->bounds.left + dh),
                        int16_t(item->bounds.bottom + dv), int16_t(item->bounds.right + dh)};
    if (item->kind == Picture::kCruiserImage)
        if (auto* l = dynamic_cast<Picture::layer*>(item); l && l->is_floating) normalize_layer_border(l);
    // Members keep positions of their own, so each moves by the same amount, at every depth.
    if (Utility::queue* members = members_of(item))
        for (Utility::queue* link = members->next; link != members; link = link->next)
            translate_group(Picture::cruiser::FromLink(link), dh, dv);
}

bool cruiser_has_transparency(Picture::cruiser* item) {
    if (item == nullptr) return false;
    if (item->flags & Picture::kCruiserHidden) return true;
    // A visible group answers false without a look at its members; a caller that cares about them
    // has to ask for each one.
    if (item->kind == Picture::kCruiserGroup) return false;
    if (item->kind == Picture::kCruiserShape) {
        auto* s = static_cast<Picture::shape*>(item);
        // The method is held in bits 20 to 25 of the flags: 0x00800000 gives 8. Methods 0 and 8
        // don't count as transparent, and an opacity of -1 is the full one.
        const int fill_method = int((item->flags >> 20) & 0x3F);
        return ((item->flags & Picture::kCruiserHasFill) && s->fill_opacity != -1) ||
               ((item->flags & Picture::kCruiserHasStroke) && s->stroke_opacity != -1) ||
               (fill_method != 0 && fill_method != 8);
    }
    if (item->kind == Picture::kCruiserText) return true; // the text's opacities belong to the text layer
    auto* l = dynamic_cast<Picture::layer*>(item);
    if (l == nullptr) return item->view_mask;
    // 0xFFFF is full opacity, the value create_floater gives a new image layer, so such a layer
    // counts as transparent only through its composite method or view mask.
    return l->opacity != 0xFFFF || l->composite_method != 0 || item->view_mask;
}

bool group_legal() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr && count_selected_floaters(c) > 1;
}

bool ungroup_legal() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || count_selected_floaters(c) == 0) return false;
    // Only the canvas's own children are looked at, so a selected group nested in another
    // container doesn't count.
    for (Utility::queue* link = c->children.next; link != &c->children; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (item->kind == Picture::kCruiserGroup && item->selected) return true;
    }
    return false;
}

// ---------------------------------------------------------------- creating

namespace {

// Puts a new layer in the tree: on top, or above the current layer (above the
// image layer that holds it when it floats inside one), or at the bottom when
// there is no current layer.
void PlaceLayer(Picture::canvas* c, Picture::cruiser* item, bool respect_order) {
    Picture::cruiser* current = c->selected_cruiser;
    if (!respect_order) {
        append_cruiser(&c->children, item);
        return;
    }
    // A current layer whose link is null is in no list, so nothing can be placed next to it, and
    // it is treated like no current layer.
    if (current == nullptr || current->link.next == nullptr) {
        insqueue(&c->children, &item->link);
        return;
    }
    Picture::cruiser* below = current;
    Picture::cruiser_group* holder = find_tightest_enclosing_group(c, current);
    // Without this step a new layer would become a member of the image layer that the current one
    // floats in. When the holder is a group, `below` stays the current layer and the new one joins
    // that group.
    if (holder && holder != c && holder->kind == Picture::kCruiserImage && current->kind == Picture::kCruiserImage) below = holder;
    // Lists run from bottom to top along `next`, so inserting after `below` puts the item directly
    // above it.
    Utility::insqueue(&below->link, &item->link);
    current->selected = false;
}

} // namespace

Picture::cruiser* create_floater(LayersModel& model, Picture::canvas* c, int x, int y, int width, int height,
                        const new_layer_options& options) {
    // Refused before anything is made, so there is nothing to dispose of.
    if (c == nullptr || width < 1 || height < 1) return nullptr;
    Rect r{int16_t(y), int16_t(x), int16_t(y + height), int16_t(x + width)};
    if (options.watercolor) {
        Picture::layer* l = WaterColorLayers::get().make(c, r);
        // When the undo step can't be opened insert_floater has already disposed of the layer, so
        // it must not be freed or used again here.
        if (l == nullptr || !insert_floater(model, c, l, options)) return nullptr;
        return l;
    }
    Picture::layer* l = Picture::make_floating_picture(c, &r, options.fill, options.exact_bounds, options.offset_h,
                                     options.offset_v, false);
    if (l == nullptr) return nullptr;
    l->bounds = r;
    // Set before insert_floater, whose call to name_this_layer chooses the default name by kind.
    l->kind = Picture::kCruiserImage;
    l->depth = 1;
    // The position is stored less the frame offset: with x 100 and frame_h 8, h becomes 92, and
    // the two add up to x again.
    l->h = int16_t(x - l->frame_h);
    l->v = int16_t(y - l->frame_v);
    l->opacity = 0xFFFF;
    if (!insert_floater(model, c, l, options)) return nullptr;
    return l;
}

// On success the layer belongs to the tree. When the undo step fails it is disposed of, so after
// false from that path the caller's pointer is dead.
bool insert_floater(LayersModel& model, Picture::canvas* c, Picture::layer* l, const new_layer_options& options) {
    if (c == nullptr || l == nullptr) return false;
    if (options.name_it) name_this_layer(l, c);
    // The undo step opens before the tree changes; without it nothing is inserted.
    if (options.undoable && !init_operations_undo(288, c)) {
        dispose_cruiser(l);
        return false;
    }
    PlaceLayer(c, l, options.respect_order);
    if (options.undoable) {
        // Noted after PlaceLayer, when the layer has its place in the tree, and before
        // done_with_undo closes the step. The script token follows, so a failed insertion is never
        // recorded.
        add_undo_insert(l, nullptr, c);
        Picture::done_with_undo();
        if (options.record) rec_create_floater(options.watercolor, l->bounds);
    }
    model.layers_changed(c);
    if (options.select) {
        model.set_floating_picture(c, l, true, false);
        // The channel list follows the new current layer: a mask or channel
        // of the layer before must not stay the target of the paint.
        Registered<Picture::IMasks>::get().mask_list_reset();
        model.flo_reset(true);
    }
    model.update_menus();
    return true;
}

Picture::cruiser* do_new_floater(LayersModel& model, bool respect_order, bool watercolor) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    // The selection rectangle when a plain rectangle selection is shown or a
    // layer is current; otherwise the whole canvas.
    const bool shownRectangle = c->document_canvas && c->frisket_shown && c->selection_visible;
    // Starts as the whole canvas in the order top, left, bottom, right. A canvas 640 wide and 480
    // high gives {0, 0, 480, 640}, which create_floater below receives as x 0, y 0, width 640,
    // height 480. An empty selection rectangle leaves this in force.
    Rect r{0, 0, c->height, c->width};
    if ((shownRectangle || c->selected_cruiser != nullptr) && !rect_is_empty(c->selection_rect))
        r = c->selection_rect;
    new_layer_options options;
    options.respect_order = respect_order;
    options.watercolor = watercolor;
    options.record = true;
    Picture::cruiser* made = create_floater(model, c, r.left, r.top, r.right - r.left, r.bottom - r.top, options);
    // The null covers each cause alike: an empty size, a layer that couldn't be made, or an undo
    // step that couldn't be opened.
    if (made == nullptr) stop_alert(590);
    return made;
}

} // namespace Zantiq::Orvella::Layers
