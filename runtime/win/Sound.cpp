/*
 * Plays WAVE files on a single worker thread that starts with the first request. PlaySoundA turns
 * the virtual path into a native one and passes it to the one Player. Each start raises a
 * generation number, and playOn checks that number between writes, so a newer request cuts the
 * current sound short. The ALSA library is opened with dlopen once; if it or any needed symbol is
 * missing, every sound is silence. A synchronous call waits until the player has finished its own
 * generation.
 */
#include "win/Sound.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "sys/Paths.h"

namespace rt {

namespace {

// Installed as ALSA's error handler so that the library prints nothing.
void silentAlsa(const char*, int, const char*, int, const char*, ...) {}

// The sound library, loaded at the first sound rather than at every start;
// null when the system has none.
struct Alsa {
    decltype(&snd_lib_error_set_handler) errorHandler;
    decltype(&snd_pcm_open) open;
    decltype(&snd_pcm_set_params) setParams;
    decltype(&snd_pcm_writei) writei;
    decltype(&snd_pcm_wait) wait;
    decltype(&snd_pcm_recover) recover;
    decltype(&snd_pcm_nonblock) nonblock;
    decltype(&snd_pcm_drain) drain;
    decltype(&snd_pcm_drop) drop;
    decltype(&snd_pcm_close) close;
};

const Alsa* alsa()
{
    // A function-local static is set up once, even when threads race; a failed load is kept as
    // nullopt and never tried again.
    static const std::optional<Alsa> loaded = []() -> std::optional<Alsa> {
        void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return std::nullopt;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            // Casts the dlsym result to the member's own pointer type; one missing symbol makes
            // `all` false, and then the whole library is refused.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            all = all && fn;
        };
        Alsa a{};
        get(a.errorHandler, "snd_lib_error_set_handler");
        get(a.open, "snd_pcm_open");
        get(a.setParams, "snd_pcm_set_params");
        get(a.writei, "snd_pcm_writei");
        get(a.wait, "snd_pcm_wait");
        get(a.recover, "snd_pcm_recover");
        get(a.nonblock, "snd_pcm_nonblock");
        get(a.drain, "snd_pcm_drain");
        get(a.drop, "snd_pcm_drop");
        get(a.close, "snd_pcm_close");
        if (!all) return std::nullopt;
        a.errorHandler(silentAlsa);
        return a;
    }();
    return loaded ? &*loaded : nullptr;
}

// Plays one sound on the default device; stops early when `cancelled` says so.
// Every failure ends in silence; answers whether it was played whole.
bool playOn(const WavSound& s, const std::function<bool()>& cancelled)
{
    const Alsa* lib = alsa();
    if (!lib) return false;
    // ReadWavFile only gives 8, 16, 24 or 32 bits, so every other case here is 32.
    const snd_pcm_format_t format = s.bits == 8    ? SND_PCM_FORMAT_U8
                                    : s.bits == 16 ? SND_PCM_FORMAT_S16_LE
                                    : s.bits == 24 ? SND_PCM_FORMAT_S24_3LE
                                                   : SND_PCM_FORMAT_S32_LE;
    snd_pcm_t* pcm = nullptr;
    // Never wait for a device that is busy or missing.
    if (lib->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    // For example, 2 channels of 16 bits make 4 bytes a frame.
    const unsigned frameBytes = unsigned(s.channels * s.bits / 8);
    // The 1 allows resampling, and 200000 µs asks for 0.2 s of latency.
    if (lib->setParams(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(s.channels), unsigned(s.rate), 1,
                           200000) < 0) {
        lib->close(pcm);
        return false;
    }
    const snd_pcm_uframes_t total = s.data.size() / frameBytes;
    snd_pcm_uframes_t done = 0;
    int idle = 0;  // waits of 100 ms without progress
    while (done < total && !cancelled()) {
        // writei counts in frames, so the byte offset is done × frameBytes.
        const snd_pcm_sframes_t n = lib->writei(pcm, s.data.data() + done * frameBytes, total - done);
        if (n > 0) {
            done += snd_pcm_uframes_t(n);
            idle = 0;
        } else if (n == -EAGAIN) {
            // wait answers 0 on a timeout; 21 timeouts in a row, about two seconds with no frame
            // taken, give up.
            if (lib->wait(pcm, 100) == 0 && ++idle > 20) break;  // a device that stopped taking samples
        } else if (lib->recover(pcm, int(n), 1) < 0) {
            break;
        }
    }
    // Checks `cancelled` again, so a request that came after the last write still drops the sound.
    const bool whole = done == total && !cancelled();
    if (whole) {
        // In non-blocking mode drain would not wait for the queued samples, so the handle is made
        // blocking first.
        lib->nonblock(pcm, 0);
        lib->drain(pcm);
    } else {
        lib->drop(pcm);
    }
    lib->close(pcm);
    return whole;
}

// One thread plays the sounds, one at a time; a new request ends the one playing.
class Player {
public:
    // Raising the generation makes a sound that is playing see itself cancelled; quit wakes the
    // thread and every waiter.
    ~Player()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            ++m_generation;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    // Answers the request's number.
    std::uint64_t start(std::string path)
    {
        std::lock_guard lock(m_mutex);
        m_next = std::move(path);
        // An empty path still becomes a request: run finishes it at once, and that ends the sound
        // before it.
        m_playing = !m_next->empty();
        if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        m_wake.notify_all();
        // run reads m_generation under this same lock, so its `mine` is this number. Two starts
        // before run wakes leave only the later path; the earlier number is never finished as
        // itself.
        return ++m_generation;
    }

    // Waits until request `generation` ended; answers whether it was played whole.
    bool wait(std::uint64_t generation)
    {
        std::unique_lock lock(m_mutex);
        // This also returns once a later request has finished; m_finished then differs, and the
        // answer is false.
        m_wake.wait(lock, [&] { return m_finished >= generation || m_quit; });
        return m_finished == generation && m_finishedWhole;
    }

    bool playing()
    {
        std::lock_guard lock(m_mutex);
        return m_playing;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_next || m_quit; });
            if (m_quit) return;
            const std::string path = *m_next;
            const std::uint64_t mine = m_generation;
            m_next.reset();
            // The lock is released while reading and playing, so start and playing are never held
            // up by a sound.
            lock.unlock();
            const auto cancelled = [&] {
                std::lock_guard l(m_mutex);
                return m_generation != mine;
            };
            bool whole = false;
            if (!path.empty()) {
                if (const auto sound = ReadWavFile(path)) whole = playOn(*sound, cancelled);
            }
            lock.lock();
            m_finished = mine;
            m_finishedWhole = whole;
            // A newer request keeps m_playing set until that request ends.
            if (m_generation == mine) m_playing = false;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::string> m_next;
    std::uint64_t m_generation = 0, m_finished = 0;
    bool m_finishedWhole = false;
    bool m_playing = false;
    bool m_quit = false;
    std::thread m_thread;
};

// The object lives until exit, and its destructor joins the thread.
Player& player()
{
    static Player p;
    return p;
}

}  // namespace

int PlaySoundA(const char* sound, std::intptr_t /*module*/, unsigned flags)
{
    // A null or empty sound ends the current one and answers 1.
    if (!sound || !*sound) {
        player().start({});
        return 1;
    }
    // Such a request is refused before start, so the sound that is playing goes on.
    if (!(flags & SND_FILENAME)) return 0;  // no sounds by alias or resource
    const auto native = ToNative(sound);
    std::error_code ec;
    if (!native || !std::filesystem::is_regular_file(*native, ec)) return 0;
    const std::uint64_t request = player().start(*native);
    if (flags & SND_ASYNC) return 1;
    // The call blocks until this request ends; a newer one from another thread makes it answer 0.
    return player().wait(request) ? 1 : 0;
}

bool SoundPlaying() { return player().playing(); }

}  // namespace rt
