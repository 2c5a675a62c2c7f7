/*
 * Closes the connection and raises the stop flag that other loops, such as startup's retry, check.
 */
#include "StopState.h"

#include "Application.h"
#include "Log.h"

void StopState::Enter(Application* app) {
    LOG_INFO("Into stopping state.");
    app->ws_client().Close();
    app->set_threads_stop_sig(true);
}

void StopState::Exit(Application*) { LOG_INFO("Stopping exit."); }
