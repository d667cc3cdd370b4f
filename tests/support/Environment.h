// Environment variables a test changes, put back as they were when the
// scope ends (unset again when they were unset).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/sys/SysTestSupport.h"

namespace kvtest {

class EnvScope {
public:
    // Keeps the variable's value to put back; the test may change it meanwhile.
    explicit EnvScope(std::string name) : m_name(std::move(name))
    {
        if (const char* v = std::getenv(m_name.c_str())) m_saved = v;
    }
    // The same, and sets it to `value`.
    EnvScope(std::string name, const std::string& value) : EnvScope(std::move(name))
    {
        ::setenv(m_name.c_str(), value.c_str(), 1);
    }
    ~EnvScope()
    {
        if (m_saved)
            ::setenv(m_name.c_str(), m_saved->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

// XDG_RUNTIME_DIR at a fresh folder of the test's own, which the programs
// it starts share.
class RuntimeFolder {
public:
    std::string operator/(const std::string& rel) const { return m_dir / rel; }

private:
    systest::TempDir m_dir;
    EnvScope m_variable{"XDG_RUNTIME_DIR", m_dir.path()};
};

}  // namespace kvtest
