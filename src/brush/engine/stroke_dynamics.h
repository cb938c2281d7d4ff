// Puts the per-dab dynamics (expressions, the paint well and the pixel wells, colour
// variability and dab scatter) into the stroke road's service slots.
#pragma once

// Fills the animation, clone-colour and paint-well slots of
// g_stroke_services and registers the colour and location procedures by
// name; engine start-up calls it.
void install_stroke_dynamics();

// Registers the engine's own stores that move pixels (drop, drop depth,
// random, comb, clone comb, directional grain), the clone warps and the span
// kernels with their vector forms under the names the method table looks up.
void register_engine_procs();
