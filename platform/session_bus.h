#pragma once

namespace platform {

// Where no session bus can be reached (no address given and no socket in the
// user's runtime folder), keeps the D-Bus library from starting a bus of its
// own on every run: it would run dbus-launch, a process and a connection to
// the display, while the window opens, for a bus on which nothing listens (an
// input method is on the bus that was there when it started, not on one
// launched now). The address is set to one that fails at once, so SDL's input
// method, the secret service and the notifications fall back as without a bus.
// Changes the environment: call before other threads start.
void KeepSessionBusFromAutolaunching();

}  // namespace platform
