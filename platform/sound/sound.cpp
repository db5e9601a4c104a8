// The layer's calls: they check what they are given, libxmp reads the modules, and the mixer plays them.
#include "platform/sound/sound.hpp"

#include <memory>
#include <new>

#include "platform/sound/mixer.hpp"

struct zav_sound_system_t {
    zav::sound::Mixer mixer;
};

namespace zav::sound {

struct Sound {
    explicit Sound(Mixer& mixer) : channel{&mixer, xmp_create_context()} {}
    Sound(const Sound&) = delete;

    ~Sound() {
        channel.mixer->remove(channel);
        if (channel.module) xmp_free_context(channel.module);  // ends the player and frees the module too
    }

    Channel channel;
};

const char* result_text(FMOD_RESULT result) {
    switch (result) {
        case FMOD_OK: return "No error.";
        case kInvalidArgument: return "An argument is missing or not supported.";
        case kOutOfResources: return "There is not enough memory, or no thread can be started.";
        case kWrongState: return "The sound system is not open, or is open already.";
        case kNoDevice: return "No sound device can be opened.";
        case kDeviceFailed: return "The sound device has stopped taking samples.";
        case kBadModule: return "The data is not a tracker module, or is damaged.";
        case FMOD_ERR_CHANNEL_STOLEN: return "The channel was given to a later sound.";
        case FMOD_ERR_INVALID_HANDLE: return "The handle stands for no system, sound or channel.";
    }
    return "Unknown error.";
}

FMOD_RESULT FMOD_System_Create(System** system) {
    *system = new (std::nothrow) System;
    return *system ? FMOD_OK : kOutOfResources;
}

FMOD_RESULT FMOD_System_GetVersion(System* system, unsigned* version) {
    if (!system) return FMOD_ERR_INVALID_HANDLE;
    *version = kVersion;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_Init(System* system, int channels, unsigned flags, void* driver_data) {
    if (!system) return FMOD_ERR_INVALID_HANDLE;
    if (channels < 1 || flags != FMOD_INIT_NORMAL || driver_data) return kInvalidArgument;
    return system->mixer.open(channels);
}

FMOD_RESULT FMOD_System_Update(System* system) {
    return system ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT FMOD_System_Close(System* system) {
    if (!system) return FMOD_ERR_INVALID_HANDLE;
    system->mixer.close();
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_Release(System* system) {
    if (!system) return FMOD_ERR_INVALID_HANDLE;
    delete system;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_CreateSound(System* system, const void* module, unsigned mode,
                                    const FMOD_CREATESOUNDEXINFO* info, Sound** sound) {
    if (!system) return FMOD_ERR_INVALID_HANDLE;
    if ((mode & ~(FMOD_HARDWARE | FMOD_ACCURATETIME)) != (FMOD_LOOP_OFF | FMOD_OPENMEMORY))
        return kInvalidArgument;
    if (!module || !info || info->cbsize != sizeof *info || info->length == 0) return kInvalidArgument;

    std::unique_ptr<Sound> created(new (std::nothrow) Sound(system->mixer));
    if (!created || !created->channel.module) return kOutOfResources;
    if (xmp_load_module_from_memory(created->channel.module, module, info->length) != 0) return kBadModule;
    *sound = created.release();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_Release(Sound* sound) {
    if (!sound) return FMOD_ERR_INVALID_HANDLE;
    delete sound;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_PlaySound(System* system, int index, Sound* sound, bool paused, Channel** channel) {
    if (!system || !sound || sound->channel.mixer != &system->mixer) return FMOD_ERR_INVALID_HANDLE;
    if (index != FMOD_CHANNEL_FREE || paused) return kInvalidArgument;
    const FMOD_RESULT result = system->mixer.play(sound->channel);
    if (result == FMOD_OK) *channel = &sound->channel;
    return result;
}

FMOD_RESULT FMOD_Channel_IsPlaying(Channel* channel, bool* playing) {
    *playing = false;
    return channel ? channel->mixer->test(*channel, playing) : FMOD_ERR_INVALID_HANDLE;
}

}  // namespace zav::sound
