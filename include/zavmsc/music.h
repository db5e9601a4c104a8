/* Background music: the built-in tracker tunes, shuffled, on a thread of their own.
 *
 * A host uses it between zavkl_initialize and zavkl_terminate, from one thread:
 *
 *     zavkl_error_t* error = zavmsc_snd_init(NULL, log);
 *     if (!error) error = zavmsc_snd_runmusic(pool);
 *     zavkl_error_clear(zavkl_error_handle(error, zavkl_error_stdhandler, NULL));
 *     ... its own work, with or without music ...
 *     zavkl_error_clear(zavmsc_snd_terminate());
 *
 * The library prints nothing, so the host's report of a missing sound device is the only one. The pool
 * and the log must last until zavmsc_snd_terminate has returned. Nothing is opened or started before
 * zavmsc_snd_init; a host that does not even want the sound libraries mapped loads libzavmsc on demand. */
#ifndef ZAVMSC_MUSIC_H
#define ZAVMSC_MUSIC_H

#include <apr_thread_proc.h>
#include <zavkl/log.h>

ZAVKL_BEGIN_API

typedef struct zavmsc_track_t {
    const char* title; /* NULL ends the table */
    const void* data;  /* a complete XM, MOD or S3M file */
    int32_t size;
    int32_t key;     /* a pass plays its tunes from the largest key down, and none with key 0 */
    int32_t played;  /* in the current pass */
    int32_t enabled; /* 0 leaves the tune out */
} zavmsc_track_t;

/* The table is the player's while one runs. At other times the host may read and change it. */
extern zavmsc_track_t BuiltinMusic[];

enum { ZAVMSC_SND_INITIALIZED = 1, ZAVMSC_SND_TERMINATED = 2 /* at least once */ };

extern uint32_t snd_status;
extern zavkl_log_t* ZavmscLog; /* receives the title of each tune; NULL for no logging */

/* The sound layer's handle, and the format in which its failures are reported (code, text). */
extern struct zav_sound_system_t* fmod_system;
extern char fmoderrstr[32];

/* Opens the default sound device; fails when there is none. Does nothing while initialised. */
zavkl_error_t* zavmsc_snd_init(void* unused, zavkl_log_t* log);

/* Starts the player thread, unless it has been started. The player seeds the C library's rand. */
zavkl_error_t* zavmsc_snd_runmusic(apr_pool_t* pool);

/* Stops the player, in mid-tune if need be, and closes the device; zavmsc_snd_init may follow. Does
 * nothing unless initialised. */
zavkl_error_t* zavmsc_snd_terminate(void);

/* Plays one module, over whatever else is playing, and returns when it has ended. */
zavkl_error_t* zavmsc_snd_setmusic(const void* data, int32_t size);

/* The body of the player thread. A tune that fails ends its pass, and a new shuffle follows. */
void* APR_THREAD_FUNC zavmsc_snd_music_session(apr_thread_t* thread, void* unused);

ZAVKL_END_API

#endif
