// The timed message, the sound helper and the position helper.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dialogs/KvHelpers.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"
#include "support/SoundSink.h"

using namespace rt;
using Clock = std::chrono::steady_clock;

namespace {

// A WAV file in the run directory that serves as a known sound.
std::string Crash() { return std::string(KV_RUN_DIR) + "/bCrash.wav"; }

// Milliseconds since t, as a fraction, for timing checks.
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

}  // namespace

TEST(KvCalc, TopDownBecomesBottomUp)
{
    auto window = std::make_shared<XbpDialog>();
    window->create(AppDesktop(), {}, Point{0, 0}, Size{400, 400});
    auto da = std::make_shared<XbpStatic>();
    da->create(window->drawingArea(), {}, Point{5, 5}, Size{200, 300});
    struct Case {
        Point in, out;
    } cases[] = {{{10, 0}, {10, 300}}, {{10, 300}, {10, 0}}, {{0, 120}, {0, 180}}, {{5, 400}, {5, -100}}};
    // KvCalc flips y within the 300-pixel height of da and leaves x alone: y' = 300 - y, so 120
    // becomes 180. Points outside the part are not clamped, so 400 becomes -100.
    for (const Case& c : cases) EXPECT_EQ(kv::KvCalc(da, c.in), c.out) << c.in.x << "," << c.in.y;
    window->destroy();
}

TEST(KvPlayWav, PlaysTheCrashIntoTheDeviceAndReturnsAtOnce)
{
    kvtest::SoundSink sink(kvtest::SoundSink::File);
    std::ifstream in(Crash(), std::ios::binary);
    const auto source = ReadWav(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(source);
    // Seconds = data bytes / bytes per second; for example, 44100 Hz, 2 channels and 16 bits give
    // 176400 bytes a second.
    const double seconds = double(source->data.size()) / (source->rate * source->channels * source->bits / 8);

    const auto start = Clock::now();
    EXPECT_TRUE(kv::KvPlayWav(Crash()));
    // Sooner than the sound lasts: the call does not wait for it.
    EXPECT_LT(MsSince(start), seconds * 1000);
    // Waits for playback to finish before the sink is read.
    ASSERT_TRUE(kvtest::SoundEnded());
    const auto played = sink.played();
    ASSERT_TRUE(played);
    EXPECT_EQ(played->rate, source->rate);
    EXPECT_EQ(played->channels, source->channels);
    EXPECT_EQ(played->data, source->data);
}

TEST(KvPlayWav, MissingFileAndNoDeviceAreSilent)
{
    {
        kvtest::SoundSink sink(kvtest::SoundSink::File);
        // A missing file and an empty path still return true, and nothing is played.
        EXPECT_TRUE(kv::KvPlayWav(std::string(KV_RUN_DIR) + "/NoSuchSound.wav"));
        EXPECT_TRUE(kv::KvPlayWav(""));
        EXPECT_FALSE(SoundPlaying());
        EXPECT_FALSE(sink.played());
    }
    // With no sound device the call still returns true, and the desktop has no new child, so no
    // box reports the failure.
    kvtest::SoundSink none(kvtest::SoundSink::NoDevice);
    EXPECT_TRUE(kv::KvPlayWav(Crash()));
    EXPECT_TRUE(kvtest::SoundEnded(2000));
    EXPECT_TRUE(AppDesktop()->childList().empty());  // no message box either
}

TEST(KvShowMsg, WaitsTheTimeAskedAndLeavesNothingBehind)
{
    auto app = std::make_shared<XbpDialog>();
    app->create(AppDesktop(), {}, Point{10, 20}, Size{780, 600});
    SetAppWindow(app);
    const auto before = AppDesktop()->childList();
    // Waits are scaled by 0.2, so 0.5 seconds must take at least 100 ms and 2 seconds at least 400
    // ms.
    SetTimeScale(0.2);
    struct Case {
        double seconds, atLeastMs;
    } cases[] = {{0, 0}, {0.5, 100}, {2, 400}};
    for (const Case& c : cases) {
        const auto start = Clock::now();
        EXPECT_TRUE(kv::KvShowMsg("Saved", c.seconds));
        EXPECT_GE(MsSince(start), c.atLeastMs) << c.seconds;
        // The message window is gone once the call returns.
        EXPECT_EQ(AppDesktop()->childList(), before);
    }
    // Times past the longest wait, shrunk to be seen: the longest wait, not
    // one that wrapped round to nothing; no number is no wait.
    SetTimeScale(1e-8);
    // The first two times are beyond the longest wait, so they must still take the capped wait (at
    // least 150 ms at this scale) and not wrap round to nothing. NaN and -5 carry no minimum.
    const Case huge[] = {{21474837, 150}, {HUGE_VAL, 150}, {NAN, 0}, {-5, 0}};
    for (const Case& c : huge) {
        const auto start = Clock::now();
        EXPECT_TRUE(kv::KvShowMsg("Saved", c.seconds));
        EXPECT_GE(MsSince(start), c.atLeastMs) << c.seconds;
    }
    SetTimeScale(1);
    app->destroy();
}
