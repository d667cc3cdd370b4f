// Writes every code text of the pages' sources into one C++ file: each text
// as the body of a function that has the page's variables as parameters, so
// that compiling the file compiles every text against the library's
// headers, and once more as a string, so that a test can tell that what the
// pages show is what was compiled.
// A text may hold @NAME@, a word that the page puts in when it shows it:
// such a text is compiled once with each word of --words NAME=word,word,...
//   ExtractCodeTexts <output.cpp> [--words NAME=word,...]... <page source>...
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

namespace {
constexpr std::string_view kOpen = "R\"code(";
constexpr std::string_view kClose = ")code\"";
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: ExtractCodeTexts <output.cpp> <source>...\n";
        return 2;
    }
    std::map<std::string, std::vector<std::string>> words;
    int a = 2;
    for (; a + 1 < argc && std::string_view(argv[a]) == "--words"; a += 2) {
        std::string spec = argv[a + 1];
        auto eq = spec.find('=');
        std::vector<std::string>& list = words["@" + spec.substr(0, eq) + "@"];
        std::istringstream in(spec.substr(eq + 1));
        for (std::string w; std::getline(in, w, ',');) list.push_back(w);
    }
    std::ostringstream bodies, strings;
    int n = 0;
    auto emit = [&](const std::string& text, const char* file, long line) {
        bodies << "void codeText" << n << "(CODE_TEXT_SCOPE)\n{\n#line " << line << " \"" << file << "\"\n" << text
               << "\n}\n\n";
        strings << "    R\"code(" << text << ")code\",\n";
        ++n;
    };
    for (; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[a] << "\n";
            return 1;
        }
        std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t at = src.find(kOpen); at != std::string::npos; at = src.find(kOpen, at)) {
            std::size_t from = at + kOpen.size();
            std::size_t to = src.find(kClose, from);
            if (to == std::string::npos) {
                std::cerr << argv[a] << ": a code text without its end\n";
                return 1;
            }
            std::string text = src.substr(from, to - from);
            long line = 1 + std::count(src.begin(), src.begin() + long(from), '\n');
            bool placed = false;
            for (const auto& [name, list] : words) {
                auto hole = text.find(name);
                if (hole == std::string::npos) continue;
                for (const auto& word : list) emit(std::string(text).replace(hole, name.size(), word), argv[a], line);
                placed = true;
            }
            if (!placed) emit(text, argv[a], line);
            at = to;
        }
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "// Generated from the pages' sources: do not edit.\n#include \"pages/CodeTextScope.h\"\n\n"
        << "namespace kvcodetexts {\n\n"
        << bodies.str() << "const std::vector<std::string>& Compiled()\n{\n"
        << "    static const std::vector<std::string> texts = {\n"
        << strings.str() << "    };\n    return texts;\n}\n\n}  // namespace kvcodetexts\n";
    return out ? 0 : 1;
}
