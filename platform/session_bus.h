#pragma once

namespace platform {

// Whether a session bus may be reached without starting one: its address is
// given, or the user's runtime folder holds its socket.
bool SessionBusPresent();
// Whether the address of a session bus is given (the one that stands for none,
// below, is not one).
bool SessionBusAddressGiven();
// Where no session bus is present, keeps the D-Bus libraries from starting a
// bus of their own (dbus-launch: a process and a connection to the display,
// while the window opens, on every run) for a bus on which nothing listens:
// an input method is on the bus that was there when it started, never on one
// launched now. The address is set to one that fails at once, so SDL's input
// method, the secret service and the notifications go on as without a bus.
// Changes the environment: call before other threads start.
void KeepSessionBusFromAutolaunching();

}  // namespace platform
