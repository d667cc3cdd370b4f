// The sound device for tests: ALSA's default device pointed, through a
// configuration of its own (ALSA_CONFIG_PATH), at a file that receives what
// is played, or at a card that does not exist. Set before the first sound of
// the process; the previous configuration comes back when it goes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/GuiTest.h"
#include "win/Sound.h"

namespace kvtest {

class SoundSink {
public:
    enum Kind { File, NoDevice };
    explicit SoundSink(Kind kind)
    {
        const std::string name = "kv-sound-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(reinterpret_cast<std::uintptr_t>(this));
        m_dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(m_dir);
        m_captured = m_dir / "captured.wav";
        std::ofstream conf(m_dir / "asound.conf");
        if (kind == File)
            conf << "pcm.!default { type file; slave.pcm { type null }; file \"" << m_captured.string()
                 << "\"; format \"wav\" }\n";
        else
            conf << "pcm.!default { type hw; card 31 }\n";
        conf.close();
        if (const char* old = std::getenv("ALSA_CONFIG_PATH")) m_old = old;
        ::setenv("ALSA_CONFIG_PATH", (m_dir / "asound.conf").c_str(), 1);
    }
    ~SoundSink()
    {
        if (m_old) ::setenv("ALSA_CONFIG_PATH", m_old->c_str(), 1);
        else ::unsetenv("ALSA_CONFIG_PATH");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    SoundSink(const SoundSink&) = delete;
    SoundSink& operator=(const SoundSink&) = delete;

    // What reached the device, as samples; nothing when nothing was played.
    std::optional<rt::WavSound> played() const
    {
        std::ifstream in(m_captured, std::ios::binary);
        if (!in) return std::nullopt;
        return rt::ReadWav(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::filesystem::path dir() const { return m_dir; }

private:
    std::filesystem::path m_dir, m_captured;
    std::optional<std::string> m_old;
};

// Waits (up to a few seconds, longer in slow builds) until no sound is playing.
inline bool SoundEnded(int timeoutMs = 5000)
{
    for (int waited = 0; rt::SoundPlaying(); waited += 5) {
        if (waited > timeoutMs * WaitScale()) return false;
        ::usleep(5000);
    }
    return true;
}

}  // namespace kvtest
