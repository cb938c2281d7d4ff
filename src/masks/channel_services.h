// Registers the channels, the channel list and the selection marquee with the
// areas below (the picture model's masks neighbour, the channels that undo
// reaches and the channels of native documents). The program calls it at start-up; tests that need the real
// channel list call it too.
#pragma once

namespace Zantiq::Orvella::Masks {

void install_channels();

} // namespace Zantiq::Orvella::Masks
