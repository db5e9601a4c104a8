// The device is opened without blocking, so that neither a busy one nor a stalled one can hold up the host.
#include "platform/sound/device.hpp"

#include <utility>

namespace zav::sound {
namespace {

constexpr unsigned kLatencyMicroseconds = 250'000;
constexpr int kWaitMilliseconds = 50;

// Keeps ALSA from explaining this thread's failures on standard error, in a dozen lines each.
class Quiet {
public:
    Quiet()
        : previous_(
              snd_lib_error_set_local([](const char*, int, const char*, int, const char*, va_list) {})) {}
    Quiet(const Quiet&) = delete;
    ~Quiet() { snd_lib_error_set_local(previous_); }

private:
    snd_local_error_handler_t previous_;
};

}  // namespace

bool Device::open() {
    const Quiet quiet;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    pcm_ = pcm;
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, kSamplesPerFrame,
                           kFrameRate,
                           /*soft_resample=*/true, kLatencyMicroseconds) < 0) {
        close();
    }
    return pcm_ != nullptr;
}

void Device::close() {
    const Quiet quiet;
    if (pcm_) snd_pcm_close(std::exchange(pcm_, nullptr));
}

bool Device::write(std::span<const int16_t> samples, const std::atomic<bool>& cancelled) {
    const Quiet quiet;
    while (!samples.empty() && !cancelled) {
        const snd_pcm_sframes_t frames =
            snd_pcm_writei(pcm_, samples.data(), samples.size() / kSamplesPerFrame);
        if (frames > 0) {
            samples = samples.subspan(frames * kSamplesPerFrame);
        } else if (frames == 0 || frames == -EAGAIN) {
            snd_pcm_wait(pcm_, kWaitMilliseconds);
        } else if (snd_pcm_recover(pcm_, frames, /*silent=*/true) < 0) {  // it runs dry between tunes
            return false;
        }
    }
    return true;
}

void Device::flush() {
    const Quiet quiet;
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm_);
}

}  // namespace zav::sound
