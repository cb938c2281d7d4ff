// Apply Surface Texture's script lines: token 156 with its head line, a line
// per light and its closing line, in a long form and an older short one
// without reflection, softness and inversion; and token 16, the older line
// of one light, which plays through the same effect.
#include "effects/surface/surface_texture_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/dialog_memory.h"
#include "effects/effects.h"
#include "effects/line_fields.h"
#include "effects/surface/surface_texture_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::FieldRange;
using Script::TokenDescriptor;
using Script::TokenField;

// The head of token 156; refl, soften and inv are the long form's.
struct SurfaceHead {
    // These defaults are also what a short token keeps for refl, soften and inv, because
    // ReadSurface never reads those three for it. They must stay neutral (0) or older sessions
    // would play differently. SurfaceTokenOf fills the struct by position, so the order of the
    // members matters.
    int16_t usingCode = kReliefFromPaper, amount = 100, picture = 4096, shine = 1434;
    float zscale = 0, exposure = 1;
    int16_t lights = 1, refl = 0;
    // Softness in 16.16 fixed point: 65536 is 1.0 on the line.
    int32_t soften = 0;
    int16_t inv = 0;
};

// One light, in the order its line and its stored fields take: brightness comes before conc here.
// Picture::illuminant is filled in another order, so the two positional lists in SurfaceTokenOf
// and PlaySurface can't be swapped for each other.
struct SurfaceLight {
    float brightness = 0;
    int16_t conc = 0;
    float dirX = 0, dirY = 0, dirZ = 0, red = 0, green = 0, blue = 0;
};

// The number of head fields both forms share, from "using" to "nlights" (indexes 0 to 6). The
// light count is the last of them, so it can be read before the form is known.
constexpr size_t kSurfaceShortFields = 7;

// A line's value is held to its range, a stored one outside it refuses the
// token. The source may name any channel a record can hold; the lights are
// at most the environment's twenty.
std::vector<TokenField<SurfaceHead>> SurfaceHeadFields() {
    using H = SurfaceHead;
    using F = LineField<H>;
    // A source of at most 127 also fits the int8_t that PlaySurface narrows it to.
    const FieldRange share{0, 4096}, source{1, 127};
    std::vector<TokenField<H>> f = {
        {"using", &H::usingCode, source, source, "%d", Script::ShortValue(560, 1, 4)},
        // The amount's slider lists fewer than the line takes (to 100).
        F("amount", &H::amount, {0, kMostReliefAmount}, "%d")
            .listedAs(Script::SliderShort(303, 0, 100, 1)),
        F("picture", &H::picture, share, "%d").listedAs(Script::SliderShort, 304, 1),
        F("shine", &H::shine, share, "%d").listedAs(Script::SliderShort, 305, 1),
        F("zscale", &H::zscale, {0, kMostSlopeNormalizer}, "%8.5f"),
        F("exposure", &H::exposure, {0, 2}, "%6.3f").listedAs(Script::SliderFloat, 306, 0.01, 2),
        F("nlights", &H::lights, {1, Picture::kEmapSlots}, "%d"),
        F("refl", &H::refl, share, "%d").listedAs(Script::SliderShort, 317, 1),
        F("soften", &H::soften, {0, 50}, "%4.1f").stored({0, kMostReliefSoftness})
            .listedAs(Script::FixedValue, 318),
        F("inv", &H::inv, {0, 1}, "%d").listedAs(Script::ShortValue, 319)};
    // An older line ends after its light count.
    for (size_t i = kSurfaceShortFields; i < f.size(); ++i) f[i].optional = true;
    // Index 8 is soften: the line shows a real number while the record holds fixed point. A field
    // put in before it shifts this index, the short form's split and the indexes
    // hold_to_surface_texture_line uses.
    f[8].fixed_point = true;
    f[8].real_held = true;
    return f;
}

// Builds a descriptor from the head fields from `from` up to but not including `to`, so that the
// whole head, the short head and the tail come from one list and can't drift apart.
TokenDescriptor<SurfaceHead> SurfaceHeadPart(size_t from, size_t to, short token) {
    const std::vector<TokenField<SurfaceHead>> all = SurfaceHeadFields();
    return {token, "new_apply_surface_texture", {all.begin() + long(from), all.begin() + long(to)}};
}

// The token number is 0 because a light is never a token by itself: its fields follow the head
// inside token 156. The order of the fields is the stored order, and brightness has to stay first,
// since hold_to_surface_texture_line takes the format of all the light's real numbers from the
// front field.
TokenDescriptor<SurfaceLight> SurfaceLightLine() {
    using L = SurfaceLight;
    const FieldRange direction{-1, 1}, colour{0, 1};
    const auto dir = [&](const char* name, float L::*m, short label) {
        return TokenField<L>(LineField<L>(name, m, direction, "%6.3f")
                   .listedAs(Script::SliderFloat, label, 0.001, 3));
    };
    const auto col = [&](const char* name, float L::*m, short label) {
        return TokenField<L>(LineField<L>(name, m, colour, "%6.3f")
                   .listedAs(Script::SliderFloat, label, 0.001, 3));
    };
    return {0,
            "light",
            // The brightness's and the concentration's sliders list other
            // ends than the line takes.
            {LineField<L>("brightness", &L::brightness, {-1, 2}, "%6.3f")
                 .listedAs(Script::SliderFloat(308, 0, 2, 0.01, 2)),
             LineField<L>("conc", &L::conc, {0, 255}, "%d")
                 .listedAs(Script::SliderShort(309, 1, 100, 1)),
             dir("dir_x", &L::dirX, 310), dir("dir_y", &L::dirY, 311), dir("dir_z", &L::dirZ, 312),
             col("red", &L::red, 313), col("green", &L::green, 314), col("blue", &L::blue, 315)}};
}

// The 10 here and in kSurfaceHeadTail is the number of fields SurfaceHeadFields lists; a further
// field needs both raised, or it is neither read nor written.
const TokenDescriptor<SurfaceHead> kSurfaceHeadLine = SurfaceHeadPart(0, 10, kSurfaceTextureToken);
const TokenDescriptor<SurfaceHead> kSurfaceHeadShort = SurfaceHeadPart(0, kSurfaceShortFields, kSurfaceTextureToken);
// The three fields only the long form has (7 to 9), read straight after the short head from the
// same channel; token 0, as it continues a token already begun.
const TokenDescriptor<SurfaceHead> kSurfaceHeadTail = SurfaceHeadPart(kSurfaceShortFields, 10, 0);
const TokenDescriptor<SurfaceLight> kSurfaceLight = SurfaceLightLine();
constexpr const char* kSurfaceEnd = "end_apply_surface_texture";
constexpr short kSurfaceLineRoom = 260;

// The length a token of this many lights must have in its header. Each light adds its TokenLength
// less 8, as PutFields appends it to the head's token and does not start a new one: three lights
// give head + 3 x (light - 8). Writing and reading both use this sum, so a change here makes
// stored tokens unreadable.
uint32_t SurfaceLength(int lights, bool longForm) {
    const uint32_t head = longForm ? Script::TokenLength(kSurfaceHeadLine) : Script::TokenLength(kSurfaceHeadShort);
    return head + uint32_t(lights) * (Script::TokenLength(kSurfaceLight) - 8);
}

// A whole token in memory. head.lights has to equal lights.size(): the stored head carries the
// first, while PutSurfaceToken works out the length and writes the lights from the second.
struct SurfaceToken {
    SurfaceHead head;
    std::vector<SurfaceLight> lights;
};

// Always writes the long form, also for a text that came in the short one. The length is known
// before anything is written, as it goes out with the head.
void PutSurfaceToken(session_channel* channel, const SurfaceToken& t) {
    Script::PutToken(kSurfaceHeadLine, channel, t.head, SurfaceLength(int(t.lights.size()), true));
    for (const auto& l : t.lights) Script::PutFields(kSurfaceLight, channel, l);
}

// The head line, a line per light it counts and the closing line; the
// token is written only once the whole text has read.
bool ParseSurface(session_channel* channel, char** text) {
    SurfaceToken t;
    // A short line passes here too, since the fields after "nlights" are optional.
    if (!Script::ParseLine(kSurfaceHeadLine, text, t.head)) return false;
    char buffer[kSurfaceLineRoom];
    // The head's range keeps the count between 1 and 20, so the loop asks for at least one light
    // line. Too few light lines fail here, as the next line then lacks the "light" keyword; too
    // many fail at the closing line below.
    for (int i = 0; i < t.head.lights; ++i) {
        char* cursor = nullptr;
        SurfaceLight l;
        if (!continuation_line(&cursor, buffer, kSurfaceLight.keyword) || !Script::ParseLine(kSurfaceLight, &cursor, l))
            return false;
        t.lights.push_back(l);
    }
    char* cursor = nullptr;
    if (!continuation_line(&cursor, buffer, kSurfaceEnd) || !assure_eol(&cursor)) return false;
    // Without a channel the text is only checked: the result is still true, but nothing is stored.
    if (channel) PutSurfaceToken(channel, t);
    return true;
}

// Whether a token of `lights` lights has the long form's length; false
// with `known` false when it has neither form's.
bool SurfaceLongForm(const token_header* header, int lights, bool* known) {
    // Both candidate lengths use the same light count, so they differ only by the three tail
    // fields, and the header's length alone tells the forms apart.
    const bool longForm = header->length == SurfaceLength(lights, true);
    *known = longForm || header->length == SurfaceLength(lights, false);
    return longForm;
}

// A stored token read whole: its values in range, at most twenty lights and
// exactly the length of its form.
bool ReadSurface(session_channel* channel, const token_header* header, SurfaceToken& t) {
    // The short head comes first in both forms, so it is read before the form is decided. It
    // supplies the light count without which the expected lengths can't be worked out.
    if (!channel || !header || !Script::ReadToken(kSurfaceHeadShort, channel, header, t.head)) return false;
    bool known = false;
    const bool longForm = SurfaceLongForm(header, t.head.lights, &known);
    // The tail lies between the head and the lights; skipping it for a long token would make the
    // first light start at refl.
    if (!known || (longForm && !Script::ReadToken(kSurfaceHeadTail, channel, header, t.head))) return false;
    // The count has been held to 1 to 20 by the head's range, and the header's length agrees with
    // it, before any room is made.
    t.lights.resize(size_t(t.head.lights));
    for (auto& l : t.lights)
        if (!Script::ReadToken(kSurfaceLight, channel, header, l)) return false;
    return true;
}

// Prints the three parts ParseSurface expects, in its order. A short token is printed with the
// long head line too, its refl, soften and inv as 0, so reading the text back stores a long token.
void WriteSurface(const SurfaceToken& t) {
    script_output(Script::TextLine(kSurfaceHeadLine, t.head).c_str());
    for (const auto& l : t.lights) script_output(Script::TextLine(kSurfaceLight, l).c_str());
    script_output((std::string(kSurfaceEnd) + "\n").c_str());
}

// Walks the token in the same order as ReadSurface, but field by field, since each entry needs its
// own place in the session.
bool ListSurface(session_channel* channel, const token_header* header) {
    if (!channel || !header) return false;
    SurfaceHead head;
    const auto listAll = [&](const auto& descriptor, auto& record) {
        for (const auto& f : descriptor.fields) {
            // The offset has to be taken before ReadField, which moves the channel on past the
            // field.
            Script::descriptor_detail::ListField(f, get_session_offset(channel));
            if (!Script::descriptor_detail::ReadField(f, channel, record, true)) return false;
        }
        return true;
    };
    // The fields are read as well as listed because head.lights decides the form and how many
    // lights follow.
    if (!listAll(kSurfaceHeadShort, head)) return false;
    bool known = false;
    const bool longForm = SurfaceLongForm(header, head.lights, &known);
    if (!known || (longForm && !listAll(kSurfaceHeadTail, head))) return false;
    // One record serves for every light: its values are only needed while their fields are being
    // listed.
    SurfaceLight light;
    for (int i = 0; i < head.lights; ++i)
        if (!listAll(kSurfaceLight, light)) return false;
    return true;
}

// The reverse of PlaySurface: turns the effect's arguments into what the line holds. Numbers are
// copied without rounding; hold_to_surface_texture_line is what brings them to the line's
// precision.
SurfaceToken SurfaceTokenOf(const SurfaceTextureArguments& a) {
    SurfaceToken t;
    const emap_impasto& l = a.lighting;
    const int count = l.num_illuminants;
    t.head = {int16_t(a.usingCode), l.amount, l.picture, l.shine, a.slopeNormalizer, l.exposure, int16_t(count),
              l.reflection, a.softness, int16_t(a.inverted ? 1 : 0)};
    for (int i = 0; i < count; ++i) {
        const Picture::illuminant& s = l.illuminants[i];
        t.lights.push_back({s.brightness, s.concentration, s.direction[0], s.direction[1], s.direction[2], s.color[0],
                            s.color[1], s.color[2]});
    }
    return t;
}

// Rebuilds the effect's arguments from a token and runs the effect on them. It returns true even
// if the effect refuses, and then records nothing.
bool PlaySurface(const SurfaceToken& t) {
    SurfaceTextureArguments args;
    // The source's range ends at 127, so the narrowing keeps the value and its sign.
    args.usingCode = int8_t(t.head.usingCode & 0xFF);
    args.slopeNormalizer = t.head.zscale;
    args.softness = t.head.soften;
    args.inverted = t.head.inv != 0;
    emap_impasto& l = args.lighting;
    l.amount = t.head.amount;
    l.picture = t.head.picture;
    l.shine = t.head.shine;
    l.reflection = t.head.refl;
    l.exposure = t.head.exposure;
    // The count is taken from the head and the slots below from the vector; the two agree for a
    // token from ReadSurface, so each counted slot gets filled.
    l.num_illuminants = t.head.lights;
    for (size_t i = 0; i < t.lights.size(); ++i) {
        const SurfaceLight& s = t.lights[i];
        // The order here is illuminant's: a leading 0, then concentration, brightness, direction
        // and colour.
        l.illuminants[i] = {0, s.conc, s.brightness, {s.dirX, s.dirY, s.dirZ}, {s.red, s.green, s.blue}};
    }
    // The map is rebuilt for this record alone; the canvas's lighting is not
    // touched.
    (void)l.compute_map();
    // Without a document, or with values the effect refuses, nothing changes
    // and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kSurfaceTextureName, &args, kSurfaceTextureUndoCode))
        rec_new_apply_surface_texture(args);
    return true;
}

// The older line: its amount and direction are whole numbers the effect
// checks, its source 1 to 8.
struct OlderSurfaceLine {
    int16_t amount = 100, direction = 0, usingCode = kReliefFromPaper, shiny = 0;
};

TokenDescriptor<OlderSurfaceLine> OlderSurfaceDescriptor() {
    using O = OlderSurfaceLine;
    // The whole int16_t range, so no amount or direction is refused while reading. A direction
    // outside 0 to 7 is dealt with later, in older_surface_texture_arguments.
    const FieldRange whole{-32768, 32767};
    TokenField<O> shiny = LineField<O>("shiny", &O::shiny, {0, 1}, "%d")
                              .listedAs(Script::CheckBox(316));
    shiny.flag_word = true;
    TokenDescriptor<O> d{kOlderSurfaceTextureToken,
                         "apply_surface_texture",
                         {{"amount", &O::amount, whole, whole, "%d", Script::SliderShort(303, 1, 100, 1)},
                          {"light_direction", &O::direction, whole, whole, "%d", Script::RadioButtons(289, 8)},
                          // The list offers the first four sources.
                          LineField<O>("using", &O::usingCode, {1, 8}, "%d")
                              .listedAs(Script::ShortValue(560, 1, 4)),
                          shiny}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

const TokenDescriptor<OlderSurfaceLine> kOlderSurfaceLine = OlderSurfaceDescriptor();

// Plays the older line through the newer effect, but records it as token 16 again and not as 156.
// The program's memory is updated while the arguments are built, so a shiny line changes later
// ones even if the effect refuses this run.
bool PlayOlderSurface(const OlderSurfaceLine& line) {
    SurfaceTextureArguments args;
    older_surface_texture_arguments(line.amount, line.direction, line.usingCode, line.shiny != 0,
                                    DialogMemoryOfProgram().olderSurfaceTexture.get(), args);
    if (EffectsManager::getInstance()->scriptEffect(kSurfaceTextureName, &args, kOlderSurfaceTextureToken))
        Script::PutToken(kOlderSurfaceLine, nullptr, line);
    return true;
}

// A value as the line's format prints it and a line reads it back.
double SurfacePrinted(double v, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return std::strtod(text, nullptr);
}

// Takes the format from the field itself, so a change of the line's decimals changes this rounding
// with it.
float SurfacePrintedFloat(float v, const TokenField<SurfaceHead>& f) { return float(SurfacePrinted(double(v), f.format)); }

} // namespace

void hold_to_surface_texture_line(SurfaceTextureArguments& args) {
    // The indexes used on this list are places in SurfaceHeadFields: 4 is zscale, 5 exposure and 8
    // soften.
    const auto& head = kSurfaceHeadLine.fields;
    // Brightness's format stands for direction and colour as well; this holds only as long as all
    // of them use "%6.3f".
    const char* lightFormat = kSurfaceLight.fields.front().format;
    args.slopeNormalizer = SurfacePrintedFloat(args.slopeNormalizer, head[4]);
    emap_impasto& l = args.lighting;
    l.exposure = SurfacePrintedFloat(l.exposure, head[5]);
    // The fixed point goes to a real number, through one decimal and back: 150000 is 2.2888,
    // prints as 2.3 and returns as 150733. A value outside the range is left as it is, not pulled
    // to an end.
    if (args.softness >= 0 && args.softness <= kMostReliefSoftness)
        args.softness = int32_t(std::lround(SurfacePrinted(double(args.softness) / 65536.0, head[8].format) * 65536.0));
    // Keeps the loop inside the twenty slots whatever the record's count says; the count itself is
    // not changed. Concentration is a whole number and needs no rounding. The map depends on these
    // values, so it is computed again after the loop.
    const int count = std::clamp<int>(l.num_illuminants, 0, Picture::kEmapSlots);
    for (int i = 0; i < count; ++i) {
        Picture::illuminant& light = l.illuminants[i];
        light.brightness = float(SurfacePrinted(double(light.brightness), lightFormat));
        for (float& d : light.direction) d = float(SurfacePrinted(double(d), lightFormat));
        for (float& c : light.color) c = float(SurfacePrinted(double(c), lightFormat));
    }
    (void)l.compute_map();
}

void rec_new_apply_surface_texture(const SurfaceTextureArguments& args) {
    PutSurfaceToken(nullptr, SurfaceTokenOf(args));
}

void older_surface_texture_arguments(int16_t amount, int16_t direction, int16_t usingCode, bool shiny,
                                     OlderSurfaceTextureMemory& memory, SurfaceTextureArguments& args) {
    // Directions 0 to 7 from 90 degrees down by 45; any other from 0.
    const double degrees = direction >= 0 && direction <= 7 ? std::fmod(90.0 - 45.0 * direction + 360.0, 360.0) : 0.0;
    // Direction 0 gives 450, which fmod brings to 90 (up); direction 2 gives 0 (right); direction
    // 3 gives 90 - 135 + 360 = 315 degrees.
    const double angle = degrees * 3.14159265358979323846 / 180.0;
    // Without "shiny" the picture share is 1 and the shine share is what memory holds; with it
    // both are 0. Nothing in this function raises memory.diffuse again, so plain, shiny, plain
    // lines get shine 4096, 0, 0 and picture 1, 0, 1.
    int16_t specular = 1;
    if (shiny) {
        specular = 0;
        memory.diffuse = 0;
    }
    args.usingCode = int8_t(usingCode);
    args.inverted = false;
    args.softness = 0;
    args.slopeNormalizer = 1.0f;
    emap_impasto& l = args.lighting;
    l.num_illuminants = 1;
    // Scaling x and y by 0.7071 beside a z of 0.7071 gives a direction of length 1, raised 45
    // degrees: for direction 3 it is about (0.5, -0.5, 0.7071).
    l.illuminants[0] = {0, 5, 1.15f,
                        {float(std::cos(angle)) * 0.70710671f, float(std::sin(angle)) * 0.70710671f, 0.70710665f},
                        {1.0f, 1.0f, 1.0f}};
    l.exposure = 1.0f;
    l.amount = amount;
    l.picture = specular;
    l.shine = memory.diffuse;
    l.reflection = 0;
    l.init_lightvec();
    (void)l.compute_map();
}

// Answers the script's requests for token 156. Writing and replaying share one full read first, so
// a token that fails its checks prints nothing and plays nothing.
bool proc_new_apply_surface_texture(short request, session_channel* channel, token_header* header, char** text,
                                    bool) {
    if (request == kRequestFields) return Script::DescribeLines(text, kSurfaceHeadLine, kSurfaceLight);
    if (request == kRequestParse) return ParseSurface(channel, text);
    if (request == kRequestList) return ListSurface(channel, header);
    // Any other request is accepted without doing anything; it must not report a failure.
    if (request != kRequestWrite && request != kRequestReplay) return true;
    SurfaceToken t;
    if (!ReadSurface(channel, header, t)) return false;
    if (request == kRequestWrite) {
        WriteSurface(t);
        return true;
    }
    return PlaySurface(t);
}

// This line is a single token without lines that follow, so the general handler does all of it
// from the descriptor, and only the playback is its own.
bool proc_surface_texture(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kOlderSurfaceLine, PlayOlderSurface, request, channel, header, text);
}

// The name has to stay the one kSurfaceTextureScriptLine gives as its handler.
void attach_older_surface_texture_line() { attach_script_handler("proc_surface_texture", proc_surface_texture); }

// Its start-up.
extern const EffectStartUpRow kSurfaceTextureStartUp{
    "surface-texture", {"declared-effects"}, &without_services<&attach_older_surface_texture_line>};

} // namespace Zantiq::Orvella::Effects
