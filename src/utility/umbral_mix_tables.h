// The absorption and density tables of the subtractive (pigment) colour mix, which the
// compositing framework hands to the drawing core at start-up.
#pragma once

#include <cstddef>

namespace Umbral {

// Number of absorption entries: one per 8-bit channel value.
constexpr size_t kAbsorptionEntries = 256;

// Absorption of each channel value 0-255, in 1/512 neper of optical density: 0 for 255
// (white reflects everything) growing as the channel darkens. Built on first call.
short* getAbsorptionTable();
// Channel value (0-255) that shows a summed absorption; the inverse of the absorption table.
// It covers every index up to nine times the largest absorption. Built on first call.
unsigned char* getDensityTable();
// Number of entries of the density table.
size_t getDensityTableSize();

// Makes the two getters return the given pointers (null allowed) until the override is
// cleared; lets tests exercise a framework that lacks one of the tables.
void overrideMixTables(short* absorption, unsigned char* density);
void clearMixTableOverride();

} // namespace Umbral
