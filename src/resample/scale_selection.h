// Scale of the selected layers by separate horizontal and vertical factors
// in percent: image layers resampled into new layers centred on the scaled
// place of their centre, shapes' points scaled about their mean centre, in
// one undo step, and the resampled copy of a layer.
#pragma once

#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kScaleSelectionScriptLine{"proc_scale_selection", 33, "scale_selection", -1, nullptr, -1, 78, 0x000A, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Resample {

inline constexpr short kScaleSelectionToken = kScaleSelectionScriptLine.token;
// The factors a line or a stored token may give, in percent.
inline constexpr double kLeastScalePercent = 0.0999;
inline constexpr double kMostScalePercent = 1000.0;

// A resampled copy of a layer, scaled by the factors (fractions) about its
// own centre: colour bicubic, then impasto depth, the second pixel plane
// and the wet paint. Null, after an alert, when the new size does not fit a
// layer, the new layer or one of its planes cannot be had, or a pass fails;
// the source is untouched.
Picture::layer* scale_picture(Picture::layer* source, double xf, double yf);

// Scales the selected layers by the factors in percent; records the
// "scale_selection" line whatever scaled.
void scale_selection(double x_percent, double y_percent);

// Records a "scale_selection" line of the factors.
void record_scale_line(double x_percent, double y_percent);

} // namespace Zantiq::Orvella::Resample
