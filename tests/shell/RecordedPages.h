// Puts a recording function in place of every page for the life of the
// object: what the shell opens is listed as the page's name and argument,
// "DemoST(12)".
#pragma once

#include <iterator>
#include <string>
#include <vector>

#include "gui/App.h"
#include "shell/Pages.h"

namespace kvdemotest {

class RecordedPages {
public:
    RecordedPages()
    {
        s_opened.clear();
        kvdemo::PageHook* hooks = kvdemo::PageHooks(m_count);
        for (std::size_t i = 0; i < m_count; ++i) {
            m_saved.push_back(hooks[i].open);
            hooks[i].open = s_record[i];
        }
    }
    ~RecordedPages()
    {
        kvdemo::PageHook* hooks = kvdemo::PageHooks(m_count);
        for (std::size_t i = 0; i < m_count; ++i) hooks[i].open = m_saved[i];
    }
    static std::vector<std::string>& opened() { return s_opened; }

private:
    template <std::size_t I>
    static bool Record(int arg)
    {
        std::size_t n;
        const kvdemo::PageHook* hooks = kvdemo::PageHooks(n);
        s_opened.push_back(std::string(hooks[I].name) + "(" + std::to_string(arg) + ")");
        // A page takes the focus while it is open.
        rt::SetAppFocus(rt::AppDesktop());
        return true;
    }
    static inline std::vector<std::string> s_opened;
    static constexpr kvdemo::PageFunction s_record[] = {Record<0>, Record<1>, Record<2>, Record<3>,
                                                         Record<4>, Record<5>, Record<6>, Record<7>,
                                                         Record<8>, Record<9>, Record<10>, Record<11>};
    static_assert(std::size(s_record) == std::size(kvdemo::kPageNames), "one recorder a page");
    std::size_t m_count = 0;
    std::vector<kvdemo::PageFunction> m_saved;
};

}  // namespace kvdemotest
