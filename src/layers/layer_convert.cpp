// Converting layers into image layers and the create/convert script tokens.
#include "layers/layer_convert.h"

#include <cstdio>
#include <vector>

#include "layers/collapse.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Layers {

namespace {

// Both token numbers come from the rows in layer_convert.h, so what is recorded and what is played
// back can't drift apart.
constexpr short kCreateToken = kCreateFloaterScriptLine.token,
                kConvertToken = kConvertToFloaterScriptLine.token;
constexpr short kConvertFailedAlert = 568;

// The undo code a layer's conversion opens its step with; 0 for none.
short ConversionUndoCode(const Picture::cruiser* item) {
    // An image layer falls to the default and gets 0, which convert_to_floater_proc takes as
    // nothing to do. That is why SelectedOf and AllOf may list image layers along with the rest.
    switch (item->kind) {
    case Picture::kCruiserGroup: return 136;
    case Picture::kCruiserShape: return 195;
    case Picture::kCruiserPlugin:
    case Picture::kCruiserWaterColor:
    case Picture::kCruiserLiquidInk: return 284;
    case Picture::kCruiserText: return 312;
    default: return 0;
    }
}

// A fill needs two points; a stroke also needs a width of at least 1. An unfilled shape with a
// stroke width of 0 therefore gives false, and the conversion leaves it alone before any undo step
// is opened.
bool ShapeHasPixels(const Picture::shape* s) {
    return s->point_count >= 2 && ((s->flags & Picture::kCruiserHasFill) != 0 ||
                                   ((s->flags & Picture::kCruiserHasStroke) != 0 && s->stroke_width >= 1));
}

// Declared ahead because SelectedOf calls it for a selected image layer.
void AllOf(Picture::cruiser_group* holder, std::vector<Picture::cruiser*>& out);

// The items a conversion run converts, bottom up: selected items; an open
// group's selected members instead of the group; a selected image layer with
// all its members.
void SelectedOf(Picture::cruiser_group* holder, std::vector<Picture::cruiser*>& out) {
    // The list is a ring whose head is the holder's own children field, so reaching the head again
    // ends the walk, and an empty holder gives no turns at all.
    for (Utility::queue* link = holder->children.next; link != &holder->children;
         link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        // An open group is entered even when it is selected itself, and it is never listed. A
        // closed group falls to the last branch and is listed whole, without its members, so no
        // listed item lies inside a group that an earlier collapse in the same run takes apart.
        if (item->kind == Picture::kCruiserGroup && item->is_open) {
            SelectedOf(static_cast<Picture::cruiser_group*>(item), out);
        } else if (item->kind == Picture::kCruiserImage && is_container(item)) {
            if (item->selected) {
                out.push_back(item);
                AllOf(static_cast<Picture::cruiser_group*>(item), out);
            } else {
                // An unselected image layer may still hold selected members, so it is searched
                // rather than passed over.
                SelectedOf(static_cast<Picture::cruiser_group*>(item), out);
            }
        } else if (item->selected) {
            out.push_back(item);
        }
    }
}

void AllOf(Picture::cruiser_group* holder, std::vector<Picture::cruiser*>& out) {
    for (Utility::queue* link = holder->children.next; link != &holder->children;
         link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        out.push_back(item);
        // Only image layers are entered here. A group inside one is listed as a single item, open
        // or closed, because its collapse deals with the members.
        if (item->kind == Picture::kCruiserImage && is_container(item)) AllOf(static_cast<Picture::cruiser_group*>(item), out);
    }
}

// "create_floater x X y Y width W height H" ("create_water_color" for a
// watercolour layer): the rectangle's numbers are read whole (hexadecimal
// and octal too) and refused beyond their range; the script list shows each.
struct CreateLine {
    int16_t x = 0, y = 0, width = 0, height = 0;
    bool watercolor = false;
};

// Builds one numeric field of the create line. `least` is the lower bound for both the script
// value and the shown number: -32767 for a position, 1 for a size, so a width of 0 lies outside
// the range. The upper bound is 32767, the largest int16_t, which lets an accepted value fit its
// member.
Zantiq::Orvella::Script::TokenField<CreateLine> CreateValue(const char* name, int16_t CreateLine::*member, int least,
                                                            short label) {
    namespace Script = Zantiq::Orvella::Script;
    Script::TokenField<CreateLine> f{name, member, {double(least), 32767}, Script::kAnyValue, "%d",
                                     Script::ShortValue(label, short(least), 32767)};
    f.wide_number = true;
    f.refuses_outside = true;
    f.refusal = kErrNumberTooLarge;
    return f;
}

Zantiq::Orvella::Script::TokenDescriptor<CreateLine> CreateDescriptor() {
    Zantiq::Orvella::Script::TokenDescriptor<CreateLine> d{
        kCreateToken,
        "create_floater",
        {CreateValue("x", &CreateLine::x, -32767, 188), CreateValue("y", &CreateLine::y, -32767, 189),
         CreateValue("width", &CreateLine::width, 1, 325), CreateValue("height", &CreateLine::height, 1, 326)}};
    // Both keywords share one token and one set of fields; `watercolor` is the member that tells
    // them apart.
    d.alternate_keyword = "create_water_color";
    d.alternate = &CreateLine::watercolor;
    return d;
}
// rec_create_floater writes with this descriptor and proc_create_floater reads with it, so a
// change in the order or names of the fields affects both directions.
const Zantiq::Orvella::Script::TokenDescriptor<CreateLine> kCreateLine = CreateDescriptor();

// The items are gathered before the first conversion because converting changes the lists that
// SelectedOf walks. One convert_run passes through all the calls, so they share an undo step.
void ConvertSelected(LayersModel& model, Picture::canvas* c) {
    std::vector<Picture::cruiser*> items;
    SelectedOf(c, items);
    convert_run run;
    for (Picture::cruiser* item : items) convert_to_floater_proc(model, item, run);
    // Closed only if some item opened it; a selection of image layers alone opens none.
    if (run.undo_going) Picture::done_with_undo();
    c->changes = true;
    rec_token_and_flags(kConvertToken, 0);
    model.redo_floating_picture();
}

} // namespace

void convert_to_floater_proc(LayersModel& model, Picture::cruiser* item, convert_run& run) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (item == nullptr || c == nullptr) return;
    const short code = ConversionUndoCode(item);
    if (code == 0) return;
    // Tested before the undo step is opened, so a shape with nothing to draw doesn't leave an
    // empty step behind.
    if (item->kind == Picture::kCruiserShape && !ShapeHasPixels(static_cast<Picture::shape*>(item))) return;
    // The first item that can be converted gives the whole run its code: a shape followed by a
    // text layer runs under 195, and 312 is not used. If the step can't be opened, the item stays
    // as it is and the flag stays false, so the next item tries again.
    if (!run.undo_going) {
        if (!init_operations_undo(code, c)) return;
        run.undo_going = true;
    }
    IVectorLayers& vectors = VectorLayers::get();
    bool done = true;
    switch (item->kind) {
    case Picture::kCruiserGroup:
        (void)collapse_group(model, static_cast<Picture::cruiser_group*>(item), 0, 0, true, 0xFFFF, true);
        // Groups and text return here without looking at a result; alert 568 belongs to the kinds
        // that set `done`.
        return;
    case Picture::kCruiserShape: done = vectors.shape_to_floater(static_cast<Picture::shape*>(item)); break;
    case Picture::kCruiserPlugin: {
        // The kind is only a tag, so the cast checks the real type. A mismatch counts as a failed
        // conversion and ends in the alert instead of a call on a wrong type.
        auto* plugin = dynamic_cast<Picture::cruiser_plugin*>(item);
        done = plugin != nullptr && vectors.plugin_to_floater(plugin);
        break;
    }
    case Picture::kCruiserWaterColor:
    case Picture::kCruiserLiquidInk: {
        auto* l = dynamic_cast<Picture::layer*>(item);
        done = l != nullptr && l->Commit();
        break;
    }
    case Picture::kCruiserText:
        if (auto* text = dynamic_cast<Picture::text_cruiser*>(item)) (void)vectors.text_to_layers(text);
        return;
    default: return;
    }
    if (!done) stop_alert(kConvertFailedAlert);
}

void convert_to_floater(LayersModel& model) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return;
    ConvertSelected(model, c);
}

void rec_create_floater(bool watercolor, const Rect& r) {
    // Rect runs top, left, bottom, right, while the line runs x, y, width, height. Rect{10, 20,
    // 110, 220} is recorded as x 20, y 10, width 200, height 100.
    const CreateLine line{r.left, r.top, int16_t(r.right - r.left), int16_t(r.bottom - r.top), watercolor};
    Zantiq::Orvella::Script::PutToken(kCreateLine, nullptr, line);
}

// The layer takes the rectangle the New Layer command would take now; the
// recorded one is read and not used.
// Placed as the New Layer command that recorded the line placed it: above
// the current layer, not on top of every layer.
bool PlayCreate(const CreateLine& line) {
    // Without an installed model or a main canvas no layer is made, and the result is still true.
    LayersModel* model = installed_model();
    if (model != nullptr && Picture::canvas::GetCanvasMainBuffer() != nullptr)
        (void)do_new_floater(*model, true, line.watercolor);
    return true;
}

bool proc_create_floater(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kCreateLine, PlayCreate, request, channel, header, text, alternate);
}

const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kConvertLine =
    Zantiq::Orvella::Script::BareLine(kConvertToken, "convert_to_floater");

// The last parameter has no name because this token has a single keyword and so no alternate to
// tell apart.
bool proc_convert_to_floater(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kConvertLine, [](const Zantiq::Orvella::Script::NoValues&) {
        LayersModel* model = installed_model();
        if (model != nullptr) convert_to_floater(*model);
        return true;
    }, request, channel, header, text);
}

void attach_layer_create_tokens() {
    // Each name given here is also the first field of the matching row in layer_convert.h; keep
    // the two the same.
    attach_script_handler("proc_create_floater", proc_create_floater);
    attach_script_handler("proc_convert_to_floater", proc_convert_to_floater);
}

} // namespace Zantiq::Orvella::Layers
