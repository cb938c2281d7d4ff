// The script commands "apply_marbling" (token 61) and "marbling" (token
// 360): read, written, listed and played back, and the 16.16 and short fields
// they share with the line "quick_warp". A played marbling line goes through
// the door the marbling effect registers (the headless default answers that
// it is not available and the line stops its script).
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/core/registered.h"
#include "script/token_descriptor.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kMarbleizeScriptLine{"proc_marbleize", 39, "apply_marbling", -1, nullptr, -1, 61, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

// The script list's labels of the warp lines' sliders and buttons.
inline constexpr short kWarpFirstSliderLabel = 205, kWarpSecondSliderLabel = 206, kWarpButtonsLabel = 207;
inline constexpr int kWarpOne16 = 0x10000;

inline int32_t WarpFixed(double v) { return int32_t(std::trunc(v * 65536.0 + 0.5)); }
inline double WarpReal(int32_t v) { return v / 65536.0; }

// A 16.16 field a line must give within `least`..`most` (the line's units);
// a stored token outside it is refused. A record may keep it as a double.
template <class Record, class Member>
Script::TokenField<Record> WarpFixedField(const char* name, Member Record::*member, double least, double most,
                                          Script::FieldListing list) {
    Script::TokenField<Record> f{name,    member, {least, most}, {double(WarpFixed(least)), double(WarpFixed(most))},
                                 "%10.5f", list};
    f.fixed_point = true;
    f.refuses_outside = true;
    if constexpr (std::is_same_v<Member, double>) f.held = Script::HeldAs<double, int32_t, WarpFixed, WarpReal>();
    return f;
}

// A short field a line must give within `least`..`most`; a stored token
// outside it is refused.
template <class Record>
Script::TokenField<Record> WarpShortField(const char* name, int16_t Record::*member, short least, short most,
                                          Script::FieldListing list) {
    Script::TokenField<Record> f{name, member, {double(least), double(most)}, {double(least), double(most)}, "%d",
                                 list};
    f.refuses_outside = true;
    return f;
}

inline constexpr short kMarblingToken = 61;

// One set of marbling values as a line gives them (16.16 but the two words).
struct MarblingValues {
    int32_t spacing = 0;    // 0.001 to 1
    int32_t offset = 0;     // 0 to 1
    int16_t horizontal = 0; // non-zero: horizontal, 0: vertical
    int32_t pull = 0;       // -10 to 10
    int32_t waviness = 0;   // 0 to 10
    int32_t wavelength = 0; // 0 to 1
    int32_t phase = 0;      // 0 to 1
    int16_t quality = 1;    // 1 to 4
};

// A whole Apply Marbling run as the line "marbling" (token 360) records it:
// the sampling mode and the rake passes applied, in order, each value as the
// dialog held it.
inline constexpr short kMarblingRunToken = 360;
// The most passes a run records (a stored recipe's most).
inline constexpr int kMostMarblingRunSteps = 0x7FFF;

struct MarblingStepValues {
    int16_t horizontal = 1; // 1: pulls along rows, 0: along columns
    float spacing = 0.0f;   // 0 to 1
    float offset = 0.0f;    // 0 to 1
    float pull = 0.0f;      // -10 to 10
    float waviness = 0.0f;  // 0 to 10
    float wavelength = 0.0f; // 0 to 1
    float phase = 0.0f;     // any number
};

struct MarblingRunValues {
    int16_t quality = 1; // 1 to 4
    int16_t count = 0;   // the passes that follow
    std::vector<MarblingStepValues> steps;
};

// What a played marbling line came to.
enum class MarblingRun : int8_t {
    applied,     // the values were taken
    refused,     // the effect or the target refused them; nothing changed
    unavailable, // the marbling effect is not in this program
};

// The marbling effect registers it (esoterica/marbling_effect.h).
class IMarblingScript {
public:
    virtual ~IMarblingScript() = default;
    virtual MarblingRun play(const MarblingValues&) { return MarblingRun::unavailable; }
    virtual MarblingRun playRun(const MarblingRunValues&) { return MarblingRun::unavailable; }
};
using MarblingScript = Registered<IMarblingScript>;

// Writes the "marbling" token of a run into every running recording (its
// count is the passes it holds).
void rec_marbling_run(const MarblingRunValues& run);

bool proc_marbleize(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_marbling(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The line "marbling" attached at the effects' start-up; the older line
// "apply_marbling" is declared and attached with the declared effects.
void attach_marbleize_line();

} // namespace Zantiq::Orvella::Effects
