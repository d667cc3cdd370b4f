// Writes every code text of the pages' sources into one C++ file: each text
// as the body of a member function of kvdemo::CodeScope (pages/CodeScope.h),
// which holds the page's variables, so that the page runs the text to make
// its sample; and once more as a string, by which the page finds the
// function. The function answers the part in the first variable the text
// declares with `auto`.
// A text may hold @NAME@, a word that the page puts in when it shows it:
// such a text is compiled once with each word of --words NAME=MACRO, the
// first arguments of every MACRO(word, ...) in the sources (the table the
// page takes its words from; a #define of the macro is no word).
//   ExtractCodeTexts <output.cpp> [--words NAME=MACRO]... <page source>...
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr std::string_view kOpen = "R\"code(";
constexpr std::string_view kClose = ")code\"";

// The part the text makes: the variable it declares first, on a line that
// begins with `auto`.
std::string MadePart(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, name;
        if (words >> first >> name && first == "auto") return name;
    }
    return "";
}

// The first arguments of MACRO( ... ) in `src`, but in its #define.
std::vector<std::string> MacroWords(const std::string& src, const std::string& macro)
{
    std::vector<std::string> out;
    const std::string call = macro + "(";
    for (std::size_t at = src.find(call); at != std::string::npos; at = src.find(call, at + call.size())) {
        const std::size_t line = src.rfind('\n', at) + 1;  // npos + 1 is 0
        if (src.compare(line, 7, "#define") == 0) continue;
        const std::size_t from = at + call.size(), to = src.find_first_of(",)", from);
        out.push_back(src.substr(from, to - from));
    }
    return out;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: ExtractCodeTexts <output.cpp> <source>...\n";
        return 2;
    }
    std::map<std::string, std::string> macros;  // @NAME@ -> MACRO
    int a = 2;
    for (; a + 1 < argc && std::string_view(argv[a]) == "--words"; a += 2) {
        const std::string spec = argv[a + 1];
        const auto eq = spec.find('=');
        macros["@" + spec.substr(0, eq) + "@"] = spec.substr(eq + 1);
    }
    std::vector<std::pair<const char*, std::string>> sources;
    for (; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[a] << "\n";
            return 1;
        }
        sources.emplace_back(argv[a], std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    std::map<std::string, std::vector<std::string>> words;
    for (const auto& [name, macro] : macros) {
        std::vector<std::string>& list = words[name];
        for (const auto& [file, src] : sources)
            for (std::string& w : MacroWords(src, macro)) list.push_back(std::move(w));
        if (list.empty()) {
            std::cerr << "no " << macro << "( in the sources: no words for " << name << "\n";
            return 1;
        }
    }
    std::ostringstream bodies, table;
    int n = 0;
    auto emit = [&](const std::string& text, const char* file, long line) {
        const std::string part = MadePart(text);
        bodies << "template <>\nrt::PartRef CodeScope::codeText<" << n << ">()\n{\n#line " << line << " \"" << file
               << "\"\n"
               << text << "\n    return " << (part.empty() ? "{}" : part) << ";\n}\n\n";
        table << "        {R\"code(" << text << ")code\", &CodeScope::codeText<" << n << ">},\n";
        ++n;
    };
    for (const auto& [file, src] : sources) {
        for (std::size_t at = src.find(kOpen); at != std::string::npos; at = src.find(kOpen, at)) {
            std::size_t from = at + kOpen.size();
            std::size_t to = src.find(kClose, from);
            if (to == std::string::npos) {
                std::cerr << file << ": a code text without its end\n";
                return 1;
            }
            std::string text = src.substr(from, to - from);
            long line = 1 + std::count(src.begin(), src.begin() + long(from), '\n');
            bool placed = false;
            for (const auto& [name, list] : words) {
                auto hole = text.find(name);
                if (hole == std::string::npos) continue;
                for (const auto& word : list) emit(std::string(text).replace(hole, name.size(), word), file, line);
                placed = true;
            }
            if (!placed) emit(text, file, line);
            at = to;
        }
    }
    std::ostringstream out;
    out << "// Generated from the pages' sources: do not edit.\n#include \"pages/gen/CodeTextNames.h\"\n\n"
        << "namespace kvdemo {\n\n"
        << bodies.str() << "std::span<const CodeText> CompiledCodeTexts()\n{\n"
        << "    static const CodeText texts[] = {\n"
        << table.str() << "    };\n    return texts;\n}\n\n}  // namespace kvdemo\n";
    // A file left as it was spares the build its compile.
    if (std::ifstream before(argv[1], std::ios::binary);
        before && std::string(std::istreambuf_iterator<char>(before), {}) == out.str())
        return 0;
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    return file ? 0 : 1;
}
