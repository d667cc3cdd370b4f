#include "sys/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sys/Numbers.h"
#include "sys/Settings.h"

namespace rt {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string stars(int n)
{
    return std::string(std::size_t(std::max(n, 0)), '*');
}

std::string formatNumber(double n, int len, int dec)
{
    if (!std::isfinite(n)) return stars(len);
    double r = Round(n, dec);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", dec, r);
    std::string s = buf;
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);  // "-0.00"
    if (int(s.size()) > len) return stars(len);
    return std::string(std::size_t(len) - s.size(), ' ') + s;
}

int defaultWidth(double n)
{
    return n >= 1e10 || n <= -1e9 ? 20 : 10;
}

}  // namespace

std::string AllTrim(std::string_view s)
{
    return LTrim(RTrim(s));
}

std::string LTrim(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string RTrim(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && blank(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::string Str(double n)
{
    if (!std::isfinite(n)) return stars(10);
    if (n == std::trunc(n)) return formatNumber(n, defaultWidth(n), 0);
    int dec = SetDecimals();
    return formatNumber(n, defaultWidth(n) + (dec > 0 ? dec + 1 : 0), dec);
}

std::string Str(double n, int len)
{
    if (len <= 0) return Str(n);
    return formatNumber(n, len, 0);
}

std::string Str(double n, int len, int dec)
{
    if (dec < 0) dec = 0;
    if (dec > 15) dec = 15;
    if (len <= 0) {
        int width = std::isfinite(n) ? defaultWidth(n) : 10;
        return formatNumber(n, width + (dec > 0 ? dec + 1 : 0), dec);
    }
    return formatNumber(n, len, dec);
}

std::string PadL(std::string_view s, int n, char fill)
{
    if (n <= 0) return {};
    std::size_t w = std::size_t(n);
    if (s.size() >= w) return std::string(s.substr(0, w));
    return std::string(w - s.size(), fill) + std::string(s);
}

std::string PadR(std::string_view s, int n, char fill)
{
    if (n <= 0) return {};
    std::size_t w = std::size_t(n);
    if (s.size() >= w) return std::string(s.substr(0, w));
    return std::string(s) + std::string(w - s.size(), fill);
}

std::string PadC(std::string_view s, int n, char fill)
{
    if (n <= 0) return {};
    std::size_t w = std::size_t(n);
    if (s.size() >= w) return std::string(s.substr(0, w));
    std::size_t left = (w - s.size()) / 2;
    return std::string(left, fill) + std::string(s) + std::string(w - s.size() - left, fill);
}

int At(std::string_view search, std::string_view target)
{
    if (search.empty()) return 0;
    auto p = target.find(search);
    return p == std::string_view::npos ? 0 : int(p) + 1;
}

int RAt(std::string_view search, std::string_view target)
{
    if (search.empty()) return 0;
    auto p = target.rfind(search);
    return p == std::string_view::npos ? 0 : int(p) + 1;
}

std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

std::string Lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

std::string Replicate(std::string_view s, int count)
{
    std::string r;
    if (count <= 0 || s.empty()) return r;
    r.reserve(s.size() * std::size_t(count));
    for (int i = 0; i < count; ++i) r += s;
    return r;
}

std::string Space(int count)
{
    return count <= 0 ? std::string() : std::string(std::size_t(count), ' ');
}

std::string Left(std::string_view s, int n)
{
    if (n <= 0) return {};
    return std::string(s.substr(0, std::size_t(n)));
}

std::string Right(std::string_view s, int n)
{
    if (n <= 0) return {};
    std::size_t w = std::min(s.size(), std::size_t(n));
    return std::string(s.substr(s.size() - w));
}

std::string SubStr(std::string_view s, int start, int len)
{
    long pos;
    if (start < 0) {
        pos = long(s.size()) + start;
        if (pos < 0) pos = 0;
    } else {
        pos = start > 0 ? start - 1 : 0;
    }
    if (std::size_t(pos) >= s.size()) return {};
    if (len < 0) return std::string(s.substr(std::size_t(pos)));
    return std::string(s.substr(std::size_t(pos), std::size_t(len)));
}

std::string StrTran(std::string_view s, std::string_view search, std::string_view replace, int start, int count)
{
    if (search.empty() || count == 0) return std::string(s);
    if (start < 1) start = 1;
    std::string out;
    std::size_t pos = 0;
    int seen = 0, done = 0;
    while (true) {
        auto hit = s.find(search, pos);
        if (hit == std::string_view::npos) break;
        ++seen;
        out.append(s.substr(pos, hit - pos));
        if (seen >= start && (count < 0 || done < count)) {
            out.append(replace);
            ++done;
        } else {
            out.append(search);
        }
        pos = hit + search.size();
        if (count >= 0 && done >= count) break;
    }
    out.append(s.substr(pos));
    return out;
}

double Val(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    std::string number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    bool point = false, digits = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    double v = std::strtod(number.c_str(), nullptr);
    return v == 0 ? 0.0 : v;
}

std::string Chr(int code)
{
    return std::string(1, char(static_cast<unsigned char>(((code % 256) + 256) % 256)));
}

int Asc(std::string_view s)
{
    return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}

namespace {

std::vector<std::string> memoLines(std::string_view text, int width, int tabSize, bool wordWrap)
{
    std::vector<std::string> lines;
    if (width < 1) width = 1;
    if (tabSize < 1) tabSize = 1;
    std::size_t w = std::size_t(width);
    std::string para;
    auto flush = [&](bool always) {
        if (para.empty()) {
            if (always) lines.emplace_back();
            return;
        }
        std::string_view rest = para;
        while (rest.size() > w) {
            std::size_t cut = w, skip = 0;
            if (wordWrap) {
                auto sp = rest.substr(0, w + 1).rfind(' ');
                if (sp != std::string_view::npos && sp > 0) {
                    cut = sp;
                    skip = 1;
                }
            }
            lines.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut + skip);
        }
        if (!rest.empty()) lines.emplace_back(rest);
        para.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            flush(true);
        } else if (static_cast<unsigned char>(c) == 141 && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            para += ' ';
        } else if (c == '\t') {
            std::size_t col = para.size() % std::size_t(tabSize);
            para.append(std::size_t(tabSize) - col, ' ');
        } else {
            para += c;
        }
    }
    if (!para.empty()) flush(false);
    return lines;
}

}  // namespace

int MLCount(std::string_view text, int width, int tabSize, bool wordWrap)
{
    return int(memoLines(text, width, tabSize, wordWrap).size());
}

std::string MemoLine(std::string_view text, int width, int line, int tabSize, bool wordWrap)
{
    auto lines = memoLines(text, width, tabSize, wordWrap);
    if (line < 1 || std::size_t(line) > lines.size()) return {};
    return PadR(lines[std::size_t(line) - 1], std::max(width, 1));
}

std::string ConvToAnsiCP(std::string_view s)
{
    return std::string(s);
}

std::string ConvToOemCP(std::string_view s)
{
    return std::string(s);
}

}  // namespace rt
