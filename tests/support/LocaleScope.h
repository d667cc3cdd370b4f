// The process in another locale (LC_ALL) for a scope, as a program is once
// its toolkit has taken the user's, and back as it was afterwards.
// A locale the system lacks is made from the system's locale sources (the
// package "locales") with localedef, once for all test programs, into a folder
// of the build that LOCPATH names while the scope lasts.
#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/Environment.h"
#include "support/RunQuietly.h"

#ifndef KV_TEST_LOCALE_DIR
#error "KV_TEST_LOCALE_DIR: the folder the tests make missing locales in"
#endif

namespace kvtest {

class LocaleScope {
public:
    // name: language_TERRITORY.CHARSET, such as "de_DE.UTF-8".
    explicit LocaleScope(const std::string& name)
    {
        const char* now = std::setlocale(LC_ALL, nullptr);
        m_saved = now ? now : "C";
        if (std::setlocale(LC_ALL, name.c_str())) return;
        if (!made(name)) {
            m_failure = "the locale " + name + " is not installed and could not be made (localedef and the " +
                        "system's locale sources, the package \"locales\", are needed)";
            return;
        }
        m_path.emplace("LOCPATH", KV_TEST_LOCALE_DIR);
        if (std::setlocale(LC_ALL, name.c_str())) return;
        m_path.reset();
        m_failure = "the locale " + name + " made in " KV_TEST_LOCALE_DIR " does not load";
    }
    ~LocaleScope()
    {
        // The saved locale is found where it was found before.
        m_path.reset();
        std::setlocale(LC_ALL, m_saved.c_str());
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

    // Empty when the process runs in the locale; else why it does not.
    const std::string& failure() const { return m_failure; }

private:
    // The locale in the tests' folder, made there now unless an earlier test made it.
    static bool made(const std::string& name)
    {
        namespace fs = std::filesystem;
        const fs::path folder = KV_TEST_LOCALE_DIR, target = folder / name;
        std::error_code ec;
        if (fs::exists(target / "LC_CTYPE", ec)) return true;
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) return false;
        fs::create_directories(folder, ec);
        // Made aside and renamed: test programs running side by side may make it at once.
        std::string aside = (folder / ".making-XXXXXX").string();
        if (!::mkdtemp(aside.data())) return false;
        const std::string out = aside + "/" + name;
        // localedef also ends with 1 for mere warnings: the files tell whether it made the locale.
        RunQuietly({"localedef", "-i", name.substr(0, dot), "-f", name.substr(dot + 1), out});
        if (fs::exists(fs::path(out) / "LC_CTYPE", ec)) ::rename(out.c_str(), target.c_str());
        fs::remove_all(aside, ec);
        return fs::exists(target / "LC_CTYPE", ec);
    }

    std::string m_saved;
    std::string m_failure;
    std::optional<EnvScope> m_path;
};

}  // namespace kvtest
