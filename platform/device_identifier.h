#pragma once

#include <string>

namespace platform {

// The device's unique identifier. A desktop has no such thing, so one is
// made at the first call, kept in the given folder and read back ever after;
// it changes only when that folder is wiped, as a reinstall would.
std::string UniqueDeviceIdentifier(const std::string& folder);
// Starts reading or making the identifier of the folder on a thread of its own, for a start whose
// first call comes later (the file is written and flushed meanwhile); that call takes it.
void PrepareDeviceIdentifier(const std::string& folder);

// The device's IPv4 address as text: the first non-loopback interface that is
// up, else "127.0.0.1".
std::string IPv4Address();

// The advertising id the simulated Android's play services keep: made at the
// first call and kept in the given folder, so it lasts as long as the
// installation. Throws engine::Error when it cannot be kept, as the services'
// client fails when it cannot answer.
std::string AdvertisingId(const std::string& folder);

}  // namespace platform
