// The paint bucket in the program: its options dialog run by the
// user-interface framework, the current colour it fills with, the clone
// source as a fill source, and the tool, controls and script lines installed.
#pragma once

namespace Zantiq::Orvella::App {

void install_paint_bucket_host();

} // namespace Zantiq::Orvella::App
