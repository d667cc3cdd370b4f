// Writes every code text of the pages' sources into one C++ file: each text
// as the body of a function that has the page's variables as parameters, so
// that compiling the file compiles every text against the library's
// headers, and once more as a string, so that a test can tell that what the
// pages show is what was compiled.
//   ExtractCodeTexts <output.cpp> <page source>...
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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
    std::ostringstream bodies, strings;
    int n = 0;
    for (int a = 2; a < argc; ++a) {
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
            bodies << "void codeText" << n << "(CODE_TEXT_SCOPE)\n{\n#line " << line << " \"" << argv[a] << "\"\n"
                   << text << "\n}\n\n";
            strings << "    R\"code(" << text << ")code\",\n";
            ++n;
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
