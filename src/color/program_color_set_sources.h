// The picture's pixels colour sets are made from, as the program has them:
// the layers' composite, the selection and the current layer.
#pragma once

namespace Zantiq::Orvella::Color {

void RegisterProgramColorSetSources();

} // namespace Zantiq::Orvella::Color
