#include "platform/native_player_host.h"

#include "engine/core/clock.h"
#include "platform/simulated_native_player.h"

namespace platform {

void NativePlayerHost::Update() { player_.Advance(engine::Time::deltaTime()); }

void NativePlayerHost::OnApplicationPause(bool paused) { player_.OnApplicationPause(paused); }

void NativePlayerHost::OnApplicationFocus(bool focused) { player_.OnApplicationFocus(focused); }

// Both: an object torn down before it woke up gets no OnDestroy.
void NativePlayerHost::OnDestroy() { player_.HostDestroyed(this); }
NativePlayerHost::~NativePlayerHost() { player_.HostDestroyed(this); }

}  // namespace platform
