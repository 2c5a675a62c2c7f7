/**
 * @file lv_event_private.h
 * Events between the modules of the library.
 */
#ifndef LV_EVENT_PRIVATE_H
#define LV_EVENT_PRIVATE_H

#include "lv_event.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The stack of events being sent, so a deletion can mark them. */
void lv_event_push(lv_event_t * e);
void lv_event_pop(lv_event_t * e);
/** The name of an event code, for logs. */
const char * lv_event_code_get_name(lv_event_code_t code);
void lv_event_mark_deleted(void * target);

#ifdef __cplusplus
}
#endif

#endif /* LV_EVENT_PRIVATE_H */
