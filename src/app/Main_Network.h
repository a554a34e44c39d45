// The networking subsystem in the program: the step's network stage (the socket table's work; the
// step runs the Steam tick right after it), the HTTP check of the asynchronous stage,
// networking events performed on the game's instances, URL loads of sprites and backgrounds,
// libcurl's start-up and the shutdown step "Socket_FreeAll".
#pragma once

#include "app/Main_Services.h"

void Main_InstallNetworkHooks();
// The shutdown step's entry.
void Main_InstallNetworkServices(RunnerServices& services);
