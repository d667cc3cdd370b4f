#include "dialogs/KvLang.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Value.h"
#include "db/Db.h"
#include "db/DbError.h"
#include "db/DbFile.h"
#include "sys/Files.h"
#include "sys/Strings.h"
#include "sys/Text.h"

namespace kv {

namespace {

constexpr const char* kHeader = "KvLang.ch";
constexpr const char* kTable = "KvLang.dbf";
constexpr const char* kAlias = "KvLang";
constexpr int kLineWidth = 80;
constexpr std::size_t kLangWidth = 12;
constexpr std::size_t kCaptionWidth = 16;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Does the line begin with the keyword (given in small letters), in any case?
bool beginsWith(std::string_view line, std::string_view keyword)
{
    if (line.size() < keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (lower(line[i]) != keyword[i]) return false;
    return true;
}

// The header's lines: cut at CR LF, CR or LF; a line longer than 80 broken
// into pieces at the last blank that fits (the blank dropped), or at 80 when
// none does; every piece trimmed of blanks and tabs.
std::vector<std::string> headerLines(std::string_view text)
{
    std::vector<std::string> lines;
    auto add = [&](std::string_view line) {
        // Only the next 80 characters are counted: counting the whole rest for each piece made long lines slow.
        for (;;) {
            const std::size_t width = rt::Left(line, kLineWidth).size();  // bytes of up to 80 characters
            if (width == line.size()) break;
            std::size_t blank = line.substr(0, width + 1).find_last_of(' ');
            if (blank == std::string_view::npos || blank == 0) {
                lines.emplace_back(trimmed(line.substr(0, width)));
                line.remove_prefix(width);
            } else {
                lines.emplace_back(trimmed(line.substr(0, blank)));
                line.remove_prefix(blank + 1);
            }
        }
        lines.emplace_back(trimmed(line));
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            add(text.substr(start));
            break;
        }
        add(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// The header's text. Editors on Windows save it with a byte-order mark,
// before UTF-8 or UTF-16 ("Unicode"): read either way it would hide the
// first block's "#ifdef", or every line.
std::string headerText(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) return rt::FileText(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return rt::Utf16Text(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return rt::Utf16Text(bytes.substr(2), true);
    return rt::FileText(bytes);
}

// One record per "#ifdef" block: the text for each field by position, as
// the header gives it; a field the block leaves out is blank.
using Record = std::vector<std::string>;
// The names of the fields the records are made for, by position.
using FieldNames = std::vector<std::string>;

FieldNames openTableFields()
{
    FieldNames names;
    for (int i = 1; i <= rt::FCount(); ++i) names.push_back(rt::FieldName(i));
    return names;
}

// LANG first, as the caption table is made.
FieldNames captionTableFields()
{
    FieldNames names{"LANG"};
    for (std::string_view f : kCaptionFields) names.emplace_back(f);
    return names;
}

// 1 for the first field, 0 for none of that name.
int fieldPos(const FieldNames& names, const std::string& name)
{
    const std::string wanted = rt::Upper(name);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return int(i + 1);
    return 0;
}

// A text as a character field of that width keeps it.
std::string kept(const std::string& text, std::size_t width)
{
    std::string s(rt::LeftBytes(text, width));
    s.resize(width, ' ');
    return s;
}

// "#define CAP_NAME...    "text"": the field's name stands in columns 13 to
// 28, the text between the last quote before the final character and it.
void defineCaption(const std::string& line, const FieldNames& names, Record& record)
{
    std::string name = rt::AllTrim(rt::SubStr(line, 13, 16));
    // Tabs that line the texts up put them in other columns: the name is then
    // the word after "#define", less its four-letter prefix.
    if (line.find('\t') != std::string::npos) {
        std::size_t from = 7;
        while (from < line.size() && isBlank(line[from])) ++from;
        std::size_t to = from;
        while (to < line.size() && !isBlank(line[to]) && line[to] != '"') ++to;
        name = to - from > 4 ? line.substr(from + 4, to - from - 4) : std::string();
    }
    if (name.empty() || rt::Upper(name) == "LANG") return;  // only captions are set here
    int pos = fieldPos(names, name);
    if (pos < 2 || std::size_t(pos) > record.size()) return;  // not a caption of this table: skipped
    const std::string body = rt::Left(line, rt::Len(line) - 1);  // without the final character
    std::size_t quote = body.rfind('"');
    if (quote == std::string::npos) return;
    record[std::size_t(pos - 1)] = body.substr(quote + 1);
}

// The records the header makes for these fields.
std::vector<Record> headerRecords(const std::vector<std::string>& lines, const FieldNames& names)
{
    std::vector<Record> records;
    const int lang = fieldPos(names, "LANG");
    std::size_t n = 0;
    while (n < lines.size()) {
        while (n + 1 < lines.size() && (lines[n].empty() || lines[n][0] != '#')) ++n;
        if (beginsWith(lines[n], "#ifdef")) {
            Record& record = records.emplace_back(names.size());
            if (lang > 0) record[std::size_t(lang - 1)] = rt::SubStr(lines[n], 8);
            // A block without "#endif" ends with the header.
            for (++n; n < lines.size() && !beginsWith(lines[n], "#endif"); ++n)
                if (beginsWith(lines[n], "#define")) defineCaption(lines[n], names, record);
        }
        ++n;
    }
    return records;
}

// Whether the open table holds exactly these records, each text as a field
// keeps it (cut to its width, padded with blanks). A table that cannot be
// read through counts as holding something else.
bool tableHolds(const std::vector<Record>& records)
{
    try {
        if (rt::RecCount() != long(records.size())) return false;
        for (std::size_t r = 0; r < records.size(); ++r) {
            rt::DbGoto(long(r + 1));
            for (std::size_t f = 0; f < records[r].size(); ++f) {
                const rt::Value stored = rt::FieldGet(int(f + 1));
                if (!stored.isText()) return false;
                if (stored.text() != kept(records[r][f], stored.text().size())) return false;
            }
        }
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

void writeRecords(const std::vector<Record>& records)
{
    if (rt::RecCount() > 0) rt::DbZap();
    for (const Record& record : records) {
        rt::DbAppend();
        for (std::size_t f = 0; f < record.size(); ++f)
            if (!record[f].empty()) rt::FieldPut(int(f + 1), record[f]);
    }
}

// The captions from the records the caption table holds, each field's width
// counted in characters as the header's rules count them: the table keeps a
// width in bytes, which cuts a language name or a caption in another script
// short. Every field after the first sets the caption of its name.
void setCaptions(const std::vector<Record>& records, const FieldNames& names, const std::vector<long>& widths,
                 std::string_view cLanguage)
{
    const std::string wanted = rt::Upper(rt::AllTrim(cLanguage));
    const int lang = fieldPos(names, "LANG");
    if (lang == 0 && !wanted.empty()) rt::dbError(rt::dbcode::Unsupported, "no LANG field", kTable);
    auto cut = [&](const Record& record, std::size_t f) { return rt::AllTrim(rt::Left(record[f], int(widths[f]))); };
    const Record* chosen = records.empty() ? nullptr : &records.front();
    if (!wanted.empty()) {
        chosen = nullptr;
        for (const Record& record : records)
            if (rt::Upper(cut(record, std::size_t(lang - 1))) == wanted) {
                chosen = &record;
                break;
            }
    }
    for (std::size_t i = 1; i < names.size(); ++i)
        rt::PublicSet("CAP_" + names[i], chosen ? cut(*chosen, i) : std::string());
}

rt::Value tableStructure()
{
    rt::Array fields;
    for (const std::string& f : captionTableFields())
        fields.push_back(rt::Value::list({f, "C", int(f == "LANG" ? kLangWidth : kCaptionWidth), 0}));
    return rt::Value(std::move(fields));
}

}  // namespace

void KvLang(std::string_view cLanguage)
{
    for (std::string_view f : kCaptionFields) {
        std::string var = "CAP_" + std::string(f);
        if (!rt::PublicExists(var)) rt::PublicSet(var, false);
    }
    if (!rt::File(kHeader)) return;
    const std::string header = rt::MemoRead(kHeader);
    if (rt::FError() != 0) return;  // not readable as a file (a fifo, say): as if there were none
    const std::vector<std::string> lines = headerLines(headerText(header));

    bool opened = false;
    try {
        // The table is emptied and filled on every call: never through a link to another file.
        if (std::error_code ec; std::filesystem::is_symlink(rt::DbFileName(kTable, ".dbf"), ec))
            rt::dbError(rt::dbcode::Open, "it is a symbolic link, which is not written through", kTable);
        if (!rt::File(kTable)) rt::DbCreate(kTable, tableStructure());
        if (rt::Used()) rt::DbCloseArea();
        try {
            rt::DbUseArea(true, {}, kAlias, kAlias, false, false);
        } catch (const rt::RuntimeError& e) {
            // The table only caches the header: a damaged one is made anew.
            if (e.genCode() != rt::dbcode::Corruption) throw;
            rt::DbCreate(kTable, tableStructure());
            rt::DbUseArea(true, {}, kAlias, kAlias, false, false);
        }
        opened = true;
        // The table caches the header: written only when the header says something else.
        const FieldNames names = openTableFields();
        const std::vector<Record> records = headerRecords(lines, names);
        if (!tableHolds(records)) writeRecords(records);
        std::vector<long> widths;
        const rt::Value structure = rt::DbStruct();
        for (std::size_t i = 0; i < structure.size(); ++i) widths.push_back(long(structure.at(i).at(2).number()));
        setCaptions(records, names, widths, cLanguage);
        rt::DbCloseArea();
    } catch (const rt::RuntimeError& e) {
        if (opened && rt::Select(kAlias) == rt::Select()) rt::DbCloseArea();
        std::fprintf(stderr, "KvLang: the caption table %s cannot be used (%s); the captions come from the header\n",
                     kTable, e.what());
        // The buttons still need their texts: blank ones would make Yes and No alike.
        const FieldNames names = captionTableFields();
        std::vector<long> widths;
        for (const std::string& f : names) widths.push_back(long(f == "LANG" ? kLangWidth : kCaptionWidth));
        setCaptions(headerRecords(lines, names), names, widths, cLanguage);
    }
}

}  // namespace kv
