/*
 * Lines up a brush's bristles at even spacing along one straight blade that turns with the stroke
 * angle and the drawing buffer's rotation. Set-up fixes how many bristles there are and draws
 * their opacity, colour, volume and size; later calls to ComputeBristles move them but leave those
 * draws alone.
 */
#include "brush/media/knife_brush.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Brush {

CKnifeBrush* CKnifeBrush::Create(Brush::CBrushType t, Brush::CBrushGlobals* g) {
    if (t != 6 && t != 11 && t != 16) return nullptr;
    return new (std::nothrow) CKnifeBrush(t, g);
}

float CKnifeBrush::SetUpFeature(const Brush::brush_def_record& brush, float, float) {
    return brush.feature_size;
}

void CKnifeBrush::DoSetUp() {
    SaveRandom();
    // A radius of 10 with a feature size of 1.5 gives int(13.33), so 13 bristles; a tiny brush
    // still gets one.
    int n = int(2 * brush().radius / FeatureSize());
    if (n <= 0) n = 1;
    if (!AllocateBristles(n)) {
        // SaveRandom has already run, so this early way out must restore the random state too.
        RestoreRandom();
        return;
    }
    Utility::CRandom& rnd = *globals->random;
    const float rv = bristle_bdef.bristle_random_volume, rs = bristle_bdef.bristle_random_size;
    for (int i = 0; i < n; ++i) {
        TBristlePoint& p = m_bristles[i];
        p.opacity = std::max(0.0f, 1 - float(rnd.Random() / 2147483647.0) * 0.5f);
        p.colour = p.carriedColour =
            GetRandomRGBColor(*tool_engine().context.current_rgb, tool_engine(), painting());
        // With a random volume of 0.4, a draw of 0.5 gives 0.8; a setting of zero leaves the
        // volume at 1.
        p.volume = 1 - rv + float(Utility::urand()) * rv;
        p.size = std::max(0.1f, 1 - rs + float(Utility::urand()) * rs);
    }
    RestoreRandom();
    ComputeBristles(nullptr, nullptr, false);
}

void CKnifeBrush::ComputeBristles(Brush::BrushTrackingState*, Brush::BrushTrackingState* cur,
                                  bool) {
    if (!m_bristles) return;
    const Brush::brush_def_record& b = brush();
    double alpha = 0;
    if (cur && (b.angle_animator != Brush::kAnimatorNone || bristle_bdef.angle_jitter > 0)) {
        alpha = bristle_fraction(tool_engine(), b, b.angle_animator, 11, b.direction_angle,
                                 Brush::kAnglePlain, cur, Brush::kControllerAngle) *
                2 * 3.14159265358979323846;
        if (b.angle_animator == Brush::kAnimatorRotation) alpha -= 1.5707964;
    }
    if (Picture::main_drawing_buffer && Picture::main_drawing_buffer->rotation != 0)
        alpha -= Picture::main_drawing_buffer->rotation / 65536.0;
    const float f = FeatureSize();
    const float sx = f * float(std::cos(alpha)), sy = -f * float(std::sin(alpha));
    Brush::CStrokeData d;
    ConvertTrackingState(cur, &d);
    const int half = m_bristleCount / 2;
    for (int i = 0; i < m_bristleCount; ++i) {
        TBristlePoint& p = m_bristles[i];
        // With a tracking state the blade is centred on the pen: 13 bristles take steps 6 down to
        // -6, and 4 take 2 down to -1. Without one it starts at the origin.
        const float steps = cur ? float(half - i) : float(-i);
        p.x = (cur ? d.x : 0) + steps * sx;
        p.y = (cur ? d.y : 0) + steps * sy;
    }
}

} // namespace Zantiq::Orvella::Brush
