// The editors behind the main menu's keys, and the start-up and leaving
// steps that touch the game's files.
#pragma once

#include <cstdint>

#include "config/app.hpp"

namespace vosk {

// Runs the editor of one main-menu key; returns when the sysop leaves it.
void RunMenuEditor(App& app, uint8_t key);

void SaveSettingsOnLeaving(App& app);

}  // namespace vosk
