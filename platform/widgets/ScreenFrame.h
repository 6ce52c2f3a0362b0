#pragma once

#include <QtGlobal>

namespace plat {

// The shortest time between two repaints worth making while work runs: one frame of a 60 Hz
// screen. Windows that follow work faster than that show it once a frame.
inline constexpr qint64 ScreenFrameMilliseconds = 16;

} // namespace plat
