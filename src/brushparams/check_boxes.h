// The brush's check boxes: multiple bristles and the bristle model (which
// set the stroke type), continuous time deposition, random grain, spread
// bristles, soften bristle edge and random cloning. A setter stores the state
// and shows it; a change procedure (a committed click) also records it.
#pragma once

#include <cstdint>

void set_multi(int16_t on);
void set_bristle_model(int16_t on);
void set_continuous_time_deposition(int16_t on);
void set_random_grain(int16_t on);
void set_bristle_spread(int16_t on);
void set_edge_soften(int16_t on);
void set_random_cloning_check(int16_t on);
void continuous_time_deposition_changeproc(short unused, bool on);
void random_grain_changeproc(short unused, bool on);
void spread_bristles_changeproc(short unused, bool on);
void soften_edge_changeproc(short unused, bool on);
void random_clone_changeproc(short unused, bool on);
