#include "config/editors.hpp"

namespace vosk {

void NodeSetupEditor(App&) {}

}  // namespace vosk
