// What a page's code text names besides the library: the page's variables.
//
// Every code text in the pages' sources (between R"code( and )code") is
// compiled at build time as a member function of CodeScope (pages/gen), so
// a page makes a sample by running the text it shows beside it: what the
// page shows is what made the sample.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/KvStatic.h"
#include "core/Value.h"
#include "gui/XbpWindow.h"

namespace kvdemo {

// A place or size a page gives a text: the library takes it as an {x, y} or
// {w, h} array in some calls and as a point or size in others.
struct PagePos : rt::Point {
    operator rt::Value() const { return rt::ToValue(rt::Point(*this)); }
};
struct PageSize : rt::Size {
    operator rt::Value() const { return rt::ToValue(rt::Size(*this)); }
};

// The variables of one sample, given by its row: the call that makes a
// shadow text names its arguments, the directory page its size.
// (Each member has an initializer, so that a row may name only the ones its text uses.)
struct CodeVars {
    PagePos aPos = {};
    PageSize aSize = {};
    rt::Value caption = {}, fontName = {}, offset = {}, color = {};
};

class CodeScope;
// A code text as its source writes it, and the function it is compiled into.
struct CodeText {
    std::string_view code;
    rt::PartRef (CodeScope::*make)();
};
// Every code text of the pages (pages/gen writes this function).
std::span<const CodeText> CompiledCodeTexts();

// One page's variables. The callbacks a text sets may read them when they
// run, long after the text (the Boom buttons read oBoom): the parts a text
// makes keep the scope alive.
class CodeScope : public CodeVars, public std::enable_shared_from_this<CodeScope> {
public:
    // The page's drawing area, by both the names the texts give it.
    rt::PartRef oDlgDa, oDa;
    // The bitmap push-button page's Boom static, made after the first Boom button.
    kv::KvStaticRef oBoom;
    // The arguments of the bar graph call: its text describes the call, and is compiled, not run.
    std::string cTitle, cUnits;
    std::vector<std::vector<double>> aValues;
    std::vector<std::string> aCaptions, aSubCaptions;
    std::vector<int> aColors;

    // Runs `code` (a compiled code text) with `beside` given to each part it
    // makes with New before the text's own settings (what the page sets
    // that its text leaves out); answers the part the text declares first.
    // Throws std::logic_error for a text that was not compiled.
    rt::PartRef run(std::string_view code, const std::function<void(rt::XbpWindow&)>& beside = {});

    // `new` as the texts write it.
    template <class T>
    std::shared_ptr<T> New()
    {
        auto part = rt::New<T>();
        if (m_beside) m_beside(*part);
        return part;
    }

    // The code texts, compiled (pages/gen); reached through CompiledCodeTexts().
    template <int N>
    rt::PartRef codeText();

private:
    std::function<void(rt::XbpWindow&)> m_beside;
};

// Tests: `watch` sees each code text run and the part it made; {} stops it.
void WatchCodeTexts(std::function<void(std::string_view code, const rt::PartRef& made)> watch);

}  // namespace kvdemo
