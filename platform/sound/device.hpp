// ALSA's default playback device, taking interleaved 16-bit stereo.
#pragma once

extern "C" {  // ALSA leaves a few of its declarations outside its own such block
#include <alsa/asoundlib.h>
}

#include <atomic>
#include <cstdint>
#include <span>

namespace zav::sound {

inline constexpr int kFrameRate = 44100;
inline constexpr size_t kSamplesPerFrame = 2;

// For one thread at a time. It prints nothing: its results are the whole report.
class Device {
public:
    Device() = default;
    Device(const Device&) = delete;
    ~Device() { close(); }

    bool open();
    void close();

    // Waits for room as long as it takes, unless `cancelled` turns true. False when the device has failed.
    bool write(std::span<const int16_t> samples, const std::atomic<bool>& cancelled);

    // Has what was written played, even if it is less than the device likes to start with.
    void flush();

private:
    snd_pcm_t* pcm_ = nullptr;
};

}  // namespace zav::sound
