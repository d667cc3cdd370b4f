#include "sys/Mask.h"

#include <algorithm>

#include "sys/Paths.h"

namespace rt {

namespace {
char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
}  // namespace

FileMask::FileMask(std::string_view mask)
{
    for (std::size_t i = 0; i < mask.size(); ++i) {
        // An escaped byte of a virtual name is itself, never a wildcard.
        if (int b = EscapedByte(mask, i); b >= 0) {
            m_tokens.push_back({Kind::Literal, fold(char(b))});
            i += 2;
            continue;
        }
        char c = mask[i];
        char next = i + 1 < mask.size() ? mask[i + 1] : '\0';
        bool atEnd = i + 1 == mask.size();
        if (c == '*')
            m_tokens.push_back({next == '.' ? Kind::DosStar : Kind::Star, 0});
        else if (c == '?')
            m_tokens.push_back({Kind::DosQm, 0});
        else if (c == '.' && (next == '?' || next == '*' || atEnd))
            m_tokens.push_back({Kind::DosDot, 0});
        else
            m_tokens.push_back({Kind::Literal, fold(c)});
    }
    // "*" and "*.*" match every name.
    m_all = (m_tokens.size() == 1 && m_tokens[0].kind == Kind::Star) ||
            (m_tokens.size() == 3 && m_tokens[0].kind == Kind::DosStar && m_tokens[1].kind == Kind::DosDot &&
             m_tokens[2].kind == Kind::Star);
}

bool FileMask::matches(std::string_view name) const
{
    if (m_all) return true;
    const std::size_t P = m_tokens.size(), N = name.size();
    std::size_t lastDot = name.rfind('.');
    // reach[n]: the tokens matched so far can end before name position n.
    // Processed token by token (an NFA over the name positions). File names
    // fit the stack buffers; longer texts use the heap.
    char stackA[258], stackB[258];
    std::vector<char> heapA, heapB;
    char* reach = stackA;
    char* next = stackB;
    if (N + 1 > sizeof stackA) {
        heapA.resize(N + 1);
        heapB.resize(N + 1);
        reach = heapA.data();
        next = heapB.data();
    }
    std::fill(reach, reach + N + 1, 0);
    reach[0] = 1;
    for (std::size_t p = 0; p < P; ++p) {
        const Token& t = m_tokens[p];
        std::fill(next, next + N + 1, 0);
        switch (t.kind) {
        case Kind::Literal:
            for (std::size_t n = 0; n < N; ++n)
                if (reach[n] && fold(name[n]) == t.c) next[n + 1] = 1;
            break;
        case Kind::Star: {
            bool on = false;
            for (std::size_t n = 0; n <= N; ++n) {
                on = on || reach[n];
                next[n] = on;
            }
            break;
        }
        case Kind::DosStar: {
            // Consumes characters up to, not over, the name's last dot.
            std::size_t limit = lastDot == std::string_view::npos ? N : lastDot;
            bool on = false;
            for (std::size_t n = 0; n <= N; ++n) {
                if (n > limit) on = false;
                on = on || reach[n];
                next[n] = on;
            }
            break;
        }
        case Kind::DosQm: {
            // The run of '?' that this one begins.
            std::size_t runEnd = p;
            while (runEnd < P && m_tokens[runEnd].kind == Kind::DosQm) ++runEnd;
            std::size_t run = runEnd - p;
            // Each '?' takes one character that is no dot; at a dot or the end
            // the rest of the run takes nothing. Handle the whole run at once.
            for (std::size_t n = 0; n <= N; ++n) {
                if (!reach[n]) continue;
                std::size_t k = n;
                for (std::size_t taken = 0;; ++taken) {
                    if (k == N || name[k] == '.' || taken == run) {
                        next[k] = 1;
                        break;
                    }
                    ++k;
                }
            }
            p = runEnd - 1;
            break;
        }
        case Kind::DosDot:
            for (std::size_t n = 0; n <= N; ++n) {
                if (!reach[n]) continue;
                if (n < N && name[n] == '.') next[n + 1] = 1;
                if (n == N) next[n] = 1;
            }
            break;
        }
        std::swap(reach, next);
    }
    return reach[N] != 0;
}

bool MaskMatch(std::string_view name, std::string_view mask)
{
    return FileMask(mask).matches(name);
}

bool HasWildcards(std::string_view s)
{
    return s.find_first_of("*?") != std::string_view::npos;
}

}  // namespace rt
