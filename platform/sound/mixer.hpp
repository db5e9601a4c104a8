// The thread that renders the playing modules, adds them up and feeds the device.
#pragma once

#include <pthread.h>
#include <xmp.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/sound/device.hpp"
#include "platform/sound/sound.hpp"

namespace zav::sound {

class Mixer;

// One module's place in a mixer. The mixer's mutex guards the module's position and `outcome`.
struct Channel {
    Mixer* mixer;
    xmp_context module;
    FMOD_RESULT outcome = FMOD_OK;
};

class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    ~Mixer() { close(); }

    // Nothing else may use the mixer during these two.
    FMOD_RESULT open(size_t channels);
    void close();

    FMOD_RESULT play(Channel& channel);
    FMOD_RESULT test(const Channel& channel, bool* playing);

    // On return the mixer is done with the channel's module.
    void remove(Channel& channel);

private:
    using Block = std::array<int16_t, 1024 * kSamplesPerFrame>;

    bool is_open() const { return capacity_ > 0; }
    void run();
    void render(Block& mix);

    Device device_;
    pthread_t thread_{};
    size_t capacity_ = 0;

    std::mutex mutex_;
    std::condition_variable woken_;
    std::atomic<bool> closing_ = false;
    std::vector<Channel*> playing_;  // oldest first
};

}  // namespace zav::sound
