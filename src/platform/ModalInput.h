#pragma once

namespace platform {

// Tells the input hold of operations (platform/Time.h) about Qt Widgets' modal windows, so that
// input to a modal window opened while an operation runs (a message box, a dialog) gets through.
// Every program that builds widgets calls it once after creating its QApplication.
void installModalInput();

} // namespace platform
