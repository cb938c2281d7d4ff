// Auto Quorrin: the whole effect area repainted from the clone source with
// single dabs of the current brush, spread evenly by tiling the start-position
// table and each turned along the contour of the source's blurred luminance;
// one undo step, from the Esoterica menu and the "auto_quorrin" line.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "autopaint/smart_strokes.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kAutoQuorrinScriptLine{"proc_auto_quorrin", 44, "auto_quorrin", -1, nullptr, -1, 106, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::AutoPaint {

// The area in square pixels of a dab of `radius`, its profile and thinness:
// pi r^2 t with the radius scaled by the profile (cusp a quarter, cubic and
// linear a half, rounded three quarters).
double AutoQuorrinDabArea(double radius, int profile, double thinness);

// How the start positions tile the area: `scale` positions per unit side
// (each cell is 1 / scale of the area) and `cells` x `cells` tiles of the
// table, at least one; about two dabs fall on each dab area.
struct AutoQuorrinGrid {
    double scale = 1;
    int cells = 1;
};
AutoQuorrinGrid AutoQuorrinTiling(int rows, int cols, double dabArea, int positions);

// The dab's angle (a 16-bit turn) across the gradient (dx, dy).
uint16_t AutoQuorrinAngle(double dx, double dy);

// One rendering's dabs over a luminance image of the effect area (its
// blurred luminance already in place).
class AutoQuorrinRun {
public:
    AutoQuorrinRun(const SmartStrokeRun& luminance, const std::vector<SmartStartPosition>& positions)
        : mLuma(luminance), mPositions(positions) {}

    // Paints one dab at the 16.16 point (area pixels) with the angle.
    std::function<void(int32_t x, int32_t y, uint16_t angle)> paintDab;
    // Asked with the fraction done before each position: true cancels.
    std::function<bool(float)> cancelled;

    // The orientation at (u, v) of the area: across the first gradient of
    // at least 15 found 2, 3, ... pixels away while below half the width
    // (at most 239); 0 when there is none.
    uint16_t AngleAt(double u, double v) const;
    // Every dab of the tiling; the number painted, or -1 when cancelled.
    int Paint(double dabArea);

private:
    const SmartStrokeRun& mLuma;
    const std::vector<SmartStartPosition>& mPositions;
};

// The Esoterica menu's Auto Quorrin and the body of its played line; true
// when it rendered (and recorded its line).
bool do_auto_quorrin(bool);
// Token 106, "auto_quorrin" alone on its line.
bool proc_auto_quorrin(short request, session_channel* channel, token_header* header, char** text, bool);

void AttachAutoQuorrin();
void DetachAutoQuorrin();

} // namespace Zantiq::Orvella::AutoPaint
