// Whether the welcome pages' online host answers, on screen: a TCP
// connection to it, made by Qt's network classes without blocking the
// event loop (the name is looked up on Qt's own threads).
#pragma once

namespace Zantiq::Orvella::App {

// Registers the probe (IWelcomeHostProbe).
void RegisterWelcomeHostProbe();

} // namespace Zantiq::Orvella::App
