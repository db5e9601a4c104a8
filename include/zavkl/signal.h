/* Signals and slots.
 *
 * Emitting a signal calls its slots at once, in the order of their connection. Meanwhile the signal is
 * busy: emitting it again does nothing, and connections, disconnections and removals wait until the end,
 * except that a disconnected slot is not called any more. A slot may destroy any object, the emitter too.
 * When an object dies, all connections to and from it go. */
#ifndef ZAVKL_SIGNAL_H
#define ZAVKL_SIGNAL_H

#include <stdio.h>
#include <zavkl/object.h>

ZAVKL_BEGIN_API

/* Every object has this signal, and emits it while it is still whole. */
enum { ZAVKL_SIG_DESTROYED = 1 };

enum { ZAVKL_OSIG_BUSY = 1 };

typedef void (*zavkl_obj_slot_fn)(zavkl_obj_t* emitter, int32_t code, void* destination, void* user,
                                  void* data);

zavkl_error_t* zavkl_obj_add_signal(zavkl_obj_t* object, int32_t code);
void zavkl_obj_remove_signal(zavkl_obj_t* object, int32_t code);
void zavkl_obj_delete_signals(zavkl_obj_t* object);
void zavkl_obj_set_signal_flags(zavkl_obj_t* object, int32_t code, uint16_t bits);

/* Connecting the same slot and destination again only replaces the user pointer. */
zavkl_error_t* zavkl_obj_connect(zavkl_obj_t* emitter, int32_t code, zavkl_obj_t* destination,
                                 zavkl_obj_slot_fn slot, void* user);

/* A negative code stands for every signal, a NULL destination or slot for all of them. */
void zavkl_obj_disconnect(zavkl_obj_t* emitter, int32_t code, zavkl_obj_t* destination,
                          zavkl_obj_slot_fn slot);

/* Fails when the object lacks the signal, and with the failures of the connections that had to wait. */
zavkl_error_t* zavkl_obj_emit_signal(zavkl_obj_t* emitter, int32_t code, void* data);

int zavkl_obj_has_slots(const zavkl_obj_t* object, int32_t code);
void zavkl_obj_print_signals(zavkl_obj_t* object, FILE* stream);

/* The slot with which two connected objects learn of each other's end. */
void zavkl_obj_autodel_slot(zavkl_obj_t* emitter, int32_t code, void* destination, void* user, void* data);

/* ---- Signal codes, handed out from 100 up and never twice. The name may be NULL. ---- */

zavkl_error_t* zavkl_objsig_register(int32_t* code, const char* name);
zavkl_error_t* zavkl_objsig_deregister(int32_t code);

/* 0 when no signal has the name. Takes no lock. */
int32_t zavkl_objsig_query_type(const char* name);

ZAVKL_END_API

#endif
