#pragma once

namespace platform {

// Maps the face names the system asks for onto installed faces. Called once at start
// (and by the test main) before any window is built.
void installFontSubstitutions();

} // namespace platform
