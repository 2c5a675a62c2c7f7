/*
 * Connects to the server and introduces the client. On success it sends the hello message, then
 * the function list, and queues the event that leads to idle; without a connection it queues
 * EVENT_STOP.
 */
#include "StartupState.h"

#include <chrono>
#include <thread>

#include "Application.h"
#include "IntentsRegistry.h"
#include "Log.h"
#include "WS_Handler.h"

void StartupState::Enter(Application* app) {
    LOG_INFO("Into startup state.");
    WebSocketClient& ws = app->ws_client();
    ws.Run();
    ws.Connect();

    // One retry: the loop body runs at most once, five seconds after the first attempt, and not at
    // all once a stop is requested.
    int retries = 1;
    while (!ws.IsConnected() && retries > 0 && !app->get_threads_stop_sig()) {
        --retries;
        std::this_thread::sleep_for(std::chrono::seconds(5));
        LOG_INFO("Try to connect to server.");
        ws.Connect();
    }

    if (ws.IsConnected()) {
        AudioProcess& audio = app->audio();
        ws.SendText(make_hello_message(app->get_aliyun_api_key(), audio.get_sample_rate(),
                                       audio.get_channels(), audio.get_frame_duration()));
        // Registered before the list is sent, so a call the server makes in response finds its
        // function.
        IntentsRegistry::RegisterAllFunctions(app->intent_handler());
        ws.SendText(make_register_message());
        app->event_queue().Enqueue(EVENT_STARTUP_DONE);
        LOG_INFO("Startup done.");
    } else {
        LOG_ERROR("Startup failed.");
        app->event_queue().Enqueue(EVENT_STOP);
    }
}

void StartupState::Exit(Application*) { LOG_INFO("Startup exit."); }
