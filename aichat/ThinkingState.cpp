#include "ThinkingState.h"

#include "Application.h"
#include "Log.h"
#include "WS_Handler.h"

void ThinkingState::Enter(Application* app) {
    app->ws_client().SendText(make_state_message("thinking"));
    LOG_INFO("Into thinking state.");
    // Listening armed the flag; a server audio frame since then has cleared
    // it, and its event may already have been dropped while listening.
    app->RequeueAudioEventIfDropped();
}

void ThinkingState::Exit(Application*) { LOG_INFO("thinking state exit."); }
