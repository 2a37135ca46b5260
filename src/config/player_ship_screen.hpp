// The player's ship screen (key J of the player editor): the ship part of
// CurrentPlayer, field by field, and loading every ship value from a model of
// SHIP.DAT.  Changes only the record in memory; the player editor writes it.
#pragma once

#include "console/console.hpp"
#include "data/game.hpp"

namespace vosk {

// Returns on Q.  Every drawing makes the first item current.
void PlayerShipScreen(Console& con, Game& game);

}  // namespace vosk
