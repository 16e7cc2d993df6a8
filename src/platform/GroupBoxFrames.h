#pragma once

namespace platform {

// Over the Fusion style (the one Qt gives an X desktop without a theme of its own), group box
// frames are drawn from Fusion's own frame picture read as PNG at once: Fusion's QPixmap(path)
// asks every image plug-in installed whether it reads the file, loading each of them (and Qt SVG
// with its libraries) at the control panel's first paint. Frames look exactly as Fusion draws them;
// under any other style nothing changes.
void installGroupBoxFrames();

} // namespace platform
