// Impasto depth, clearing it, and the three impasto script commands.
#include "wet/impasto_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "picture/canvas.h"
#include "picture/media_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "rip/picture_database.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "wet/impasto_lighting.h"

namespace wet {
namespace {

// Labels of the script editor's controls.
constexpr short kVisibleLabel = 445;
constexpr short kAmountLabel = 303, kShineLabel = 304, kPictureLabel = 305, kReflectionLabel = 317;
constexpr short kBrightnessLabel = 308, kConcentrationLabel = 309;
constexpr short kDirectionLabels[3] = {310, 311, 312};
constexpr short kColourLabels[3] = {313, 314, 315};
// The text carries shine, picture and reflection as stored: 1/4096 units.
constexpr short kSurfaceMax = 32767;

struct ImpastoToggle {
    int16_t visible = 0;
};
const Zantiq::Orvella::Script::TokenDescriptor<ImpastoToggle> kImpastoToggleLine{
    kImpastoToggleToken,
    "impasto_toggle",
    {{"visible", &ImpastoToggle::visible, {0, 1}, Zantiq::Orvella::Script::kAnyValue, "%d", Zantiq::Orvella::Script::CheckBox(kVisibleLabel)}}};

bool Get16(session_channel* channel, int16_t* v) {
    return session_get_bytes(channel, reinterpret_cast<char*>(v), 2, 1) == 0;
}
bool GetF(session_channel* channel, float* v) {
    return session_get_bytes(channel, reinterpret_cast<char*>(v), 4, 4) == 0;
}
void Put16(session_channel* channel, int16_t v) { token_put_to(channel, &v, 2, 1); }
void PutF(session_channel* channel, float v) { token_put_to(channel, &v, 4, 4); }

// The values of one impasto_lighting token.
struct lighting_values {
    int16_t amount = 0, shine = 0, picture = 0, reflection = 0;
    float exposure = 0.0f;
    int16_t count = 0;
    struct light {
        float brightness;
        int16_t concentration;
        float direction[3];
        float color[3];
    } lights[kEmapSlots] = {};
};

// Reads a whole token; false when it runs short, counts a light count
// outside 1..20 or a value that is not a number.
bool ReadLighting(session_channel* channel, lighting_values& v) {
    if (!Get16(channel, &v.amount) || !Get16(channel, &v.shine) || !Get16(channel, &v.picture) ||
        !Get16(channel, &v.reflection) || !GetF(channel, &v.exposure) || !Get16(channel, &v.count))
        return false;
    if (v.count < 1 || v.count > kEmapSlots || !std::isfinite(v.exposure)) return false;
    for (int i = 0; i < v.count; ++i) {
        auto& l = v.lights[i];
        if (!GetF(channel, &l.brightness) || !Get16(channel, &l.concentration)) return false;
        for (float& d : l.direction)
            if (!GetF(channel, &d)) return false;
        for (float& c : l.color)
            if (!GetF(channel, &c)) return false;
        bool finite = std::isfinite(l.brightness);
        for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(l.direction[k]) && std::isfinite(l.color[k]);
        if (!finite || l.concentration < 0 || l.concentration > 255) return false;
    }
    return true;
}

bool ParseLighting(session_channel* channel, char** text) {
    short amount, shine, picture, reflection, count;
    double exposure;
    if (!kw_short(text, "amount", &amount, 0, 200) || !kw_short(text, "picture", &shine, 0, kSurfaceMax) ||
        !kw_short(text, "shine", &picture, 0, kSurfaceMax) || !kw_short(text, "refl", &reflection, 0, kSurfaceMax) ||
        !kw_double(text, "exposure", &exposure, 0.0, 2.0) || !kw_short(text, "nlights", &count, 1, kEmapSlots) ||
        !assure_eol(text))
        return false;
    token_put_header(channel, kImpastoLightingToken, uint32_t(22 + 30 * count));
    Put16(channel, amount);
    Put16(channel, shine);
    Put16(channel, picture);
    Put16(channel, reflection);
    PutF(channel, float(exposure));
    Put16(channel, count);
    static const char* const kDirections[3] = {"dir_x", "dir_y", "dir_z"};
    static const char* const kColours[3] = {"red", "green", "blue"};
    char line[260];
    for (int i = 0; i < count; ++i) {
        double brightness;
        short concentration;
        if (!continuation_line(text, line, "light") || !kw_double(text, "brightness", &brightness, -1.0, 2.0) ||
            !kw_short(text, "conc", &concentration, 0, 255))
            return false;
        double d[3], c[3];
        for (int k = 0; k < 3; ++k)
            if (!kw_double(text, kDirections[k], &d[k], -1.0, 1.0)) return false;
        for (int k = 0; k < 3; ++k)
            if (!kw_double(text, kColours[k], &c[k], 0.0, 1.0)) return false;
        if (!assure_eol(text)) return false;
        PutF(channel, float(brightness));
        Put16(channel, concentration);
        for (double v : d) PutF(channel, float(v));
        for (double v : c) PutF(channel, float(v));
    }
    return continuation_line(text, line, "end_impasto_lighting") && assure_eol(text);
}

bool PrintLighting(session_channel* channel) {
    lighting_values v;
    if (!ReadLighting(channel, v)) return false;
    char out[320];
    std::snprintf(out, sizeof out,
                  "impasto_lighting amount %d picture %d shine %d refl %d exposure %6.3f nlights %d\n", v.amount,
                  v.shine, v.picture, v.reflection, double(v.exposure), v.count);
    script_output(out);
    for (int i = 0; i < v.count; ++i) {
        const auto& l = v.lights[i];
        std::snprintf(out, sizeof out,
                      "light brightness %6.3f conc %d dir_x %6.3f dir_y %6.3f dir_z %6.3f red %6.3f green %6.3f "
                      "blue %6.3f\n",
                      double(l.brightness), l.concentration, double(l.direction[0]), double(l.direction[1]),
                      double(l.direction[2]), double(l.color[0]), double(l.color[1]), double(l.color[2]));
        script_output(out);
    }
    script_output("end_impasto_lighting\n");
    return true;
}

// The whole token is read before the lighting changes: a token that runs
// short or holds a bad count leaves the lighting as it was.
bool PlayLighting(session_channel* channel) {
    lighting_values v;
    if (!ReadLighting(channel, v)) return false;
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    create_impasto(c);
    emap_impasto* e = impasto_lighting_of(c);
    if (e == nullptr) return false;
    emap_impasto before(*e);
    e->amount = v.amount;
    e->shine = v.shine;
    e->picture = v.picture;
    e->reflection = v.reflection;
    e->exposure = v.exposure;
    e->num_illuminants = v.count;
    for (int i = 0; i < v.count; ++i) {
        illuminant& l = e->illuminants[i];
        l.kind = 0;
        l.brightness = v.lights[i].brightness;
        l.concentration = v.lights[i].concentration;
        std::memcpy(l.direction, v.lights[i].direction, sizeof l.direction);
        std::memcpy(l.color, v.lights[i].color, sizeof l.color);
    }
    if (e->curr_illuminant >= e->num_illuminants) e->curr_illuminant = int16_t(e->num_illuminants - 1);
    if (!e->compute_map()) {
        *e = before;
        return false;
    }
    inval_picture_rect(c, nullptr);
    return true;
}

bool ListLighting(session_channel* channel) {
    int16_t s;
    float f;
    const auto slider = [&](short label, short lo, short hi) {
        add_sl_slider_short(label, get_session_offset(channel), lo, hi, 1);
        return Get16(channel, &s);
    };
    if (!slider(kAmountLabel, 1, 200) || !slider(kShineLabel, 0, 4096) || !slider(kPictureLabel, 0, 4096) ||
        !slider(kReflectionLabel, 0, 4096) || !GetF(channel, &f))
        return false;
    int16_t count;
    if (!Get16(channel, &count) || count < 1 || count > kEmapSlots) return false;
    for (int i = 0; i < count; ++i) {
        add_sl_slider_float(kBrightnessLabel, get_session_offset(channel), 0.0f, 2.0f, 0.01f, 0);
        if (!GetF(channel, &f) || !slider(kConcentrationLabel, 0, 255)) return false;
        for (short label : kDirectionLabels) {
            add_sl_slider_float(label, get_session_offset(channel), -1.0f, 1.0f, 0.001f, 0);
            if (!GetF(channel, &f)) return false;
        }
        for (short label : kColourLabels) {
            add_sl_slider_float(label, get_session_offset(channel), 0.0f, 1.0f, 0.001f, 0);
            if (!GetF(channel, &f)) return false;
        }
    }
    return true;
}

bool PlayToggle(int16_t visible) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const bool on = visible != 0;
    if (on) create_impasto(c);
    if (c->impasto_enabled == on) return true;
    c->impasto_enabled = on;
    c->Invalidate();
    inval_picture_rect(c, nullptr);
    return true;
}

} // namespace

bool create_impasto_db(picture* p) {
    if (p == nullptr) return true;
    if (!p->depth_db.valid())
        (void)picture_database::new_database(p->depth_db, p, p->width, p->height, kImpastoFlat, tile_data_int32, true,
                                             0.0, 65535.0);
    return p->depth_db.valid();
}

emap_impasto* impasto_lighting_of(canvas* c) { return c ? dynamic_cast<emap_impasto*>(c->impasto) : nullptr; }

CEmap* assure_impasto_lighting(canvas* c) {
    if (c == nullptr) return nullptr;
    if (c->impasto == nullptr) {
        auto* e = new emap_impasto();
        c->impasto = e;
        e->init_lightvec();
        (void)e->compute_map();
    }
    return c->impasto;
}

bool create_impasto(canvas* c) {
    if (c == nullptr) return true;
    (void)assure_impasto_lighting(c);
    return create_impasto_db(c);
}

void prepare_depth_stroke(canvas* c, picture* target) {
    if (c == nullptr) return;
    const bool shown = c->impasto != nullptr;
    (void)create_impasto(c);
    if (target != nullptr && target != c) (void)create_impasto_db(target);
    // The first depth a document gets is shown: the raised paint is what
    // the brush is for.
    if (!shown && c->impasto != nullptr && !c->impasto_enabled) {
        c->impasto_enabled = true;
        c->Invalidate();
        inval_picture_rect(c, nullptr);
    }
}

bool clear_impasto(canvas* c, bool with_undo) {
    if (c == nullptr) return false;
    picture* target = c->selected_cruiser ? dynamic_cast<picture*>(c->selected_cruiser) : c;
    if (target == nullptr || target->kind != kCruiserImage || !target->depth_db.valid()) return false;
    const bool isLayer = target != c;
    if (with_undo) {
        Rect r = isLayer ? Rect{int16_t(target->bounds.top - target->v), int16_t(target->bounds.left - target->h),
                                int16_t(target->bounds.bottom - target->v), int16_t(target->bounds.right - target->h)}
                         : Rect{0, 0, c->height, c->width};
        const bool saved = isLayer ? save_floating_for_undo(c, &r, kClearImpastoToken)
                                   : save_for_undo(c, &r, kClearImpastoToken);
        if (!saved) return false; // the undo could not be saved: nothing changes
        target->depth_db->ClearTiles();
        done_with_undo();
    } else {
        target->depth_db->ClearTiles();
    }
    if (isLayer)
        Neighbour<ISelections>::get().inval_floating_selection(c, target, nullptr);
    else
        inval_picture_rect(c, nullptr);
    c->changes = true;
    Neighbour<IUndoServices>::get().menu_update();
    rec_token(kClearImpastoToken);
    return true;
}

void impasto_new_clone() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c != nullptr && c->impasto != nullptr && c->impasto->reflection > 0 && c->impasto_enabled)
        inval_picture_rect(c, nullptr);
}

void rec_impasto_toggle(bool visible) {
    Zantiq::Orvella::Script::PutToken(kImpastoToggleLine, nullptr, ImpastoToggle{int16_t(visible ? 1 : 0)});
}

bool proc_impasto_clear(short what, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(
        Zantiq::Orvella::Script::BareLine(kClearImpastoToken, "clear_impasto"),
        [] {
            (void)clear_impasto(canvas::GetCanvasMainBuffer(), true);
            return true;
        },
        what, channel, header, text);
}

bool proc_impasto_toggle(short what, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kImpastoToggleLine, [](const ImpastoToggle& t) { return PlayToggle(t.visible); }, what,
                                                channel, header, text);
}

bool proc_impasto_lighting(short what, session_channel* channel, token_header*, char** text, bool) {
    switch (what) {
    case kRequestParse: return ParseLighting(channel, text);
    case kRequestWrite: return PrintLighting(channel);
    case kRequestReplay: return PlayLighting(channel);
    case kRequestList: return ListLighting(channel);
    default: return true;
    }
}

void impasto_init() {
    attach_script_handler("proc_impasto_clear", proc_impasto_clear);
    attach_script_handler("proc_impasto_toggle", proc_impasto_toggle);
    attach_script_handler("proc_impasto_lighting", proc_impasto_lighting);
    register_impasto_records();
}

} // namespace wet
