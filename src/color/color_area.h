// The colour area's entry point: registers the current colours with the
// shell and the brush engine, the dropper's colours, the colour script
// procedures and the colour and colour-set commands.
#pragma once

namespace Zantiq::Orvella::Color {

// Once, before start-up; later calls do nothing.
void RegisterColorArea();

} // namespace Zantiq::Orvella::Color
