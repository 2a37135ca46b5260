// The NPC stats screen ("EDITTING SHIP"), opened from the NPC editor: the
// NPC's ship values, intelligence, attitude, organization, gift preference
// and its respect for one player, a ship model loaded from the ship
// database, and a copy of the NPC appended as a new NPC.
#pragma once

#include "config/app.hpp"

namespace vosk {

// Works on app.game.currentNpc in memory and returns on Q; the NPC editor
// writes the record back.  The one write here is M, which appends the NPC
// on screen, unsaved changes included, as a new last record of ENEMIES.DAT.
//
// A respect entry exists for players 1 to 200 only: another player number
// is refused and the screen is drawn again with nothing read or changed.
// A gift preference is a catalogue item 1 to 40 or 0 (none): a typed number
// above 40 is refused and the preference keeps its value.
void NpcStatsScreen(App& app);

}  // namespace vosk
