// Editors that are still to come: each returns at once to the main menu.
#include "config/editors.hpp"

namespace vosk {

void PlayerEditor(App&) {}
void ShipEditor(App&) {}
void IgmControl(App&) {}

}  // namespace vosk
