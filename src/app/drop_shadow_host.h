// Create Drop Shadow's menu command and what it asks of the program: its
// dialog and the commit of layers that are not plain pixels.
#pragma once

namespace Zantiq::Orvella::App {

void install_drop_shadow_host();

} // namespace Zantiq::Orvella::App
