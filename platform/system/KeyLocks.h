#pragma once

namespace plat {

enum class LockKey { CapsLock, NumLock };

// Whether a lock key is on. Read from the X server's keyboard indicators when the application runs
// on X11 (xcb); on other window systems, or without an application object, it reads as off.
bool IsKeyToggled(LockKey key);

} // namespace plat
