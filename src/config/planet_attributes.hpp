// The planet attribute screen: facilities, flags, counters and the owner of
// one planet, drawn inside the planet editor's "Options On Planet Menu" box.
// It changes the record in memory only; the planet editor writes it back.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "data/planet_record.hpp"

namespace vosk {

// Runs until Q.  Expects the caller's box at column 4, row 4, 65 x 18.
void EditPlanetAttributes(Console& con, PlanetRecord& planet);

// A typed number stored in a 16-bit field: limited to -32768..32767, so a
// number too large for the field becomes the largest it holds instead of
// its low 16 bits (70000 would otherwise turn into 4464, 40000 into -25536).
int16_t Fit16(int32_t value);

}  // namespace vosk
