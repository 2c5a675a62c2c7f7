/*
 * Entry points of the voice chat client for the GUI. The handle is an
 * opaque pointer; no C++ exception leaves any of these functions.
 */
#ifndef AICHAT_API_H
#define AICHAT_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define AICHAT_INTENT_NAME_LEN 128
#define AICHAT_INTENT_VALUE_LEN 256
#define AICHAT_INTENT_MAX_ARGS 10

/* One server-called function, as handed to the GUI. Every text is
 * zero-terminated; an empty record has the name "none" and count 0. */
typedef struct {
    char function_name[AICHAT_INTENT_NAME_LEN];
    char arg_names[AICHAT_INTENT_MAX_ARGS][AICHAT_INTENT_NAME_LEN];
    char arg_values[AICHAT_INTENT_MAX_ARGS][AICHAT_INTENT_VALUE_LEN];
    int32_t arg_count;
} aichat_intent_t;

void* create_aichat_app(const char* server_address, int server_port, const char* server_token,
                        const char* client_id, const char* aliyun_api_key, int protocol_version,
                        int sample_rate, int channels, int frame_duration);
void destroy_aichat_app(void* app);
void run_aichat_app(void* app);
void stop_aichat_app(void* app);
int get_aichat_app_state(void* app);
int get_aichat_app_intent(void* app, aichat_intent_t* intent);

#ifdef __cplusplus
}
#endif

#endif
