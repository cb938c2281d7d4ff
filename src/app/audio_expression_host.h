// Audio expression in the program: the ALSA inputs, the application defaults
// and dialog it asks for, the audio level of stroke points, the brush ghost's
// ring, the panel and its menu commands.
#pragma once

namespace Zantiq::Orvella::App {

// Once at start-up, after the data sources are set up.
void install_audio_expression();
// At shut-down: the chosen input is stored and the service ends.
void finalize_audio_expression();

} // namespace Zantiq::Orvella::App
