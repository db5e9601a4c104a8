// The player is heard through ALSA's file device, which takes samples as fast as they come.
#include <sys/stat.h>
#include <zavmsc/music.h>

#include <cmath>
#include <fstream>
#include <set>
#include <span>
#include <thread>

#include "tests/support/support.hpp"

extern zavmsc_track_t ProbeTunes[];  // probe.tune as MOD, S3M and XM

// Stands in for APR's, so that the player's seconds pass twenty times as fast.
[[gnu::visibility("default")]] void apr_sleep(apr_interval_time_t microseconds) {
    // A second of the player's waiting takes 50 ms here. The function has to be visible outside
    // the program for a shared library to bind to it instead of APR's.
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds / 20));
}

namespace zav::test {
namespace {

using namespace std::chrono_literals;
using namespace testing;

constexpr size_t kFrameRate = 44100;
// Two channels of 16 bits make 4 bytes a frame, so 176400 bytes a second.
constexpr size_t kBytesPerSecond = kFrameRate * 2 * sizeof(int16_t);

// The table ends with an entry that has no title, and the span leaves that entry out.
std::span<zavmsc_track_t> tracks_of(zavmsc_track_t* table) {
    size_t count = 0;
    while (table[count].title) ++count;
    return {table, count};
}

// In hertz, from the rising zero crossings; 0 for silence.
double pitch_of(std::span<const int> samples) {
    std::vector<size_t> crossings;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push_back(i);
    }
    // Without two crossings there is no whole period to measure, and the division below would have
    // nothing to divide by.
    if (crossings.size() < 2) return 0;
    // A number of crossings encloses one period fewer. Crossings at 100, 200 and 300 are two
    // periods in 200 frames, which makes 2 * 44100 / 200 = 441 Hz. The incomplete periods at both
    // ends do not count.
    return (crossings.size() - 1.0) * kFrameRate / (crossings.back() - crossings.front());
}

// Tests change the built-in table in place, because that is the table the player reads. The
// fixture copies it first and puts it back afterwards, so that no test sees another's changes.
class Music : public Test {
protected:
    Music() : stored_(table_.begin(), table_.end()) {
        EXPECT_OK(zavkl_log_create(&log_, directory_.path("log").c_str(), pool_.get()));
    }

    ~Music() override {
        // Stops the player before the table is restored and before the log, the pool and the
        // directory go away, since a tune may still be playing when a test ends.
        EXPECT_OK(zavmsc_snd_terminate());
        std::ranges::copy(stored_, table_.begin());
    }

    // ALSA reads its configuration again when the file's name has changed.
    void configure(const std::string& configuration) {
        const std::string path = directory_.write("alsa" + std::to_string(++configurations_), configuration);
        setenv("ALSA_CONFIG_PATH", path.c_str(), true);
    }

    void start_engine(const std::string& output = "/dev/null") {
        // ALSA's file device writes the raw samples to the output and passes them on to a null
        // device, which does not hold them back as a sound card would.
        configure("pcm.default { type file; format raw; file \"" + output + "\"; slave.pcm { type null } }");
        ASSERT_OK(zavmsc_snd_init(nullptr, log_));
    }

    // Left plus right, for each frame.
    std::vector<int> record(const zavmsc_track_t& track) {
        start_engine(directory_.path("samples"));
        // Returns only when the tune is over, so the engine can be shut down right after it.
        EXPECT_OK(zavmsc_snd_setmusic(track.data, track.size));
        // The device must be closed before the file is read, or the last samples might be missing.
        // Each recording uses the same file, which therefore has to hold the latest tune alone.
        EXPECT_OK(zavmsc_snd_terminate());
        const std::string bytes = directory_.read("samples");
        const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
        std::vector<int> frames(bytes.size() / (2 * sizeof *samples));
        // The sum of two 16-bit samples always fits in an int, so loud passages do not wrap
        // around.
        for (size_t i = 0; i < frames.size(); ++i) frames[i] = samples[2 * i] + samples[2 * i + 1];
        return frames;
    }

    // What follows the prefix in the lines of the log that have it.
    std::vector<std::string> logged(std::string_view prefix = "Playing music ") const {
        // Reads the log afresh at each call, for the player may have added to it in the meantime.
        std::vector<std::string> found;
        std::istringstream lines(directory_.read("log"));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
        }
        return found;
    }

    // Polls the log until so many tunes have been announced. The deadline turns a player that
    // hangs into a failure, but the assertion only leaves this function.
    void await_tunes(size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (logged().size() < count) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(2ms);
        }
    }

    // Keeps the titles.
    void shorten_tunes() {
        // Each entry gets the data of the first probe tune, which lasts about four seconds. The
        // titles stay different, and the log can still tell the order.
        for (zavmsc_track_t& track : table_) {
            track.data = ProbeTunes->data;
            track.size = ProbeTunes->size;
        }
    }

    // Refers to the built-in table itself. It is declared before the stored copy, which is made
    // from it.
    const std::span<zavmsc_track_t> table_ = tracks_of(BuiltinMusic);
    const std::vector<zavmsc_track_t> stored_;
    const ScratchDirectory directory_;
    const Pool pool_ = new_pool();
    zavkl_log_t* log_ = nullptr;
    int configurations_ = 0;
};

TEST_F(Music, EachFormatSoundsThePitchOfItsNotes) {
    // The notes of the probe tune in their order, with 0 for a rest.
    constexpr double kHertz[] = {440.00, 554.37, 0, 233.08, 82.41, 392.00, 0, 987.77};
    constexpr size_t kStep = kFrameRate / 2;
    for (const zavmsc_track_t& track : tracks_of(ProbeTunes)) {
        SCOPED_TRACE(&track - ProbeTunes);
        const std::vector<int> frames = record(track);
        // Eight steps of 22050 frames make 176400, and a fifth of a step, 4410 frames, may be
        // missing or left over.
        ASSERT_NEAR(frames.size(), std::size(kHertz) * kStep, kStep / 5);
        for (size_t i = 0; i < std::size(kHertz); ++i) {
            // Listens only to the middle half of each step, which for the first one is frames 5512
            // to 16536. The change from note to note stays outside, even if the steps are slightly
            // shifted.
            const double pitch = pitch_of(std::span(frames).subspan(i * kStep + kStep / 4, kStep / 2));
            // For a rest the tolerance is 0 as well, so nothing but silence passes.
            EXPECT_NEAR(pitch, kHertz[i], kHertz[i] * 0.007) << i;  // an eighth of a semitone
        }
    }
}

TEST_F(Music, BuiltInTunesAreAudibleInAllThreeFormats) {
    std::set<std::string_view> formats;
    for (const zavmsc_track_t& track : table_) {
        const std::string_view bytes(static_cast<const char*>(track.data), track.size);
        // Each format has its mark at a fixed place. A tune has to be at least 1080 bytes long,
        // because substr throws if it starts beyond the end.
        for (const auto& [at, mark] : {std::pair{0, "Extended Module: "}, {1080, "M.K."}, {44, "SCRM"}}) {
            if (bytes.substr(at).starts_with(mark)) formats.insert(mark);
        }
        const std::vector<int> frames = record(track);
        // Stops here on an empty recording too, which has no maximum to look at.
        ASSERT_THAT(frames.size() / kFrameRate, AllOf(Ge(20u), Le(60u))) << track.title;
        // The upper limit is reached only when both channels are at full scale in the same frame.
        EXPECT_THAT(std::ranges::max(frames), AllOf(Gt(4000), Lt(2 * INT16_MAX))) << track.title;
    }
    EXPECT_EQ(formats.size(), 3u);
}

TEST_F(Music, APassPlaysEveryTuneOnceInTheOrderOfItsKeys) {
    shorten_tunes();
    start_engine();
    const time_t started = time(nullptr);
    ASSERT_OK(zavmsc_snd_runmusic(pool_.get()));
    // A second call while the music runs must not start another session, as the log shows below.
    ASSERT_OK(zavmsc_snd_runmusic(pool_.get()));
    await_tunes(2 * table_.size());
    // The player has to be silent before the shuffles are repeated: rand() has one state for the
    // whole process, and both would draw from it.
    ASSERT_OK(zavmsc_snd_terminate());
    EXPECT_THAT(logged("Starting music session "), SizeIs(1));

    std::set<std::vector<std::string>> shuffles;  // one for each second in which a pass may have begun
    for (time_t seed = started; seed <= time(nullptr); ++seed) {
        // Repeats what a pass does: seed with the current second, draw one key for each track in
        // the order of the table, and play from the highest key down. The second of the start is
        // not known exactly, so each one up to now is tried.
        srand(seed);
        std::map<int, std::string, std::greater<>> by_key;
        for (const zavmsc_track_t& track : table_) by_key[rand()] = "'" + std::string(track.title) + "'";
        std::vector<std::string> order;
        for (const auto& [key, title] : by_key) order.push_back(title);
        shuffles.insert(order);
    }
    const std::vector<std::string> titles = logged();
    // The two iterators are the starts of the first and the second pass. Tunes of a third pass, if
    // it has begun, are ignored.
    for (const auto pass : {titles.begin(), titles.begin() + table_.size()}) {
        EXPECT_THAT(shuffles, Contains(std::vector(pass, pass + table_.size())));
    }
}

TEST_F(Music, APassThatPlaysNothingWaits) {
    for (zavmsc_track_t& track : table_) track.enabled = 0;
    // The only track left to play has nine bytes of text for its data, which is no module in any
    // format.
    table_[1] = {"Broken", "no module", 9, 0, 0, 1};
    start_engine();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_OK(zavmsc_snd_runmusic(pool_.get()));
    await_tunes(3);
    // Three attempts have two waits between them. Each is a second for the player and 50 ms here;
    // without them it would try again in a busy loop.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2 * 50ms);
    ASSERT_OK(zavmsc_snd_terminate());
    EXPECT_THAT(logged(), Each("'Broken'"));
    EXPECT_FALSE(table_[1].played);
}

TEST_F(Music, StopsInMidTuneAndStartsAgain) {
    const std::string pipe = directory_.path("speaker");
    ASSERT_EQ(mkfifo(pipe.c_str(), S_IRWXU), 0);
    // The second round shows that the engine can be started again after it was stopped in the
    // middle of a tune.
    for (size_t round = 1; round <= 2; ++round) {
        // Listens not much faster than a sound card, until the device is closed.
        std::atomic<size_t> heard = 0;
        std::thread listener([&] {
            // Opening the pipe blocks until the device opens the other end, so the listener needs
            // its own thread and starts before the engine.
            std::ifstream speaker(pipe, std::ios::binary);
            // A block is a twentieth of a second of sound, 8820 bytes, and takes at least 20 ms.
            // So the tune runs at no more than two and a half times its speed, and the pipe holds
            // the player back.
            for (char block[kBytesPerSecond / 20]; speaker.read(block, sizeof block); heard += sizeof block) {
                std::this_thread::sleep_for(20ms);
            }
        });
        start_engine(pipe);
        EXPECT_OK(zavmsc_snd_runmusic(pool_.get()));
        while (heard == 0) std::this_thread::sleep_for(2ms);
        EXPECT_OK(zavmsc_snd_terminate());
        // The thread ends when reading fails at the end of the pipe, which comes once the engine
        // has closed the device.
        listener.join();

        // The built-in tunes last 20 seconds or more, so less than 10 seconds of sound means that
        // the tune was cut short.
        EXPECT_LT(heard, 10 * kBytesPerSecond);
        // The log carries on over both rounds, with one tune begun in each.
        EXPECT_THAT(logged(), SizeIs(round));
        EXPECT_THAT(table_, Each(Field(&zavmsc_track_t::played, 0)));
        EXPECT_EQ(snd_status, ZAVMSC_SND_TERMINATED);
        EXPECT_EQ(fmod_system, nullptr);
    }
}

TEST_F(Music, AMissingDeviceIsReportedByTheChainAlone) {
    configure("");
    // ALSA prints its own messages to the error output unless told otherwise. Here they must not
    // appear: the returned errors are to say it all.
    internal::CaptureStderr();
    EXPECT_EQ(printed(zavmsc_snd_init(nullptr, log_)),
              "Error: Cannot init sound engine. \nError: FMOD error! (4) No sound device can be opened. \n");
    EXPECT_EQ(internal::GetCapturedStderr(), "");
    EXPECT_EQ(printed(zavmsc_snd_runmusic(pool_.get())),
              "Error: Cannot run music engine. \nError: Sound engine is not initialized. \n");
    EXPECT_THAT(printed(zavmsc_snd_setmusic(ProbeTunes->data, ProbeTunes->size)),
                HasSubstr("Cannot play music."));

    start_engine();
    // Initialising a running engine succeeds and changes nothing: the null log does not replace
    // the first one.
    EXPECT_OK(zavmsc_snd_init(nullptr, nullptr));
    EXPECT_EQ(ZavmscLog, log_);
}

TEST_F(Music, BadModulesAndAFailingDeviceAreErrors) {
    // The device opens normally and fails only when samples are written to it, so the bad modules
    // below are refused for their data, and the good one at the end for the device.
    start_engine("/dev/full");
    const auto expect_failure = [](const void* data, int32_t size, const char* reason) {
        EXPECT_THAT(printed(zavmsc_snd_setmusic(data, size)),
                    AllOf(StartsWith("Error: Cannot play music. \n"), HasSubstr(reason)));
    };
    expect_failure(nullptr, 1, "argument");
    expect_failure(ProbeTunes->data, -1, "argument");
    // The temporary string lives until the call has returned.
    expect_failure(std::string(5000, '\xAA').c_str(), 5000, "damaged");
    for (const zavmsc_track_t& track : tracks_of(ProbeTunes)) {
        const auto* bytes = static_cast<const char*>(track.data);
        // The copy is exactly 100 bytes long, so a decoder that trusts the sizes in the header
        // would read outside the allocation, where a memory checker can notice it.
        expect_failure(std::vector(bytes, bytes + 100).data(), 100, "damaged");
    }
    expect_failure(ProbeTunes->data, ProbeTunes->size, "stopped taking samples");
}

}  // namespace
}  // namespace zav::test
