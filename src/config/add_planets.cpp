#include "config/editors.hpp"

namespace vosk {

void AddOrResetPlanets(App&) {}

}  // namespace vosk
