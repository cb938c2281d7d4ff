// The ALSA capture inputs: every sound card's capture devices and, where
// the sound server's ALSA plugin is present, the monitor of the default
// output (what the computer plays), which is read as it is: no output is
// switched and no driver is needed.
#pragma once

namespace Zantiq::Orvella::Platform {

// Registers the ALSA inputs as the program's audio capture; once at start-up.
void install_alsa_capture();

} // namespace Zantiq::Orvella::Platform
