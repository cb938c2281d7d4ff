// What the channel list and the selection marquee reach in the program: the
// controls that follow the channel list and the layers panel's mask
// indicator.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the channels and the marquee (Masks::install_channels) and the
// program's answers to what the channel list tells.
void install_channel_hosts();

} // namespace Zantiq::Orvella::App
