// The script lines of gradients ("gradation", "gradation_body",
// "gradation_options", "express_in_image", "capture_gradation") and the
// recorder through which gradient choices and options are recorded.
#pragma once

#include <cstdint>
#include <string>

struct session_channel;

// Attaches the handlers to the vocabulary and registers the recorder with the
// current gradient; Detach undoes both.
void AttachGradientScripts();
void DetachGradientScripts();

// The "gradation" and "gradation_options" lines of the current gradient, into
// the channel (broadcast when it is null): the opening state of a recording.
void RecordGradientState(session_channel* channel);

// Records a "capture_gradation" line naming the captured gradient.
void rec_capture_gradation(const std::wstring& key);
// Records an "express_in_image" line.
void rec_express_in_image();

// The library name a recording writes for a library key (the common name of
// the default gradient library becomes its platform name).
std::wstring RecordedGradientLibraryName(const std::wstring& key);

// A "gradation_options" line's angle (degrees, 0 .. 360) and spirality
// (-10 .. 10) as the token keeps them (16.16 radians and 16.16), and back.
int32_t GradientAngleFromDegrees(double degrees);
int32_t GradientSpiralityFromText(double spirality);
double GradientAngleDegrees(int32_t angle);
