#include "config/editors.hpp"

namespace vosk {

void GameOptionsEditor(App&) {}

}  // namespace vosk
