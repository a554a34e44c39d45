// The networking subsystem in the program: the step's network stage (the socket table's work,
// then whatever runs after it, such as the Steam tick), the HTTP check of the asynchronous stage,
// networking events performed on the game's instances, URL loads of sprites and backgrounds,
// libcurl's start-up and the shutdown step "Socket_FreeAll".
#pragma once

#include "app/Main_Services.h"

void Main_InstallNetworkHooks();
// The shutdown step's entry.
void Main_InstallNetworkServices(RunnerServices& services);
// Runs right after the socket table's work in each step's network stage (null: nothing).
void Main_SetAfterNetworkHook(MainHook hook);
