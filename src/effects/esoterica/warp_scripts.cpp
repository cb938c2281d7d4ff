// The lines "apply_marbling" and "marbling", declared with the descriptors; a
// played marbling run goes through the effect and is recorded again.
#include "effects/esoterica/warp_scripts.h"

#include <algorithm>
#include <limits>
#include <string>

#include "effects/effects.h"
#include "effects/esoterica/marbling_effect.h"
#include "effects/line_fields.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::FieldRange;
using Script::TokenDescriptor;
using Script::TokenField;

// ---- apply_marbling ----

// The sampling quality, 1 to 4; a line's value outside them is refused.
template <class Record> TokenField<Record> MarblingQuality() {
    // A template because both the single effect's values and a run's values hold a quality, and
    // the two lines must accept the same range.
    TokenField<Record> f =
        LineField<Record>("quality", &Record::quality, {1, 4}, "%d").listedAs(Script::ShortValue, 213);
    f.refuses_outside = true;
    return f;
}

TokenDescriptor<MarblingValues> MarblingDescriptor() {
    using M = MarblingValues;
    // Built ahead of the descriptor because its radio buttons are assigned after the flag word is
    // made.
    TokenField<M> horizontal = Script::FlagWord("horizontal", &M::horizontal);
    horizontal.list = Script::RadioButtons(kWarpButtonsLabel, 2);
    TokenDescriptor<M> d{kMarblingToken,
                         "apply_marbling",
                         {WarpFixedField("spacing", &M::spacing, 0.001, 1.0,
                                         Script::SliderFixed(kWarpFirstSliderLabel, kWarpOne16 / 256, kWarpOne16, 0, 0)),
                          WarpFixedField("offset", &M::offset, 0.0, 1.0,
                                         Script::SliderFixed(kWarpSecondSliderLabel, 0, kWarpOne16, 0, 0)),
                          horizontal,
                          WarpFixedField("pull", &M::pull, -10.0, 10.0, Script::SliderFixed(209, 0, 10 * kWarpOne16, 0, 0)),
                          WarpFixedField("waviness", &M::waviness, 0.0, 10.0,
                                         Script::SliderFixed(210, 0, 10 * kWarpOne16, 0, 0)),
                          WarpFixedField("wavelength", &M::wavelength, 0.0, 1.0,
                                         Script::SliderFixed(211, 0, kWarpOne16, 0, 0)),
                          WarpFixedField("phase", &M::phase, 0.0, 1.0, Script::SliderFixed(212, 0, kWarpOne16, 0, 0)),
                          MarblingQuality<M>()}};
    // The direction's word ends the line.
    d.text_order = {0, 1, 3, 4, 5, 6, 7, 2};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

// Built on first use and kept for the rest of the program, so parsing, writing and playing share
// one declaration and do not depend on the order in which files are initialised.
const TokenDescriptor<MarblingValues>& MarblingDeclared() {
    static const TokenDescriptor<MarblingValues> d = MarblingDescriptor();
    return d;
}

// The declared fields read in text order; the direction is "horizontal" or,
// without it, the word "vertical", which must stand there.
bool ParseMarbling(char** text, MarblingValues& v) {
    const auto& d = MarblingDeclared();
    if (!text) return false;
    for (size_t i = 0; i < d.fields.size(); ++i)
        if (!Script::descriptor_detail::ParseField(Script::TextField(d, i), text, v)) return false;
    // This can be decided only after the loop, because the direction is last in the text order. A
    // zero flag means "horizontal" was not found, so a line with neither word fails.
    if (v.horizontal == 0 && !kw_next(text, "vertical")) return false;
    return assure_eol(text);
}

bool PlayMarbling(const MarblingValues& v) {
    const MarblingRun run = MarblingScript::get().play(v);
    // A run refused for its target lets the script go on.
    if (run == MarblingRun::applied || run == MarblingRun::refused) return true;
    // What remains is a run that is unavailable: the user is told by the line's keyword, and the
    // script stops through both the aborted flag and the false result.
    tell_command_unavailable(MarblingDeclared().keyword);
    aborted = true;
    return false;
}

// ---- marbling ----

TokenDescriptor<MarblingRunValues> MarblingRunDescriptor() {
    using R = MarblingRunValues;
    using S = MarblingStepValues;
    // Each value is kept exactly: nine digits give a float back as it was.
    // A run's passes, each a line after its own.
    constexpr FieldRange steps{1, kMostMarblingRunSteps};
    // The lower end is the negated maximum because min() for a float is the smallest positive
    // normal value, not the most negative one. A phase may be any finite number.
    constexpr Script::FieldRange kFinite{-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    // One range serves as both limits of the field and as the limits of its list entry. With
    // "%.9g" the float nearest 0.1 is written as 0.100000001, which reads back to the same float.
    const auto real = [](const char* name, float S::*member, Script::FieldRange range, short label) {
        return TokenField<S>{name, member, range, range, "%.9g",
                             Script::FloatValue(label, float(range.least), float(range.most))};
    };
    TokenDescriptor<S> step{0,
                            "marbling_step",
                            {LineField<S>("horizontal", &S::horizontal, {0, 1}, "%d")
                                 .listedAs(Script::RadioButtons(kWarpButtonsLabel, 2)),
                             real("spacing", &S::spacing, {0, 1}, kWarpFirstSliderLabel),
                             real("offset", &S::offset, {0, 1}, kWarpSecondSliderLabel),
                             real("pull", &S::pull, {-10, 10}, 209), real("waviness", &S::waviness, {0, 10}, 210),
                             real("wavelength", &S::wavelength, {0, 1}, 211), real("phase", &S::phase, kFinite, 212)}};
    // The opening line holds only the quality and the number of passes; the passes themselves
    // follow as repeated lines.
    TokenDescriptor<R> d{kMarblingRunToken,
                         "marbling",
                         {MarblingQuality<R>(), LineField<R>("steps", &R::count, steps, "%d")}};
    // The same range bounds the written count and the repetition, so a run has at least one pass
    // and at most kMostMarblingRunSteps, followed by the closing word.
    d.repeated = Script::RepeatedLines(&R::steps, &R::count, std::move(step),
                                       {.closing = "end_marbling", .counts = steps, .indent = "  "});
    // A stored token holds its passes exactly.
    d.values_fill = true;
    return d;
}

const TokenDescriptor<MarblingRunValues>& MarblingRunDeclared() {
    static const TokenDescriptor<MarblingRunValues> d = MarblingRunDescriptor();
    return d;
}

// Recording happens only after the effect has been applied. A refused run returns true without
// being recorded, so the script goes on and the recording holds no pass that changed nothing.
bool PlayMarblingRun(const MarblingRunValues& run) {
    switch (MarblingScript::get().playRun(run)) {
    case MarblingRun::applied:
        rec_marbling_run(run);
        return true;
    case MarblingRun::refused: return true;
    case MarblingRun::unavailable: break;
    }
    tell_command_unavailable(MarblingRunDeclared().keyword);
    aborted = true;
    return false;
}

} // namespace

void rec_marbling_run(const MarblingRunValues& run) {
    MarblingRunValues written = run;
    // The count comes from the vector, not from the caller's count field, so the two agree in what
    // is written. The cap is applied before narrowing: 70000 passes cast straight to 16 bits would
    // become 4464. The work is done on a copy, leaving the caller's run as it was.
    written.count = int16_t(std::min<size_t>(run.steps.size(), size_t(kMostMarblingRunSteps)));
    written.steps.resize(size_t(written.count));
    // An empty run writes nothing, since the declared count starts at 1.
    if (written.count > 0) Script::PutToken(MarblingRunDeclared(), nullptr, written);
}

// No request needs special treatment here, because a run's direction is a plain 0 or 1 field in
// each pass.
bool proc_marbling(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(MarblingRunDeclared(), PlayMarblingRun, request, channel, header, text);
}

// Parsing and writing are handled here because "vertical" is not a declared field: it stands for a
// zero flag, and has to be checked on reading and added on writing. Requests not answered here go
// to the shared handler, which is given PlayMarbling.
bool proc_marbleize(short request, session_channel* channel, token_header* header, char** text, bool) {
    const auto& d = MarblingDeclared();
    if (request == kRequestFields) return Script::DescribeLines(text, d);
    if (request == kRequestParse) {
        MarblingValues v;
        if (!ParseMarbling(text, v)) return false;
        // Without a channel the line is only checked, and nothing is stored.
        if (channel) Script::PutToken(d, channel, v);
        return true;
    }
    if (request == kRequestWrite) {
        MarblingValues v;
        // The length is checked before the values are read, and a failure of either leaves the
        // script output untouched.
        if (!Script::LengthAccepted(d, request, header) || !Script::ReadToken(d, channel, header, v)) return false;
        std::string line = Script::TextLine(d, v);
        // The word goes in ahead of the line's last character, which therefore stays last. The
        // text must not be empty, or the position would wrap round.
        if (v.horizontal == 0) line.insert(line.size() - 1, " vertical");
        script_output(line.c_str());
        return true;
    }
    return Script::HandleToken(d, PlayMarbling, request, channel, header, text);
}

// The handler is registered under its function's name, not under the keyword "apply_marbling" that
// scripts use.
void attach_marbleize_line() { attach_script_handler("proc_marbleize", proc_marbleize); }

// Its start-up.
extern const EffectStartUpRow kWarpScriptsStartUp{
    "warp-scripts", {"declared-effects"}, &without_services<&attach_marbleize_line>};

} // namespace Zantiq::Orvella::Effects
