/*
 * Hands one main-menu key to the editor behind it and returns when that editor returns.
 */
#include "config/editors.hpp"

namespace vosk {

void RunMenuEditor(App& app, uint8_t key) {
  switch (key) {
    case 'G': GameOptionsEditor(app); break;
    case 'S': NodeSetupEditor(app); break;
    case 'P': EditPlanets(app); break;
    case 'A': AddOrResetPlanets(app); break;
    case 'U': PlayerEditor(app); break;
    case 'N': NpcEditor(app); break;
    case 'C': ShipEditor(app); break;
    case 'R': ResetGame(app); break;
    case 'I': IgmControl(app); break;
    // Any other key, Q included, has no editor and does nothing here.
    default: break;
  }
}

}  // namespace vosk
