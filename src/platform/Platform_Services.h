// The platform services a pass of the program starts with and ends with. On this platform that
// is SDL's event queue: the message queue that the window's events, the message pumps and the
// quit request of the pass's end go through. It runs whether or not a window is made, so a
// headless pass has the same queue. Main thread only.
#pragma once

// Starts the event queue (one reference per pass). Always true: without a queue the pumps find
// nothing and the quit request is dropped; one line on the debug console says why.
bool Platform_InitServices();
// Drops the pass's reference; the queue (and whatever is left in it) goes with the last one.
void Platform_FreeServices();
// Whether this pass holds the event queue.
bool Platform_ServicesRunning();
