// Converting layers into image layers and the create/convert script tokens.
#include "layers/layer_convert.h"

#include <cstdio>
#include <vector>

#include "layers/collapse.h"
#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "layers/layer_tree.h"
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

namespace layers {

namespace {

constexpr short kCreateToken = 288, kConvertToken = 195;
constexpr uint32_t kCreateLength = 16;
constexpr short kConvertFailedAlert = 568;

// The undo code a layer's conversion opens its step with; 0 for none.
short ConversionUndoCode(const cruiser* item) {
    switch (item->kind) {
    case kCruiserGroup: return 136;
    case kCruiserShape: return 195;
    case kCruiserPlugin:
    case kCruiserWaterColor:
    case kCruiserLiquidInk: return 284;
    case kCruiserText: return 312;
    default: return 0;
    }
}

bool ShapeHasPixels(const shape* s) {
    return s->point_count >= 2 && ((s->flags & kCruiserHasFill) != 0 ||
                                   ((s->flags & kCruiserHasStroke) != 0 && s->stroke_width >= 1));
}

void AllOf(cruiser_group* holder, std::vector<cruiser*>& out);

// The items a conversion run converts, bottom up: selected items; an open
// group's selected members instead of the group; a selected image layer with
// all its members.
void SelectedOf(cruiser_group* holder, std::vector<cruiser*>& out) {
    for (queue* link = holder->children.next; link != &holder->children; link = link->next) {
        cruiser* item = cruiser::FromLink(link);
        if (item->kind == kCruiserGroup && item->is_open) {
            SelectedOf(static_cast<cruiser_group*>(item), out);
        } else if (item->kind == kCruiserImage && is_container(item)) {
            if (item->selected) {
                out.push_back(item);
                AllOf(static_cast<cruiser_group*>(item), out);
            } else {
                SelectedOf(static_cast<cruiser_group*>(item), out);
            }
        } else if (item->selected) {
            out.push_back(item);
        }
    }
}

void AllOf(cruiser_group* holder, std::vector<cruiser*>& out) {
    for (queue* link = holder->children.next; link != &holder->children; link = link->next) {
        cruiser* item = cruiser::FromLink(link);
        out.push_back(item);
        if (item->kind == kCruiserImage && is_container(item)) AllOf(static_cast<cruiser_group*>(item), out);
    }
}

struct CreatePayload {
    int16_t values[4] = {}; // x, y, width, height
};

void PutCreate(session_channel* channel, uint16_t flags, const CreatePayload& p) {
    const token_header h{uint16_t(kCreateToken), flags, kCreateLength};
    if (channel) {
        token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
        token_put_inner(channel, reinterpret_cast<const char*>(p.values), 8, 1);
    } else {
        token_put(reinterpret_cast<const char*>(&h), 8, 6);
        token_put(reinterpret_cast<const char*>(p.values), 8, 1);
    }
}

// A number after its keyword, refused when it lies outside [min, max].
bool ParseCreateValue(char** text, const char* keyword, int16_t* out, int min, int max) {
    int value = 0;
    if (!kw_int(text, keyword, &value, 1, 0)) return false;
    if (value < min || value > max) return script_parse_fail(kErrNumberTooLarge);
    *out = int16_t(value);
    return true;
}

void ConvertSelected(LayersModel& model, canvas* c) {
    std::vector<cruiser*> items;
    SelectedOf(c, items);
    convert_run run;
    for (cruiser* item : items) convert_to_floater_proc(model, item, run);
    if (run.undo_going) done_with_undo();
    c->changes = true;
    rec_token_and_flags(kConvertToken, 0);
    model.redo_floating_picture();
}

} // namespace

void convert_to_floater_proc(LayersModel& model, cruiser* item, convert_run& run) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (item == nullptr || c == nullptr) return;
    const short code = ConversionUndoCode(item);
    if (code == 0) return;
    if (item->kind == kCruiserShape && !ShapeHasPixels(static_cast<shape*>(item))) return;
    if (!run.undo_going) {
        if (!init_operations_undo(code, c)) return;
        run.undo_going = true;
    }
    IVectorLayers& vectors = VectorLayers::get();
    bool done = true;
    switch (item->kind) {
    case kCruiserGroup:
        (void)collapse_group(model, static_cast<cruiser_group*>(item), 0, 0, true, 0xFFFF, true);
        return;
    case kCruiserShape: done = vectors.shape_to_floater(static_cast<shape*>(item)); break;
    case kCruiserPlugin: {
        auto* plugin = dynamic_cast<cruiser_plugin*>(item);
        done = plugin != nullptr && vectors.plugin_to_floater(plugin);
        break;
    }
    case kCruiserWaterColor:
    case kCruiserLiquidInk: {
        auto* l = dynamic_cast<layer*>(item);
        done = l != nullptr && l->Commit();
        break;
    }
    case kCruiserText:
        if (auto* text = dynamic_cast<text_cruiser*>(item)) (void)vectors.text_to_layers(text);
        return;
    default: return;
    }
    if (!done) stop_alert(kConvertFailedAlert);
}

void convert_to_floater(LayersModel& model) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return;
    ConvertSelected(model, c);
}

void rec_create_floater(bool watercolor, const Rect& r) {
    CreatePayload p;
    p.values[0] = r.left;
    p.values[1] = r.top;
    p.values[2] = int16_t(r.right - r.left);
    p.values[3] = int16_t(r.bottom - r.top);
    PutCreate(nullptr, watercolor ? 1 : 0, p);
}

bool proc_create_floater(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate) {
    switch (request) {
    case kRequestParse: {
        CreatePayload p;
        if (!ParseCreateValue(text, "x", &p.values[0], -32767, 32767) ||
            !ParseCreateValue(text, "y", &p.values[1], -32767, 32767) ||
            !ParseCreateValue(text, "width", &p.values[2], 1, 32767) ||
            !ParseCreateValue(text, "height", &p.values[3], 1, 32767) || !assure_eol(text))
            return false;
        PutCreate(channel, alternate ? 1 : 0, p);
        return true;
    }
    case kRequestWrite:
    case kRequestReplay: {
        CreatePayload p;
        if (session_get_bytes(channel, reinterpret_cast<char*>(p.values), 8, 1) != 0) return false;
        const bool watercolor = header != nullptr && (header->flags & 1) != 0;
        if (request == kRequestWrite) {
            char line[160];
            std::snprintf(line, sizeof line, "%s x %d y %d width %d height %d\n",
                          watercolor ? "create_water_color" : "create_floater", p.values[0], p.values[1],
                          p.values[2], p.values[3]);
            script_output(line);
            return true;
        }
        // The layer takes the rectangle the New Layer command would take now;
        // the recorded one is read and not used.
        LayersModel* model = installed_model();
        if (model != nullptr && canvas::GetCanvasMainBuffer() != nullptr)
            (void)do_new_floater(*model, false, watercolor);
        return true;
    }
    case kRequestList: {
        static const short labels[] = {188, 189, 325, 326};
        static const short minimum[] = {-32767, -32767, 1, 1};
        for (int i = 0; i < 4; ++i) {
            add_sl_short(labels[i], get_session_offset(channel), minimum[i], 32767);
            int16_t value = 0;
            if (session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) != 0) return false;
        }
        return true;
    }
    default:
        return true;
    }
}

const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kConvertLine =
    Zantiq::Orvella::Script::BareLine(kConvertToken, "convert_to_floater");

bool proc_convert_to_floater(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kConvertLine, [](const Zantiq::Orvella::Script::NoValues&) {
        LayersModel* model = installed_model();
        if (model != nullptr) convert_to_floater(*model);
        return true;
    }, request, channel, header, text);
}

void attach_layer_create_tokens() {
    attach_script_handler("proc_create_floater", proc_create_floater);
    attach_script_handler("proc_convert_to_floater", proc_convert_to_floater);
}

} // namespace layers
