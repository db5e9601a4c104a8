// The sound layer: plays tracker modules (XM, MOD, S3M) from memory on the default output device.
//
// A System mixes on a thread of its own. Once it is initialised, any thread may create, play, test and
// release Sounds; all of them must be released before the System is.
#pragma once

#include <cstddef>
#include <cstdint>

// Named outside the namespace because a C header hands it out.
struct zav_sound_system_t;

namespace zav::sound {

using System = zav_sound_system_t;
struct Sound;
struct Channel;

enum FMOD_RESULT : int {
    FMOD_OK = 0,
    kInvalidArgument = 1,
    kOutOfResources = 2,
    kWrongState = 3,
    kNoDevice = 4,
    kDeviceFailed = 5,
    kBadModule = 6,
    FMOD_ERR_CHANNEL_STOLEN = 11,
    FMOD_ERR_INVALID_HANDLE = 36,
};

const char* result_text(FMOD_RESULT result);

inline constexpr unsigned kVersion = 0x44464;

inline constexpr unsigned FMOD_INIT_NORMAL = 0;
inline constexpr int FMOD_CHANNEL_FREE = -1;

// The mode of a Sound. The first two are required; the others ask for nothing that is not done anyway.
inline constexpr unsigned FMOD_LOOP_OFF = 0x1;
inline constexpr unsigned FMOD_OPENMEMORY = 0x800;
inline constexpr unsigned FMOD_HARDWARE = 0x20;
inline constexpr unsigned FMOD_ACCURATETIME = 0x4000;

struct FMOD_CREATESOUNDEXINFO {
    int32_t cbsize;   // of this record
    uint32_t length;  // of the module, in bytes
    std::byte reserved[208];
};

FMOD_RESULT FMOD_System_Create(System** system);
FMOD_RESULT FMOD_System_GetVersion(System* system, unsigned* version);

// Opens the device and starts mixing up to that many Sounds at once. There are no flags and no driver data.
FMOD_RESULT FMOD_System_Init(System* system, int channels, unsigned flags, void* driver_data);

// Only checks the handle: the mixer needs no help from its caller.
FMOD_RESULT FMOD_System_Update(System* system);

// Silences every Sound and closes the device. Releasing a System closes it too.
FMOD_RESULT FMOD_System_Close(System* system);
FMOD_RESULT FMOD_System_Release(System* system);

// The bytes are not needed after the call.
FMOD_RESULT FMOD_System_CreateSound(System* system, const void* module, unsigned mode,
                                    const FMOD_CREATESOUNDEXINFO* info, Sound** sound);
FMOD_RESULT FMOD_Sound_Release(Sound* sound);

// Plays the Sound once from its beginning, on FMOD_CHANNEL_FREE and not paused. When all channels are
// busy, the one that has played longest is stolen. The Channel lives as long as the Sound.
FMOD_RESULT FMOD_System_PlaySound(System* system, int index, Sound* sound, bool paused, Channel** channel);

// The result tells what cut the Sound short, if anything did.
FMOD_RESULT FMOD_Channel_IsPlaying(Channel* channel, bool* playing);

}  // namespace zav::sound
