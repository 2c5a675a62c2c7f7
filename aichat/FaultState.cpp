/*
 * Settles a fault at once by queuing the next event: EVENT_FAULT_CLEARED leads back to idle while
 * the server is connected, EVENT_STOP ends the session otherwise.
 */
#include "FaultState.h"

#include "Application.h"
#include "Log.h"

void FaultState::Enter(Application* app) {
    LOG_WARN("Into fault state.");
    if (!app->ws_client().IsConnected()) {
        LOG_WARN("fault: not connect to server");
        app->event_queue().Enqueue(EVENT_STOP);
    } else {
        app->event_queue().Enqueue(EVENT_FAULT_CLEARED);
    }
}

void FaultState::Exit(Application*) { LOG_WARN("Fault exit."); }
