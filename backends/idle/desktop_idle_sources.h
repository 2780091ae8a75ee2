#pragma once
// The idle sources of this folder, each opened through its desktop's own
// interface; nullptr and the reason when that desktop is not there.

#include "idle/idle_source.h"

#include <memory>
#include <string>

typedef struct sd_bus sd_bus;

namespace orvel {

std::unique_ptr<IdleSource> OpenX11IdleSource(std::string& why);
std::unique_ptr<IdleSource> OpenWaylandIdleSource(std::string& why);
std::unique_ptr<IdleSource> OpenMutterIdleSource(std::string& why);

// True when somebody owns `name` on `bus`: asked before a call that could
// otherwise start a service through D-Bus activation.
bool BusNameHasOwner(sd_bus* bus, const char* name);

} // namespace orvel
