// Handlers of the recorder's own tokens.
#include "script/meta_tokens.h"
#include "script/pascal_text.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/active_brush.h"
#include "content/types/script_item.h"
#include "platform/classic/fix_math.h"
#include "resources/alerts.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/text_args.h"
#include "script/token_descriptor.h"
#include "script/vocabulary_rows.h"
#include "utility/random.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

using Zantiq::Orvella::Script::BrushSeed;
using Zantiq::Orvella::Script::PlaybackHost;

namespace {

// On replay requests the handlers receive their playback state through the same argument that is
// the line cursor when a line is parsed. Call this for replay only. A null argument or a null slot
// gives null, so each caller tests the result before using it.
playback_state* stateOf(char** text) { return text ? reinterpret_cast<playback_state*>(*text) : nullptr; }

using Zantiq::Orvella::Script::fromPascal;

// ---- date tokens ----

// "start_time|end_time date D time T": the token keeps the date and time's
// seven values; the line gives them in the date's text form.
Zantiq::Orvella::Script::TokenDescriptor<DateTimeRec> RecorderDateLine(short token, const char* keyword) {
    namespace Script = Zantiq::Orvella::Script;
    // Row i holds the lowest and highest value listed for members[i], so the two arrays must keep
    // the same order. The ranges go into the listing alone: the fields themselves accept any
    // value.
    static const short kRanges[7][2] = {{1904, 2040}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}, {1, 7}};
    SInt16 DateTimeRec::*const members[7] = {&DateTimeRec::year,   &DateTimeRec::month,  &DateTimeRec::day,
                                              &DateTimeRec::hour,   &DateTimeRec::minute, &DateTimeRec::second,
                                              &DateTimeRec::dayOfWeek};
    std::vector<Script::TokenField<DateTimeRec>> fields;
    for (int i = 0; i < 7; ++i) {
        // The labels run on from 237 in member order: year is 237, month 238, and so on to
        // dayOfWeek at 243. Inserting or reordering a member would shift the labels of those after
        // it.
        Script::TokenField<DateTimeRec> f{"", members[i], Script::kAnyValue, Script::kAnyValue, "%d",
                                          Script::ShortValue(short(237 + i), kRanges[i][0], kRanges[i][1])};
        // The field has no keyword and stays out of the written line, because parse_text and
        // text_form below handle the whole date as one piece of text. The fields still describe
        // the seven values in the token.
        f.unwritten = true;
        fields.push_back(f);
    }
    Script::TokenDescriptor<DateTimeRec> d{token, keyword, fields};
    d.parse_text = [](char** text, DateTimeRec& r) { return string2DTR(text, &r); };
    // DTR2string fills a length-prefixed string, so 256 bytes hold the length byte and the 255
    // characters it can count. The leading space parts the date from the keyword.
    d.text_form = [](const DateTimeRec& r) {
        unsigned char s[256];
        DTR2string(&r, s);
        return " " + fromPascal(s);
    };
    return d;
}

const Zantiq::Orvella::Script::TokenDescriptor<DateTimeRec>
    kStartTimeLine = RecorderDateLine(vocabulary_token("proc_start_time"), "start_time"),
    kEndTimeLine = RecorderDateLine(vocabulary_token("proc_end_time"), "end_time");

// Serves both date tokens: 11 is the start time and anything else is taken as the end time.
// Registration uses the number passed in while the descriptors take theirs from the vocabulary
// rows, so the two must agree. Playing a date changes nothing, and the callback merely accepts it.
bool dateToken(short request, session_channel* c, token_header* h, char** text, short token) {
    if (request == kRequestRegister) {
        register_keyword(token == 11 ? "start_time" : "end_time", token == 11 ? proc_start_time : proc_end_time);
        register_token(token, token == 11 ? proc_start_time : proc_end_time, 0x0101);
        return true;
    }
    return Zantiq::Orvella::Script::HandleToken(token == 11 ? kStartTimeLine : kEndTimeLine,
                                                [](const DateTimeRec&) { return true; }, request, c, h, text);
}

// ---- length-prefixed string tokens ----

// A line of one quoted text, which the token's whole body holds (a
// length-prefixed string, a body over 512 bytes damaged).
struct LineText {
    std::string text;
};

// A line may give up to 255 characters, the most that one length byte can count, while the token's
// body is allowed up to 512 bytes. The descriptors below differ only in token, keyword and list
// label.
Zantiq::Orvella::Script::TokenDescriptor<LineText> QuotedTextLine(short token, const char* keyword, short label) {
    namespace Script = Zantiq::Orvella::Script;
    Script::TokenField<LineText> text{"", &LineText::text, {0, 255}, {0, 512}, "%d", Script::PascalString(label)};
    text.fills_token = true;
    Script::TokenDescriptor<LineText> d{token, keyword, {text}};
    d.lists_read = true;
    return d;
}

const Zantiq::Orvella::Script::TokenDescriptor<LineText>
    kArtistNameLine = QuotedTextLine(vocabulary_token("proc_artist_name"), "artist_name", 244),
    kInstructionStringLine =
        QuotedTextLine(vocabulary_token("proc_instruction_string"), "instruction_string", 247),
    kPlaybackSessionLine =
        QuotedTextLine(vocabulary_token("proc_playback"), "playback_session", 245);

// The caller passes its own handler as self, because registration has to store the function that
// later requests will reach. A replay that comes through here accepts the text and does nothing
// with it; proc_playback therefore takes its replay out beforehand.
bool stringToken(short request, session_channel* c, token_header* h, char** text,
                 const Zantiq::Orvella::Script::TokenDescriptor<LineText>& line, script_handler self) {
    if (request == kRequestRegister) {
        register_keyword(line.keyword, self);
        // The registration flags are chosen by token number, whereas the numbers come from the
        // vocabulary rows. If a row were renumbered, its token would drop to 0x0001 without any
        // error.
        register_token(line.token, self, line.token == 47 ? 0x0201 : line.token == 13 ? 0x0101 : 0x0001);
        return true;
    }
    return Zantiq::Orvella::Script::HandleToken(line, [](const LineText&) { return true; }, request, c, h, text);
}

} // namespace

bool proc_start_time(short r, session_channel* c, token_header* h, char** t, bool) {
    return dateToken(r, c, h, t, 11);
}
bool proc_end_time(short r, session_channel* c, token_header* h, char** t, bool) {
    return dateToken(r, c, h, t, 12);
}
bool proc_artist_name(short r, session_channel* c, token_header* h, char** t, bool) {
    return stringToken(r, c, h, t, kArtistNameLine, proc_artist_name);
}
bool proc_instruction_string(short r, session_channel* c, token_header* h, char** t, bool) {
    return stringToken(r, c, h, t, kInstructionStringLine, proc_instruction_string);
}

// Starts another script by name from within a script. Only replay is special; the other requests
// are those of a plain quoted text. An unreadable token or too deep a nesting fails the replay,
// but a name that is not found does not.
bool proc_playback(short r, session_channel* c, token_header* h, char** t, bool) {
    if (r != kRequestReplay) return stringToken(r, c, h, t, kPlaybackSessionLine, proc_playback);
    LineText name;
    if (!Zantiq::Orvella::Script::ReadToken(kPlaybackSessionLine, c, h, name)) return false;
    int depth = 0;
    // Counts the playbacks linked from the head of the list before starting one more. With a limit
    // of 12, eleven in the list let a twelfth start, and twelve raise the alert and fail. This
    // stops scripts that play each other in a circle.
    for (playback_state* s = script_playback().global_pbs; s; s = s->next) ++depth;
    if (depth >= kMaxNestedPlaybacks) {
        stop_alert(557);
        return false;
    }
    // Names are looked up in the library the running session came from. A session of another kind,
    // or one without a library, skips the nested playback and still succeeds.
    if (c->kind == kSessionLibrary && c->library) {
        // Script names are at most 31 bytes.
        const short number = Zantiq::Orvella::Content::ScriptStore::LookupNamedScript(
            *c->library, name.text.substr(0, 31));
        playback_state* st = stateOf(t);
        // A negative number means no script has that name, and the token is passed over. The
        // nested playback takes over the mode of the one that started it, or mode 1 when there is
        // no state to ask.
        if (number >= 0) playback_init(number, st ? st->mode : 1);
    }
    return true;
}

namespace {

// "playback_reference_rectangle top T left L bottom B right R": the
// rectangle the script was recorded in, which a playback into a selection
// maps onto it.
struct ReferenceRectangle {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};
// The labels follow the order of the sides: top 82, left 83, bottom 84, right 85. The token number
// 54 is written out here, while registration takes it from the vocabulary row, so both must stay
// the same.
const Zantiq::Orvella::Script::TokenDescriptor<ReferenceRectangle> kReferenceLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    const Script::FieldRange side{-32767, 32767};
    std::vector<Script::TokenField<ReferenceRectangle>> fields;
    short label = 82;
    for (const auto& [name, member] :
         {std::pair{"top", &ReferenceRectangle::top}, std::pair{"left", &ReferenceRectangle::left},
          std::pair{"bottom", &ReferenceRectangle::bottom}, std::pair{"right", &ReferenceRectangle::right}})
        fields.push_back({name, member, side, Script::kAnyValue, "%d", Script::ShortValue(label++, 1, 0)});
    return Script::TokenDescriptor<ReferenceRectangle>{54, "playback_reference_rectangle", fields};
}();

// Sets up the mapping from the recorded rectangle to the current selection, in 16.16. With a
// reference from left 10 to right 210 and a selection from 50 to 150, ref_origin_h is 10 << 16,
// dest_origin_h is 50 << 16, and scale_h is 100/200, or 0x8000.
bool replayReference(const ReferenceRectangle& v, char** t) {
    playback_state* st = stateOf(t);
    auto& host = PlaybackHost();
    if (st) {
        if (host.HasMarqueeSelection()) {
            const Rect sel = host.SelectionRect();
            st->mapped = true;
            // The shift is done on an unsigned value because shifting a negative signed one left
            // is undefined before C++20. A left side of -1 becomes 0xFFFF0000, which is -1.0 in
            // 16.16.
            st->ref_origin_h = int32_t(uint32_t(int32_t(v.left)) << 16);
            st->ref_origin_v = int32_t(uint32_t(int32_t(v.top)) << 16);
            st->scale_h = FixRatio(int16_t(sel.right - sel.left), int16_t(v.right - v.left));
            st->scale_v = FixRatio(int16_t(sel.bottom - sel.top), int16_t(v.bottom - v.top));
            st->dest_origin_h = int32_t(uint32_t(int32_t(sel.left)) << 16);
            st->dest_origin_v = int32_t(uint32_t(int32_t(sel.top)) << 16);
        } else {
            // Without a selection the playback runs at its recorded place. Clearing the flag also
            // ends a mapping that an earlier rectangle in the same playback may have set.
            st->mapped = false;
        }
    }
    // Passes on the rectangle as it was read, not the selection it was mapped to, and does so even
    // when there is no playback state.
    Zantiq::Orvella::Script::PutToken(kReferenceLine, nullptr, v);
    return true;
}

} // namespace

bool proc_playback_reference(short r, session_channel* c, token_header* h, char** t, bool) {
    if (r == kRequestRegister) {
        register_keyword("playback_reference_rectangle", proc_playback_reference);
        register_token(vocabulary_token("proc_playback_reference"), proc_playback_reference,
                       0x0102);
        return true;
    }
    // Replay is kept apart because the callback HandleToken takes receives only the values, while
    // replayReference also needs the text argument to reach the playback state. The null callback
    // is therefore not reached by a replay.
    if (r != kRequestReplay) return Zantiq::Orvella::Script::HandleToken(kReferenceLine, nullptr, r, c, h, t);
    ReferenceRectangle v;
    return Zantiq::Orvella::Script::ReadToken(kReferenceLine, c, h, v) && replayReference(v, t);
}


namespace {

// "view_rot_angle A": the view's rotation in radians (16.16), which a line
// may give as a quoted real; playback only reads it.
struct ViewRotation {
    int32_t angle = 0;
};
const Zantiq::Orvella::Script::TokenDescriptor<ViewRotation> kViewRotationLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    // The slider figure 411776 is about 6.2832 in 16.16, one full turn in radians. It belongs to
    // the listing and does not limit the angle that a line or token may hold.
    Script::TokenField<ViewRotation> angle{"", &ViewRotation::angle, Script::kAnyValue, Script::kAnyValue, "%f",
                                           Script::SliderFixed(248, 0, 411776, 1143, 5)};
    angle.fixed_point = true;
    // Read whole: the angle is not held to a range.
    angle.refuses_outside = true;
    angle.quotes_allowed = true;
    return Script::TokenDescriptor<ViewRotation>{80, "view_rot_angle", {angle}};
}();

} // namespace

bool proc_view_rot_angle(short r, session_channel* c, token_header* h, char** t, bool alternate) {
    if (r == kRequestRegister) {
        register_keyword("view_rot_angle", proc_view_rot_angle);
        register_token(vocabulary_token("proc_view_rot_angle"), proc_view_rot_angle, 0x0002);
        return true;
    }
    return Zantiq::Orvella::Script::HandleToken(kViewRotationLine, [](const ViewRotation&) { return true; }, r, c, h,
                                                t, alternate);
}

namespace {

// "start_random SEED [BRUSH]": the random streams' seed and the brush's. The
// token keeps the brush seed of the moment (the line's own when it gives
// one); an older token, or one of any other length, holds the seed alone.
struct RandomSeedLine {
    int32_t seed = 0, brush = 0;
    // Set only while a line is parsed. It tells a brush seed given by the line from the zero that
    // brush starts with, since zero is itself a possible seed.
    bool brushGiven = false;
    // 0 means the token holds both seeds. Any other value marks a token with the stream seed
    // alone, whose brush member must not be used.
    uint8_t form = 0;
};

// The brush seed: a second number, when the line goes on after the first.
bool ParseBrushSeed(char** t, RandomSeedLine& l) {
    // A carriage return or the closing zero right after the first number is a complete line. It
    // succeeds with brushGiven left false, and StartRandom then keeps the brush engine's present
    // seed.
    if (**t == '\r' || **t == 0) return true;
    err_abort = false;
    err_code = 0;
    // One result serves as both flag and answer: "start_random 5 7" sets brush to 7 and succeeds,
    // while text after the first number that is no number refuses the line. The error state is
    // cleared first so that nothing left from before counts against this number.
    l.brushGiven = kw_long(t, nullptr, &l.brush, 1, 0);
    return l.brushGiven;
}

// A token without a brush seed is written with the stream seed alone, so that the line does not
// claim a brush seed of 0. With both, seeds 5 and 7 end the line in " 7".
std::string BrushSeedText(const RandomSeedLine& l) { return l.form == 0 ? " " + std::to_string(l.brush) : ""; }

// A read line starts the streams at once, and its token keeps the brush seed
// that then holds.
void StartRandom(RandomSeedLine& l) {
    Utility::seed = l.seed;
    Utility::random_going = true;
    // The line's brush seed must be set before the engine is asked for its seed. In this order the
    // token gets the line's own number when there is one, and otherwise the number the engine
    // already had.
    if (l.brushGiven) BrushSeed().set_new_brush_seed(l.brush);
    l.brush = BrushSeed().get_new_brush_seed();
}

const Zantiq::Orvella::Script::TokenDescriptor<RandomSeedLine> kRandomSeedLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    const Script::FieldListing listed = Script::LongValue(246, 1, 0);
    Script::TokenField<RandomSeedLine> brush{"", &RandomSeedLine::brush, Script::kAnyValue, Script::kAnyValue, "%d",
                                             listed};
    brush.unwritten = true; // read and written by the line's own text
    Script::TokenDescriptor<RandomSeedLine> d{
        105, "start_random",
        {{"", &RandomSeedLine::seed, Script::kAnyValue, Script::kAnyValue, "%d", listed}, brush}};
    d.parse_text = ParseBrushSeed;
    d.text_form = BrushSeedText;
    d.recorded = StartRandom;
    // A token of length 12 carries only field 0, the stream seed. The form found while reading is
    // stored in the member named on the next line, which PlayRandomSeed and BrushSeedText consult.
    d.older_forms = {{12, {0}}};
    d.form = &RandomSeedLine::form;
    d.whole_form_exact = true;
    return d;
}();

bool PlayRandomSeed(const RandomSeedLine& l) {
    Utility::seed = l.seed;
    Utility::random_going = true;
    Zantiq::Orvella::Script::ScriptRandomSources::get().restart(l.seed);
    // A played token arrives with no stroke: the chosen brush's engine is reseeded.
    Brush::ChosenBrush::get().restart_random_streams();
    // Only a token with both seeds may change the brush engine's seed. For the older form the
    // engine keeps its own, instead of being set to the unused 0.
    if (l.form == 0) BrushSeed().set_new_brush_seed(l.brush);
    // An older token is recorded again in the full form: the copy's form becomes 0 and its brush
    // seed is the one now in force. The copy is needed because the played line is const.
    if (!script_sessions().broadcasting_suspended) {
        RandomSeedLine recorded = l;
        recorded.form = 0;
        recorded.brush = BrushSeed().get_new_brush_seed();
        Zantiq::Orvella::Script::PutToken(kRandomSeedLine, nullptr, recorded);
    }
    return true;
}

} // namespace

bool proc_start_rnd(short r, session_channel* c, token_header* h, char** t, bool alternate) {
    if (r == kRequestRegister) {
        register_keyword("start_random", proc_start_rnd);
        register_token(vocabulary_token("proc_start_rnd"), proc_start_rnd, 0x0101);
        return true;
    }
    return Zantiq::Orvella::Script::HandleToken(kRandomSeedLine, PlayRandomSeed, r, c, h, t, alternate);
}

namespace {

// "is_orvella_3": the script was recorded by this program's generation; the
// line ends at its keyword.
const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kVersionedLine =
    [] {
        auto d = Zantiq::Orvella::Script::BareLine(vocabulary_token("proc_is_orvella_3"),
                                                   "is_orvella_3");
        d.rest_unread = true;
        return d;
    }();

} // namespace

bool proc_is_orvella_3(short r, session_channel* c, token_header* h, char** t, bool) {
    if (r == kRequestRegister) {
        register_keyword("is_orvella_3", proc_is_orvella_3);
        register_token(vocabulary_token("proc_is_orvella_3"), proc_is_orvella_3, 0x0101);
        return true;
    }
    if (r != kRequestReplay) return Zantiq::Orvella::Script::HandleBareToken(kVersionedLine, nullptr, r, c, h, t);
    // Only marks the playback as versioned. The number itself comes with script_version_number,
    // which sets this mark too.
    if (playback_state* st = stateOf(t)) st->versioned = true;
    Zantiq::Orvella::Script::PutToken(kVersionedLine, nullptr, Zantiq::Orvella::Script::NoValues{});
    return true;
}

bool proc_script_version_number(short r, session_channel* c, token_header* h, char** t, bool) {
    namespace Script = Zantiq::Orvella::Script;
    if (r == kRequestRegister) {
        register_keyword("script_version_number", proc_script_version_number);
        register_token(vocabulary_token("proc_script_version_number"), proc_script_version_number,
                       0x0101);
        return true;
    }
    // "script_version_number version N": a line may name no version past
    // this program's.
    struct Version {
        int16_t version = 0;
    };
    // The line's range runs from 1 to this number, so the floor of 1 keeps the range from turning
    // empty. The descriptor below is built on each call because its upper bound is known only at
    // run time.
    const short current = short(GetScriptVersionNumber() < 1 ? 1 : GetScriptVersionNumber());
    const Script::TokenDescriptor<Version> line{
        263,
        "script_version_number",
        {{"version", &Version::version, {1, double(current)}, Script::kAnyValue, "%d",
          Script::ShortValue(446, 1, current)}}};
    if (r == kRequestParse && t != nullptr) {
        // The lines after it that number their values by the version read
        // them by this one.
        char* cursor = *t;
        // HandleToken may move the text position past the value, so the copy taken above keeps the
        // start and the version is read from it a second time. If that second reading fails, the
        // reader's version stays as it was and the line still counts as handled.
        if (!Script::HandleToken(line, nullptr, r, c, h, t)) return false;
        short version = 0;
        if (kw_short(&cursor, "version", &version, 1, current)) script_reader().script_version = version;
        return true;
    }
    if (r != kRequestReplay) return Script::HandleToken(line, nullptr, r, c, h, t);
    Version v;
    // The upper bound applies to lines only; a token's version is taken as it stands, put into the
    // playback state and recorded again unchanged.
    if (!Script::ReadToken(line, c, h, v)) return false;
    if (playback_state* st = stateOf(t)) {
        st->versioned = true;
        st->script_version = v.version;
    }
    Script::PutToken(line, nullptr, v);
    return true;
}
