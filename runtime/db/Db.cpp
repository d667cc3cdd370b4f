/*
 * Keeps each thread's work areas: a map from area number to an open Table and its upper-case
 * alias, plus the selected number. It is thread_local, so threads never see each other's areas.
 * Every call works on the selected area. Calls that need a table go through need(), which raises
 * NoTable, while queries such as RecNo, Eof or FCount answer 0 or false when nothing is open.
 * Field positions are 1-based here, while Table uses 0-based positions with -1 for none.
 */
#include "db/Db.h"

#include <map>
#include <memory>

#include "core/Ascii.h"
#include "db/DbError.h"
#include "db/DbFile.h"
#include "db/Table.h"

namespace rt {

namespace {

struct Area {
    std::unique_ptr<Table> table;
    std::string alias;
};

struct WorkAreas {
    std::map<int, Area> used;
    int current = 1;
};

// Area 1 is selected at the start even though nothing is open in it.
thread_local WorkAreas t_areas;

std::string upperTrim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return AsciiUpper(s);
}

Table* current()
{
    auto it = t_areas.used.find(t_areas.current);
    return it == t_areas.used.end() ? nullptr : it->second.table.get();
}

// Returns a reference only when a table is open; otherwise dbError raises with the operation's
// name.
Table& need(const char* op)
{
    Table* t = current();
    if (!t) dbError(dbcode::NoTable, "work area not in use", op);
    return *t;
}

// The map is ordered, so this finds the lowest gap: with areas 1, 2 and 4 in use it gives 3, and
// with none it gives 1.
int freeArea()
{
    int n = 1;
    for (const auto& [no, area] : t_areas.used) {
        if (no != n) break;
        ++n;
    }
    return n;
}

// The base name of a file as an alias: "C:\tmp\Asciinf0.dbf" gives ASCIINF0.
std::string aliasOf(std::string_view file)
{
    // Both slash kinds and the drive colon end a directory part, and the name stops at the first
    // dot.
    std::size_t slash = file.find_last_of("/\\:");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::size_t dot = file.find('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
    return upperTrim(file);
}

// Opens a table in the selected area (closing what was open there).
void openHere(const std::string& path, std::string_view file, std::string_view alias, bool shared, bool readOnly)
{
    // The old table is dropped before the alias check, so a failed open leaves the area empty, and
    // reopening under the same alias in the same area does not clash with itself.
    t_areas.used.erase(t_areas.current);
    std::string name = upperTrim(alias.empty() ? aliasOf(file) : alias);
    if (name.empty()) dbError(dbcode::NoAlias, "no alias", std::string(file));
    // Aliases are unique across the thread's areas, and Select compares them upper-cased and
    // trimmed.
    if (Select(name) != 0) dbError(dbcode::DupAlias, "alias already in use", name);
    auto table = std::make_unique<Table>(path, shared, readOnly);
    t_areas.used[t_areas.current] = Area{std::move(table), name};
}

void checkDriver(std::string_view driver)
{
    std::string d = upperTrim(driver);
    // An empty driver name is accepted as the default.
    if (!d.empty() && d != "DBFNTX" && d != "DBF")
        dbError(dbcode::Unsupported, "unknown database engine", std::string(driver));
}

// Runs with another area selected for a while.
class AreaSwitch {
public:
    // The destructor restores the saved area even when the work in between throws.
    explicit AreaSwitch(int area) : m_saved(t_areas.current) { t_areas.current = area; }
    ~AreaSwitch() { t_areas.current = m_saved; }
    AreaSwitch(const AreaSwitch&) = delete;
    AreaSwitch& operator=(const AreaSwitch&) = delete;

private:
    int m_saved;
};

}  // namespace

// ---- tables and work areas ------------------------------------------------------

void DbCreate(std::string_view file, const Value& aStruct, std::string_view driver)
{
    checkDriver(driver);
    Table::create(DbFileName(file, ".dbf"), Table::structure(aStruct));
}

void DbUseArea(bool newArea, std::string_view driver, std::string_view file, std::string_view alias, bool shared,
               bool readOnly)
{
    checkDriver(driver);
    // The area is selected before opening, so it stays selected even if the open fails.
    if (newArea) t_areas.current = freeArea();
    openHere(DbFileName(file, ".dbf"), file, alias, shared, readOnly);
}

bool DbRenewMemo(std::string_view file, std::string& keptAs)
{
    keptAs.clear();
    return Table::renewMemo(DbFileName(file, ".dbf"), keptAs);
}

bool DbInUse(std::string_view file)
{
    return Table::inUse(DbFileName(file, ".dbf"));
}

bool DbEraseTable(std::string_view file)
{
    return Table::erase(DbFileName(file, ".dbf"));
}

void DbSelectArea(const Value& area)
{
    if (area.isNumber()) {
        int n = area.toInt();
        // 0 is allowed here and selects the lowest free area.
        if (n < 0 || n > 65534) dbError(dbcode::NoAlias, "no such work area", std::to_string(n));
        t_areas.current = n == 0 ? freeArea() : n;
        return;
    }
    // Anything that is neither number nor text counts as an unknown alias.
    int n = area.isText() ? Select(area.text()) : 0;
    if (n == 0) dbError(dbcode::NoAlias, "alias does not exist", area.isText() ? area.text() : std::string());
    t_areas.current = n;
}

int Select() { return t_areas.current; }

int Select(std::string_view alias)
{
    std::string name = upperTrim(alias);
    for (const auto& [no, area] : t_areas.used)
        if (area.alias == name) return no;
    return 0;
}

std::string Alias(int area)
{
    // 0 stands for the selected area.
    auto it = t_areas.used.find(area == 0 ? t_areas.current : area);
    return it == t_areas.used.end() ? std::string() : it->second.alias;
}

bool Used() { return current() != nullptr; }
bool DbStillAtName() { return need("DbStillAtName").stillAtName(); }

void DbCloseArea()
{
    auto it = t_areas.used.find(t_areas.current);
    if (it == t_areas.used.end()) return;
    // The area leaves the map before close runs, so it is free even if close throws.
    std::unique_ptr<Table> table = std::move(it->second.table);
    t_areas.used.erase(it);
    table->close();
}

void DbCloseAll()
{
    // The map is moved out and the selection reset before any close, so every area is already
    // unused while the tables close.
    std::map<int, Area> all = std::move(t_areas.used);
    t_areas.used.clear();
    t_areas.current = 1;
    for (auto& [no, area] : all) area.table->close();
}

void DbCreateExtStruct(std::string_view file, bool newFile)
{
    std::string path = DbFileName(file, ".dbf");
    // Builds the four-field "structure extended" layout that DbCreateFrom reads back.
    Table::create(path,
                  Table::structure(Value::list({
                      Value::list({"FIELD_NAME", "C", 10, 0}),
                      Value::list({"FIELD_TYPE", "C", 1, 0}),
                      Value::list({"FIELD_LEN", "N", 5, 0}),
                      Value::list({"FIELD_DEC", "N", 4, 0}),
                  })),
                  newFile);
    openHere(path, file, {}, false, false);
}

void DbCreateFrom(std::string_view file, std::string_view fromFile, bool newArea, std::string_view alias,
                  bool newFile)
{
    Array fields;
    {
        // The source opens shared and read-only and closes at the end of this block, before the
        // new table is created.
        Table from(DbFileName(fromFile, ".dbf"), true, true);
        int name = from.fieldPos("FIELD_NAME"), type = from.fieldPos("FIELD_TYPE"), len = from.fieldPos("FIELD_LEN"),
            dec = from.fieldPos("FIELD_DEC");
        // fieldPos gives -1 for a missing field, so all four columns must exist.
        if (name < 0 || type < 0 || len < 0 || dec < 0)
            dbError(dbcode::Corruption, "not a structure-extended table", from.path());
        for (from.goTop(); !from.eof(); from.skip(1))
            fields.push_back(Value::list({from.get(name), from.get(type), from.get(len), from.get(dec)}));
    }
    std::string path = DbFileName(file, ".dbf");
    Table::create(path, Table::structure(Value(std::move(fields))), newFile);
    if (newArea) t_areas.current = freeArea();
    openHere(path, file, alias, false, false);
}

Value DbStruct()
{
    Array out;
    if (Table* t = current())
        for (const DbField& f : t->fields()) out.push_back(Value::list({f.name, std::string(1, f.type), f.len, f.dec}));
    return Value(std::move(out));
}

// ---- records -------------------------------------------------------------------

void DbAppend() { need("DbAppend").append(); }
void DbZap() { need("DbZap").zap(); }
void DbCommit()
{
    if (Table* t = current()) t->commit();
}
void DbGoTop() { need("DbGoTop").goTop(); }
void DbGoBottom() { need("DbGoBottom").goBottom(); }
// Numbers outside the 32-bit record range become record 0.
void DbGoto(long recNo) { need("DbGoto").goTo(recNo < 0 || recNo > 0xFFFFFFFFL ? 0 : std::uint32_t(recNo)); }
void DbSkip(long n) { need("DbSkip").skip(n); }
long DbSkipper(long n) { return need("DbSkipper").skipper(n); }
long RecNo()
{
    Table* t = current();
    return t ? long(t->recNo()) : 0;
}
long RecCount()
{
    Table* t = current();
    return t ? long(t->recCount()) : 0;
}
bool Eof()
{
    Table* t = current();
    return t && t->eof();
}
bool Bof()
{
    Table* t = current();
    return t && t->bof();
}
bool Found()
{
    Table* t = current();
    return t && t->found();
}
double DbPosition()
{
    Table* t = current();
    return t ? t->position() : 0.0;
}
void DbGoPosition(double percent) { need("DbGoPosition").goPosition(percent); }

bool DbLocate(const Value& bFor)
{
    Table& t = need("DbLocate");
    if (!bFor.isBlock()) dbError(dbcode::DataType, "DbLocate needs a condition block");
    // The condition runs with whatever area is selected when it is evaluated.
    return t.locate([&] { return bFor.eval().logical(); });
}

// ---- fields --------------------------------------------------------------------

int FCount()
{
    Table* t = current();
    return t ? int(t->fields().size()) : 0;
}

std::string FieldName(int pos)
{
    Table* t = current();
    if (!t || pos < 1 || std::size_t(pos) > t->fields().size()) return {};
    return t->fields()[std::size_t(pos - 1)].name;
}

int FieldPos(std::string_view name)
{
    Table* t = current();
    // fieldPos's -1 for a missing field becomes 0 here.
    return t ? t->fieldPos(name) + 1 : 0;
}

namespace {
int fieldOrFail(Table& t, std::string_view name)
{
    int pos = t.fieldPos(name);
    if (pos < 0) dbError(14, "field does not exist", std::string(name));
    return pos;
}
}  // namespace

Value FieldGet(std::string_view name)
{
    Table& t = need("FieldGet");
    return t.get(fieldOrFail(t, name));
}

Value FieldGet(int pos)
{
    Table& t = need("FieldGet");
    // An out-of-range position gives NIL rather than an error, unlike a bad name.
    if (pos < 1 || std::size_t(pos) > t.fields().size()) return {};
    return t.get(pos - 1);
}

void FieldPut(std::string_view name, const Value& v)
{
    Table& t = need("FieldPut");
    t.put(fieldOrFail(t, name), v);
}

void FieldPut(int pos, const Value& v)
{
    Table& t = need("FieldPut");
    // An out-of-range position is ignored rather than raising an error.
    if (pos < 1 || std::size_t(pos) > t.fields().size()) return;
    t.put(pos - 1, v);
}

void FieldPutAll(const std::vector<std::pair<std::string, Value>>& values)
{
    Table& t = need("FieldPut");
    std::vector<std::pair<int, Value>> byPos;
    byPos.reserve(values.size());
    // Every name is resolved before Table::put is called, so an unknown name raises before any
    // field is written.
    for (const auto& [name, v] : values) byPos.emplace_back(fieldOrFail(t, name), v);
    t.put(byPos);
}

Value FieldBlock(std::string_view name)
{
    Table* t = current();
    if (!t || t->fieldPos(name) < 0) return {};
    // The block keeps only the field name, so each call reads or writes that field in the area
    // selected at that moment. Called with no argument or NIL, it reads; otherwise it writes and
    // returns the value.
    return Value(Block([n = std::string(name)](const Array& args) -> Value {
        if (args.empty() || args[0].isNil()) return FieldGet(n);
        FieldPut(n, args[0]);
        return args[0];
    }));
}

// ---- indexes -------------------------------------------------------------------

void DbCreateIndex(std::string_view file, std::string_view keyText, const Value& bKey)
{
    Table& t = need("DbCreateIndex");
    Table::KeyFn key;
    // The key block is always evaluated with the area selected here, whatever area is selected
    // when the index evaluates it. Without a block, key stays empty.
    if (bKey.isBlock()) key = [area = t_areas.current, bKey] {
        AreaSwitch sw(area);
        return bKey.eval();
    };
    t.createIndex(DbFileName(file, ".ntx"), keyText, std::move(key));
}

void DbSetIndex(std::string_view file) { need("DbSetIndex").setIndex(DbFileName(file, ".ntx")); }

bool DbSeek(const Value& key, bool softSeek) { return need("DbSeek").seek(key, softSeek); }

// ---- locks ---------------------------------------------------------------------

bool RLock() { return need("RLock").lock(); }

void DbUnlock()
{
    // Doing nothing when no table is open keeps unlocking harmless in an empty area.
    if (Table* t = current()) t->unlock();
}

}  // namespace rt
