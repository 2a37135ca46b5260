// The editors behind the main menu's keys, and the start-up and leaving
// steps that touch the game's files.
#pragma once

#include <cstdint>

#include "config/app.hpp"

namespace vosk {

// Runs the editor of one main-menu key; returns when the sysop leaves it.
void RunMenuEditor(App& app, uint8_t key);

void GameOptionsEditor(App& app);   // G
void NodeSetupEditor(App& app);     // S
void EditPlanets(App& app);         // P
void AddOrResetPlanets(App& app);   // A
void PlayerEditor(App& app);        // U
void NpcEditor(App& app);           // N
void ShipEditor(App& app);          // C
void ResetGame(App& app);           // R
void IgmControl(App& app);          // I

// Start-up and leaving.
void CreateStartingFiles(App& app);
void LoadOrCreateGameSettings(App& app);
void SaveSettingsOnLeaving(App& app);

}  // namespace vosk
