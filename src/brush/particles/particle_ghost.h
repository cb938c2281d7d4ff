// Where the particle brushes report their particles' positions so the brush
// ghost can show them: an interface the document registers at start-up (the
// brush is the lower library). Without one, reports go nowhere.
//
// How a brush reports: after each step (on the stroke's thread, outside any
// parallel region) call ParticlesBrush::ReportParticles (flow and orbit) or
// ReportSprings (spring); in EndStroke call ClearParticleGhost. Positions are
// in the painted picture's coordinates and are copied: the brush may change
// or free its particles afterwards.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

enum class ParticleGhostKind : int { Flow = 0, Orbit = 1, Spring = 2 };

class IParticleGhost {
public:
    virtual ~IParticleGhost() = default;
    // `count` positions as x, y pairs.
    virtual void ShowParticles(ParticleGhostKind /*kind*/, unsigned /*count*/, const float* /*xy*/) {}
    // A spring net: `count` positions as x, y pairs and `springCount` springs,
    // each a pair of indices into the positions (pairs out of range are
    // skipped).
    virtual void ShowSprings(unsigned /*count*/, const float* /*xy*/, unsigned /*springCount*/,
                             const uint32_t* /*pairs*/) {}
    // Forgets the particles of one kind (the stroke ended).
    virtual void Clear(ParticleGhostKind /*kind*/) {}
};
using ParticleGhost = Registered<IParticleGhost>;

} // namespace Zantiq::Orvella::Brush
