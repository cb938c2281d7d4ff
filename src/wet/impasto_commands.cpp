// Impasto depth, clearing it, and the three impasto script commands.
#include "wet/impasto_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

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

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Wet {
namespace {

// Labels of the script editor's controls.
constexpr short kVisibleLabel = 445;
constexpr short kAmountLabel = 303, kShineLabel = 304, kPictureLabel = 305, kReflectionLabel = 317;
constexpr short kBrightnessLabel = 308, kConcentrationLabel = 309;
constexpr short kDirectionLabels[3] = {310, 311, 312};
constexpr short kColourLabels[3] = {313, 314, 315};
// The text carries shine, picture and reflection as stored: 1/4096 units.
constexpr short kSurfaceMax = 32767;

// The value of the toggle line, written as 1 or 0 by rec_impasto_toggle. PlayToggle takes anything
// but 0 as on.
struct ImpastoToggle {
    int16_t visible = 0;
};
const Zantiq::Orvella::Script::TokenDescriptor<ImpastoToggle> kImpastoToggleLine{
    kImpastoToggleToken,
    "impasto_toggle",
    {{"visible", &ImpastoToggle::visible, {0, 1}, Zantiq::Orvella::Script::kAnyValue, "%d", Zantiq::Orvella::Script::CheckBox(kVisibleLabel)}}};

// "impasto_lighting amount A picture S shine P refl R exposure E nlights N",
// then N lines "light brightness B conc C dir_x X dir_y Y dir_z Z red R
// green G blue B" and "end_impasto_lighting". Each word names its own value:
// the token holds the shine before the picture, the line the picture first.
struct LightRecord {
    float brightness = 0.0f;
    int16_t concentration = 0;
    float dir_x = 0.0f, dir_y = 0.0f, dir_z = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
};
// The members stand in token order, shine before picture. The text line swaps those two through
// text_order, so moving a member or a field in the descriptor means checking those indexes too.
struct LightingLine {
    int16_t amount = 0, shine = 0, picture = 0, reflection = 0;
    float exposure = 0.0f;
    // The number of light lines that follow. PlayLighting uses it as the bound for both `lights`
    // and the lighting's own array, so it must agree with the size of `lights` and stay within
    // kEmapSlots.
    int16_t count = 0;
    std::vector<LightRecord> lights;
};

// How the line prints its reals: the exposure and each light's brightness,
// direction and colour.
constexpr const char* kLightingRealFormat = "%6.3f";

// Built once by a lambda that is called on the spot, so the small helpers below exist only while
// the table is put together. Reading, playing and listing the line all go through this one
// description.
const Zantiq::Orvella::Script::TokenDescriptor<LightingLine> kLightingLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    // A stored real must be a number.
    constexpr Script::FieldRange kFinite{-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    // Gives every real of a light the same finite check and print format, while the range and the
    // slider vary by field. The two need not match: brightness has the range -1 to 2, but its
    // slider covers only 0 to 2.
    const auto real = [&](const char* name, float LightRecord::*member, double least, double most,
                          Script::FieldListing list) {
        return Script::TokenField<LightRecord>{name, member, {least, most}, kFinite, kLightingRealFormat, list};
    };
    const auto direction = [&](int axis, const char* name, float LightRecord::*member) {
        return real(name, member, -1.0, 1.0, Script::SliderFloat(kDirectionLabels[axis], -1.0, 1.0, 0.001, 0));
    };
    const auto colour = [&](int k, const char* name, float LightRecord::*member) {
        return real(name, member, 0.0, 1.0, Script::SliderFloat(kColourLabels[k], 0.0, 1.0, 0.001, 0));
    };
    Script::TokenDescriptor<LightRecord> light{
        0,
        "light",
        {real("brightness", &LightRecord::brightness, -1.0, 2.0, Script::SliderFloat(kBrightnessLabel, 0.0, 2.0, 0.01, 0)),
         {"conc", &LightRecord::concentration, {0, 255}, {0, 255}, "%d", Script::SliderShort(kConcentrationLabel, 0, 255, 1)},
         direction(0, "dir_x", &LightRecord::dir_x), direction(1, "dir_y", &LightRecord::dir_y),
         direction(2, "dir_z", &LightRecord::dir_z), colour(0, "red", &LightRecord::red),
         colour(1, "green", &LightRecord::green), colour(2, "blue", &LightRecord::blue)}};
    // The slider ends at 4096, which is 1.0 in stored units, while the field's range goes on to
    // kSurfaceMax. A stored 2048 is 0.5, and 6144 is 1.5, past the slider's end but still within
    // the field's range.
    const auto surface = [](const char* name, int16_t LightingLine::*member, short label) {
        return Script::TokenField<LightingLine>{name, member, {0, kSurfaceMax}, Script::kAnyValue, "%d",
                                                Script::SliderShort(label, 0, 4096, 1)};
    };
    Script::TokenDescriptor<LightingLine> d{
        kImpastoLightingToken,
        "impasto_lighting",
        {{"amount", &LightingLine::amount, {0, 200}, Script::kAnyValue, "%d", Script::SliderShort(kAmountLabel, 1, 200, 1)},
         surface("shine", &LightingLine::shine, kShineLabel), surface("picture", &LightingLine::picture, kPictureLabel),
         surface("refl", &LightingLine::reflection, kReflectionLabel),
         {"exposure", &LightingLine::exposure, {0.0, 2.0}, kFinite, kLightingRealFormat},
         {"nlights", &LightingLine::count, {1, Picture::kEmapSlots}, {1, Picture::kEmapSlots}}}};
    // Indexes into the field list above, in the order the words are written: 0 amount, 2 picture,
    // 1 shine, then refl, exposure and nlights. The token itself keeps the list's order.
    d.text_order = {0, 2, 1, 3, 4, 5};
    // The light's description is moved into the repeated part, so `light` must not be used after
    // this. The limits of 1 to kEmapSlots are what let PlayLighting index its arrays without a
    // check of its own.
    d.repeated = Script::RepeatedLines(
        &LightingLine::lights, &LightingLine::count, std::move(light),
        {.closing = "end_impasto_lighting", .counts = {1, Picture::kEmapSlots}, .streamed = true});
    return d;
}();

// The whole token is read before the lighting changes: a token that runs
// short or holds a bad count leaves the lighting as it was.
bool PlayLighting(const LightingLine& v) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // Makes the lighting and the canvas's depth when they are missing. The result speaks only for
    // the depth, so it is passed over here and the lighting is tested by itself below.
    create_impasto(c);
    emap_impasto* e = impasto_lighting_of(c);
    if (e == nullptr) return false;
    // Copied before the first change, so that a map that cannot be computed leaves the old
    // settings in place.
    emap_impasto before(*e);
    e->amount = v.amount;
    e->shine = v.shine;
    e->picture = v.picture;
    e->reflection = v.reflection;
    e->exposure = v.exposure;
    e->num_illuminants = v.count;
    for (int i = 0; i < v.count; ++i) {
        Picture::illuminant& l = e->illuminants[i];
        const LightRecord& from = v.lights[size_t(i)];
        // The line has no word for the kind, so each light it sets gets kind 0, whatever the slot
        // held before.
        l.kind = 0;
        l.brightness = from.brightness;
        l.concentration = from.concentration;
        l.direction[0] = from.dir_x;
        l.direction[1] = from.dir_y;
        l.direction[2] = from.dir_z;
        l.color[0] = from.red;
        l.color[1] = from.green;
        l.color[2] = from.blue;
    }
    // Keeps the current light inside the new count: with light 4 current and a line of 2 lights,
    // it becomes 1. The count is at least 1, so the index cannot turn negative.
    if (e->curr_illuminant >= e->num_illuminants) e->curr_illuminant = int16_t(e->num_illuminants - 1);
    if (!e->compute_map()) {
        *e = before;
        return false;
    }
    Picture::inval_picture_rect(c, nullptr);
    return true;
}

// Only turning on creates the lighting and depth; turning off never makes them. When the state
// already matches, the call succeeds without a redraw.
bool PlayToggle(int16_t visible) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const bool on = visible != 0;
    if (on) create_impasto(c);
    if (c->impasto_enabled == on) return true;
    c->impasto_enabled = on;
    c->Invalidate();
    Picture::inval_picture_rect(c, nullptr);
    return true;
}

} // namespace

// Sends each real through the text the script line would carry, so the lighting in use equals what
// a replay of that line gives. For example, 0.12345 prints as " 0.123" and comes back as 0.123.
// The whole numbers need no such step, since "%d" loses nothing.
void hold_to_lighting_line(emap_impasto& e) {
    const auto printed = [](float& v) {
        // Room for any finite float: the largest has 39 digits before the point, and the sign,
        // point and three decimals bring it to 44 characters.
        char text[64];
        std::snprintf(text, sizeof text, kLightingRealFormat, double(v));
        v = float(std::strtod(text, nullptr));
    };
    printed(e.exposure);
    // The count is limited before it is used as an array bound, because this function can be
    // handed lighting that did not come from a checked line.
    const int count = std::clamp<int>(e.num_illuminants, 0, Picture::kEmapSlots);
    for (int i = 0; i < count; ++i) {
        Picture::illuminant& light = e.illuminants[i];
        printed(light.brightness);
        for (float& d : light.direction) printed(d);
        for (float& c : light.color) printed(c);
    }
}

// Existing depth is kept as it is. The answer comes from the handle and not from the call that
// makes the database; no picture counts as success, as there is nothing to make.
bool create_impasto_db(Picture::picture* p) {
    if (p == nullptr) return true;
    if (!p->depth_db.valid())
        (void)Picture::picture_database::new_database(p->depth_db, p, p->width, p->height, kImpastoFlat, RIP::tile_data_int32, true,
                                             0.0, 65535.0);
    return p->depth_db.valid();
}

// Null for no canvas, for a canvas without lighting, and for lighting of another type than
// emap_impasto, so callers need only one test.
emap_impasto* impasto_lighting_of(Picture::canvas* c) { return c ? dynamic_cast<emap_impasto*>(c->impasto) : nullptr; }

// Lighting already there is returned untouched, whatever its type. New lighting belongs to the
// canvas from the moment it is stored, and stays attached even if its map cannot be computed.
Picture::CEmap* assure_impasto_lighting(Picture::canvas* c) {
    if (c == nullptr) return nullptr;
    if (c->impasto == nullptr) {
        auto* e = new emap_impasto();
        c->impasto = e;
        e->init_lightvec();
        (void)e->compute_map();
    }
    return c->impasto;
}

// The result tells only whether the canvas has depth; a caller that needs the lighting must look
// at c->impasto.
bool create_impasto(Picture::canvas* c) {
    if (c == nullptr) return true;
    (void)assure_impasto_lighting(c);
    return create_impasto_db(c);
}

void prepare_depth_stroke(Picture::canvas* c, Picture::picture* target) {
    if (c == nullptr) return;
    (void)create_impasto(c);
    // A layer keeps its depth in its own database, in addition to the canvas's made above.
    if (target != nullptr && target != c) (void)create_impasto_db(target);
    // Depth a brush lays is shown: the raised paint is what the brush is
    // for, whoever made the lighting first (a liquid-ink layer, the Surface
    // Lighting dialog). A replay of the stroke turns it on the same way.
    if (c->impasto != nullptr && !c->impasto_enabled) {
        c->impasto_enabled = true;
        c->Invalidate();
        Picture::inval_picture_rect(c, nullptr);
    }
}

bool clear_impasto(Picture::canvas* c, bool with_undo) {
    if (c == nullptr) return false;
    // A selected item that is not a picture gives null and ends the call below; the clear does not
    // fall back to the canvas.
    Picture::picture* target = c->selected_cruiser ? dynamic_cast<Picture::picture*>(c->selected_cruiser) : c;
    if (target == nullptr || target->kind != Picture::kCruiserImage || !target->depth_db.valid()) return false;
    const bool isLayer = target != c;
    if (with_undo) {
        // Taking off v and h turns the layer's bounds into its own coordinates: a top of 120 with
        // v at 100 becomes 20. The canvas's rectangle simply starts at 0, 0.
        Rect r = isLayer ? Rect{int16_t(target->bounds.top - target->v), int16_t(target->bounds.left - target->h),
                                int16_t(target->bounds.bottom - target->v), int16_t(target->bounds.right - target->h)}
                         : Rect{0, 0, c->height, c->width};
        const bool saved = isLayer ? save_floating_for_undo(c, &r, kClearImpastoToken)
                                   : save_for_undo(c, &r, kClearImpastoToken);
        if (!saved) return false; // the undo could not be saved: nothing changes
        // The tiles are emptied only after the undo step holds them, and the step is closed only
        // after the change. The database itself stays attached to the picture.
        target->depth_db->ClearTiles();
        Picture::done_with_undo();
    } else {
        target->depth_db->ClearTiles();
    }
    if (isLayer)
        Registered<Picture::ISelections>::get().inval_floating_selection(c, target, nullptr);
    else
        Picture::inval_picture_rect(c, nullptr);
    c->changes = true;
    Registered<Picture::IUndoServices>::get().menu_update();
    // Reached only when the depth was cleared, so a refused clear records no line.
    rec_token(kClearImpastoToken);
    return true;
}

// Redraws only while impasto is shown with a reflection above 0; otherwise the call does nothing.
void impasto_new_clone() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c != nullptr && c->impasto != nullptr && c->impasto->reflection > 0 && c->impasto_enabled)
        Picture::inval_picture_rect(c, nullptr);
}

void rec_impasto_toggle(bool visible) {
    Zantiq::Orvella::Script::PutToken(kImpastoToggleLine, nullptr, ImpastoToggle{int16_t(visible ? 1 : 0)});
}

bool proc_impasto_clear(short what, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(
        Zantiq::Orvella::Script::BareLine(kClearImpastoToken, "clear_impasto"),
        [] {
            (void)clear_impasto(Picture::canvas::GetCanvasMainBuffer(), true);
            // The line counts as played even when there was no depth to clear, unlike the lighting
            // line, which reports its failures.
            return true;
        },
        what, channel, header, text);
}

bool proc_impasto_toggle(short what, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kImpastoToggleLine, [](const ImpastoToggle& t) { return PlayToggle(t.visible); }, what,
                                                channel, header, text);
}

bool proc_impasto_lighting(short what, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kLightingLine, PlayLighting, what, channel, header, text);
}

// Handlers are attached under their names as text, so renaming a function does not change the name
// it is attached under.
void impasto_init() {
    attach_script_handler("proc_impasto_clear", proc_impasto_clear);
    attach_script_handler("proc_impasto_toggle", proc_impasto_toggle);
    attach_script_handler("proc_impasto_lighting", proc_impasto_lighting);
    register_impasto_records();
}

} // namespace Zantiq::Orvella::Wet
