/*
 * Runs one compiled code text for a page. run finds the text in CompiledCodeTexts by exact match
 * and calls its member function while the page's setup sits in m_beside, where New hands it to
 * each part made. Each filled callback slot of the result is then wrapped to hold the scope, and
 * the watcher set by WatchCodeTexts sees every run.
 */
#include "pages/CodeScope.h"

#include <algorithm>
#include <stdexcept>

namespace kvdemo {

using namespace rt;

namespace {

// A function-local static, shared by every scope and empty until WatchCodeTexts fills it.
std::function<void(std::string_view, const PartRef&)>& Watcher()
{
    static std::function<void(std::string_view, const PartRef&)> watch;
    return watch;
}

// The callback slots a text may fill.
constexpr Callback XbpWindow::*kCallbacks[] = {
    &XbpWindow::keyboard, &XbpWindow::close,      &XbpWindow::activate,   &XbpWindow::resize,
    &XbpWindow::motion,   &XbpWindow::lbDown,     &XbpWindow::lbUp,       &XbpWindow::lbClick,
    &XbpWindow::lbDblClick, &XbpWindow::rbDown,   &XbpWindow::rbUp,       &XbpWindow::rbClick,
    &XbpWindow::wheel,    &XbpWindow::setInputFocus, &XbpWindow::killInputFocus, &XbpWindow::paint};

}  // namespace

void WatchCodeTexts(std::function<void(std::string_view code, const PartRef& made)> watch)
{
    Watcher() = std::move(watch);
}

PartRef CodeScope::run(std::string_view code, const std::function<void(XbpWindow&)>& beside)
{
    const auto texts = CompiledCodeTexts();
    // Whole-text equality: a text that differs by one space from its compiled copy is not found.
    const auto text = std::find_if(texts.begin(), texts.end(), [code](const CodeText& t) { return t.code == code; });
    if (text == texts.end())
        throw std::logic_error("a code text that was not compiled: " + std::string(code.substr(0, code.find('\n'))));
    m_beside = beside;
    PartRef part = (this->*text->make)();
    m_beside = {};
    // A callback of the text's may read the page's variables whenever it runs, so it holds them.
    if (part)
        for (auto slot : kCallbacks)
            if (Callback& cb = (*part).*slot)
                cb = [scope = shared_from_this(), inner = cb](const Value& mp1, const Value& mp2, XbpWindow* self) {
                    inner(mp1, mp2, self);
                };
    if (Watcher()) Watcher()(code, part);
    return part;
}

}  // namespace kvdemo
