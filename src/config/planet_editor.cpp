#include "config/editors.hpp"

namespace vosk {

void EditPlanets(App&) {}

}  // namespace vosk
