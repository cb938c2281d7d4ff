// The grid's side in the program: the current edit area it shows in, the
// menu states it sets, the documents it redraws, the tracing paper it turns
// off and the perspective grid tool it makes current.
#pragma once

namespace Zantiq::Orvella::App {

void install_grid_host();

} // namespace Zantiq::Orvella::App
