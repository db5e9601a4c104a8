// The mixer holds its mutex while it renders a block and not while the device takes it, so other threads
// never wait for the sound card. The device sets the pace; with nothing to play the thread sleeps.
#include "platform/sound/mixer.hpp"

#include <algorithm>

namespace zav::sound {
namespace {

// The formats put each voice fully left or right, which is tiring to hear.
constexpr int kStereoSeparationPercent = 40;

int16_t add_saturating(int a, int b) {
    return static_cast<int16_t>(std::clamp(a + b, INT16_MIN, INT16_MAX));
}

}  // namespace

FMOD_RESULT Mixer::open(size_t channels) {
    if (is_open()) return kWrongState;
    if (!device_.open()) return kNoDevice;
    closing_ = false;
    const auto start = [](void* mixer) -> void* {
        static_cast<Mixer*>(mixer)->run();
        return nullptr;
    };
    if (pthread_create(&thread_, nullptr, start, this) != 0) {
        device_.close();
        return kOutOfResources;
    }
    capacity_ = channels;
    return FMOD_OK;
}

void Mixer::close() {
    if (!is_open()) return;
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        playing_.clear();
    }
    woken_.notify_one();
    pthread_join(thread_, nullptr);
    device_.close();
    capacity_ = 0;
}

FMOD_RESULT Mixer::play(Channel& channel) {
    if (!is_open()) return kWrongState;
    remove(channel);
    if (xmp_start_player(channel.module, kFrameRate, /*format=*/0) != 0) return kOutOfResources;
    xmp_set_player(channel.module, XMP_PLAYER_MIX, kStereoSeparationPercent);

    const std::lock_guard lock(mutex_);
    if (playing_.size() == capacity_) {
        playing_.front()->outcome = FMOD_ERR_CHANNEL_STOLEN;
        playing_.erase(playing_.begin());
    }
    channel.outcome = FMOD_OK;
    playing_.push_back(&channel);
    woken_.notify_one();
    return FMOD_OK;
}

FMOD_RESULT Mixer::test(const Channel& channel, bool* playing) {
    const std::lock_guard lock(mutex_);
    *playing = std::ranges::count(playing_, &channel) > 0;
    return channel.outcome;
}

void Mixer::remove(Channel& channel) {
    const std::lock_guard lock(mutex_);
    std::erase(playing_, &channel);
}

void Mixer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        woken_.wait(lock, [this] { return closing_ || !playing_.empty(); });
        if (closing_) return;
        Block mix{};
        render(mix);
        const bool is_last = playing_.empty();

        lock.unlock();
        const bool written = device_.write(mix, closing_);
        if (is_last) device_.flush();
        lock.lock();

        if (written) continue;
        for (Channel* channel : playing_) channel->outcome = kDeviceFailed;
        playing_.clear();
    }
}

// Adds the next block of every module, and drops those that have ended.
void Mixer::render(Block& mix) {
    std::erase_if(playing_, [&mix](Channel* channel) {
        Block block;
        if (xmp_play_buffer(channel->module, block.data(), sizeof block, /*loops=*/1) != 0) return true;
        std::ranges::transform(mix, block, mix.begin(), add_saturating);
        return false;
    });
}

}  // namespace zav::sound
