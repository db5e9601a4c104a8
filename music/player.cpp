// The music player: the engine's life cycle, the playing of one tune, and the thread that works through
// the table in shuffled passes.
//
// The stop request is the only value that the host's thread and the player share while both run.
// Everything else is written before the player starts or after it has been joined.
#include <apr_time.h>
#include <zavmsc/music.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <zavxx/owners.hpp>

#include "platform/sound/sound.hpp"

using namespace zav;
using namespace zav::sound;

uint32_t snd_status = 0;
zavkl_log_t* ZavmscLog = nullptr;
System* fmod_system = nullptr;
// Takes the result's number and then its text, in the order in which check() passes them.
char fmoderrstr[32] = "FMOD error! (%d) %s";

namespace {

constexpr unsigned kRequiredVersion = 0x44464;
constexpr int kChannels = 32;
// FMOD_OPENMEMORY makes FMOD take the pointer given to it as the tune itself and not as a file
// name, which is why play() must also pass a length. Without FMOD_LOOP_OFF a tune might not come
// to an end by itself.
constexpr unsigned kSoundMode = FMOD_LOOP_OFF | FMOD_HARDWARE | FMOD_OPENMEMORY | FMOD_ACCURATETIME;

constexpr apr_interval_time_t kPollingPeriod = APR_USEC_PER_SEC;
// APR counts in microseconds, so a period of 1,000,000 gives naps of 50,000, or 50 ms. That is
// about how long a stop request can go unnoticed.
constexpr apr_interval_time_t kNap = kPollingPeriod / 20;

// Null while no thread is to be joined. start_player() and stop_player() rely on this to do
// nothing when called twice.
apr_thread_t* player = nullptr;
std::atomic<bool> stop_requested = false;

bool is_initialized() {
    return snd_status & ZAVMSC_SND_INITIALIZED;
}

Error check(FMOD_RESULT result) {
    return result == FMOD_OK ? Error() : failf(0, fmoderrstr, result, result_text(result));
}

// ---- Playing ----

// In naps, so that a host on its way out does not wait for the rest of the period.
void wait_one_period() {
    for (apr_interval_time_t slept = 0; slept < kPollingPeriod && !stop_requested; slept += kNap)
        apr_sleep(kNap);
}

Error wait_for_end(Channel* channel) {
    // The wait is the loop's step, so it also follows the check that found the tune finished. That
    // leaves up to one period between two tunes. A stop request ends the loop as a success, not as
    // an error.
    for (bool playing = true; playing && !stop_requested; wait_one_period()) {
        FMOD_System_Update(fmod_system);
        const FMOD_RESULT result = FMOD_Channel_IsPlaying(channel, &playing);
        // These two results say that the channel no longer belongs to this tune, and they do not
        // count as failures. `playing` alone decides whether the loop goes on.
        if (result != FMOD_ERR_CHANNEL_STOLEN && result != FMOD_ERR_INVALID_HANDLE) ZAV_TRY(check(result));
    }
    return {};
}

Error play(const void* data, int32_t size) {
    const FMOD_CREATESOUNDEXINFO info{.cbsize = sizeof info,
                                      .length = size > 0 ? static_cast<uint32_t>(size) : 0};
    Sound* created = nullptr;
    ZAV_TRY(check(FMOD_System_CreateSound(fmod_system, data, kSoundMode, &info, &created)));
    // Releases the sound on the early returns below. At the end release() gives up the ownership
    // first, so that FMOD's answer can be checked without releasing twice.
    Owned<Sound, FMOD_Sound_Release> tune(created);

    Channel* channel = nullptr;
    ZAV_TRY(check(FMOD_System_PlaySound(fmod_system, FMOD_CHANNEL_FREE, tune.get(), false, &channel)));
    ZAV_TRY(wait_for_end(channel));
    return check(FMOD_Sound_Release(tune.release()));
}

// ---- Passes ----

void shuffle() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The table ends at the first entry without a title. Clearing `played` is what makes the whole
    // table available to the new pass.
    for (zavmsc_track_t* track = BuiltinMusic; track->title; ++track) {
        track->key = std::rand();
        track->played = 0;
    }
}

zavmsc_track_t* next_track() {
    zavmsc_track_t* next = nullptr;
    for (zavmsc_track_t* track = BuiltinMusic; track->title; ++track) {
        // The greatest key among the enabled and unplayed tunes wins, so keys 5, 9 and 7 are
        // played as 9, 7, 5. Of equal keys the earlier entry goes first.
        if (track->enabled && !track->played && track->key > (next ? next->key : 0)) next = track;
    }
    return next;
}

// Tells whether any tune was played to its end.
bool play_pass() {
    shuffle();
    bool any_played = false;
    for (zavmsc_track_t* track; !stop_requested && (track = next_track());) {
        if (ZavmscLog) zavkl_log_printf(ZavmscLog, "Playing music '%s'\n", track->title);
        // A failure gives up the rest of the pass. The stop request is tested again because play()
        // also succeeds when it was cut short, and such a tune must not count as played.
        if (play(track->data, track->size).clear() || stop_requested) break;
        track->played = 1;
        any_played = true;
    }
    return any_played;
}

// ---- The engine ----

Error open_system() {
    // A start that failed has left its System behind.
    if (fmod_system) ZAV_TRY(check(FMOD_System_Release(std::exchange(fmod_system, nullptr))));
    ZAV_TRY(check(FMOD_System_Create(&fmod_system)));

    unsigned version = 0;
    ZAV_TRY(check(FMOD_System_GetVersion(fmod_system, &version)));
    if (version < kRequiredVersion) {
        return failf(0, "Too old version of FMOD: %08x (required %08x)", version, kRequiredVersion);
    }
    return check(FMOD_System_Init(fmod_system, kChannels, FMOD_INIT_NORMAL, nullptr));
}

Error close_system() {
    // If closing fails, the pointer stays set and the next open_system() releases what is left.
    ZAV_TRY(check(FMOD_System_Close(fmod_system)));
    ZAV_TRY(check(FMOD_System_Release(fmod_system)));
    fmod_system = nullptr;
    return {};
}

Error start_player(apr_pool_t* pool) {
    if (!is_initialized()) return fail(0, "Sound engine is not initialized.");
    if (player) return {};
    apr_threadattr_t* attributes = nullptr;
    ZAV_TRY(check_apr(apr_threadattr_create(&attributes, pool)));
    apr_thread_t* thread = nullptr;
    // Created into a local variable, so that `player` is set only when there is a thread to join.
    ZAV_TRY(check_apr(apr_thread_create(&thread, attributes, zavmsc_snd_music_session, nullptr, pool)));
    player = thread;
    return {};
}

void stop_player() {
    if (!player) return;
    stop_requested = true;
    apr_status_t exit_status = APR_SUCCESS;
    // The flag has to stay up until the thread has been joined, or the player could miss it. It is
    // lowered afterwards so that a player started later does not end at once.
    apr_thread_join(&exit_status, std::exchange(player, nullptr));
    stop_requested = false;
}

}  // namespace

zavkl_error_t* zavmsc_snd_init(void*, zavkl_log_t* log) {
    if (is_initialized()) return nullptr;
    ZAV_TRY(open_system(), "Cannot init sound engine.");
    // Set only after the engine is open, so a failed start can be repeated. A call while it is
    // open changes nothing, the log included.
    snd_status |= ZAVMSC_SND_INITIALIZED;
    ZavmscLog = log;
    return nullptr;
}

zavkl_error_t* zavmsc_snd_runmusic(apr_pool_t* pool) {
    return start_player(pool).wrap("Cannot run music engine.");
}

zavkl_error_t* zavmsc_snd_terminate(void) {
    if (!is_initialized()) return nullptr;
    // The player uses the System, so it must be gone before that is closed.
    stop_player();
    snd_status = (snd_status & ~ZAVMSC_SND_INITIALIZED) | ZAVMSC_SND_TERMINATED;
    return close_system().wrap("Cannot terminate sound engine.");
}

zavkl_error_t* zavmsc_snd_setmusic(const void* data, int32_t size) {
    // Plays on the calling thread and returns when the tune has ended.
    return play(data, size).wrap("Cannot play music.");
}

void* zavmsc_snd_music_session(apr_thread_t* thread, void*) {
    if (ZavmscLog) {
        const int number = static_cast<int>(reinterpret_cast<intptr_t>(thread));
        zavkl_log_printf(ZavmscLog, "Starting music session %d...\n", number);
    }
    while (!stop_requested) {
        // A pass in which nothing was played, because no tune is enabled or the first one failed,
        // is followed by a wait. Without it this loop would spin.
        if (!play_pass()) wait_one_period();
    }
    return nullptr;
}
