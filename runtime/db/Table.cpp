/*
 * Reads and writes a dBASE III table file, with its memo file and attached indexes, for one user
 * or shared between processes. The current record lives in the m_rec buffer, which goTo, skip,
 * seek and the other movement methods fill through readRecord. get decodes field bytes from that
 * buffer, while put and append build new bytes, update each attached index through changeIndexes,
 * and then write. Processes coordinate through one-byte locks on the table file: an open lock, an
 * append lock that keeps size and count steady, a write lock around record bytes, and one lock per
 * record at kRecordLock plus its number. Writes keep an order that a stop cannot break: a memo
 * text before the record pointing at it, a record before the count that includes it, and a record
 * write crossing a page through a journal that the next opener or reader completes.
 */
#include "db/Table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/Ascii.h"
#include "core/Date.h"
#include "db/Bytes.h"
#include "db/DbError.h"
#include "db/KeyExpr.h"
#include "sys/NativeFiles.h"
#include "sys/Numbers.h"
#include "sys/SetAside.h"
#include "sys/Text.h"

namespace rt {

namespace {

// Each field descriptor takes 32 bytes after the 32-byte main header.
constexpr std::uint32_t kFieldDesc = 32;
// Keeps the header length within 16 bits: 32 + 32 × 2046 + 1 = 65505, while 2047 fields would need
// 65537.
constexpr int kMaxFields = 2046;
// Header bytes beyond dBASE III's own: 14, set while a record write through
// the journal is under way (dBASE IV's "incomplete transaction"), and 29, the
// language driver, 0xF0 (UTF-8) so that other readers decode the texts.
constexpr std::uint64_t kPendingByte = 14;
constexpr std::uint32_t kDriverByte = 29;
constexpr unsigned char kUtf8Driver = 0xF0;
// Page size used to decide whether a record write can be split by the kernel.
constexpr std::uint64_t kPageBytes = 4096;
// The journal: magic, CRC-32 of the rest, the record's offset (u64), its length (u32), its new bytes.
constexpr char kJournalMagic[8] = {'K', 'V', 'J', 'N', 'L', '0', '1', '\0'};
// Journal bytes: magic at 0–7, CRC at 8–11, offset at 12–19, length at 20–23 and new bytes from
// 24. The CRC covers everything from byte 12 to the end.
constexpr std::size_t kJournalHead = 24;

std::string journalOf(const std::string& table) { return DbSiblingName(table, ".jnl"); }

// One file of a table, through the delete walk; a file other than the one
// held (replaced meanwhile) is someone else's now.
bool removeFile(const std::string& path, const struct stat* held)
{
    // The walk callback refuses directories and, when a held file is given, any file whose device
    // or inode differs from it.
    const int err = RemoveTree(path, [held](const std::string&, const struct stat& st) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (held && (st.st_dev != held->st_dev || st.st_ino != held->st_ino)) return EBUSY;
        return 0;
    });
    // A file that is already gone counts as removed.
    return err == 0 || err == ENOENT;
}

using namespace dbbytes;

// Strips blanks only; tabs and other whitespace stay.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Today as the header's three date bytes.
void stampDate(unsigned char* p)
{
    // Years since 1900, month 1 to 12 and day of month, as the header stores them; the cast to a
    // byte keeps only the low eight bits of the year.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    p[0] = static_cast<unsigned char>(tm.tm_year);
    p[1] = static_cast<unsigned char>(tm.tm_mon + 1);
    p[2] = static_cast<unsigned char>(tm.tm_mday);
}

// Every structure fault is reported as a Create error.
[[noreturn]] void badStructure(const std::string& what) { dbError(dbcode::Create, "invalid table structure: " + what); }

}  // namespace

// Holds a lock byte of a shared table for a scope, waiting for it.
class Table::ByteLock {
public:
    // On a table in exclusive use no lock is taken at all; in shared use the call waits until the
    // byte is free.
    ByteLock(Table& t, std::uint64_t byte, bool exclusive) : m_t(t), m_byte(byte)
    {
        if (t.m_shared) t.m_file.lock(byte, 1, exclusive, true);
    }
    ~ByteLock()
    {
        if (m_t.m_shared) m_t.m_file.unlock(m_byte, 1);
    }
    ByteLock(const ByteLock&) = delete;
    ByteLock& operator=(const ByteLock&) = delete;

private:
    Table& m_t;
    std::uint64_t m_byte;
};

// The append lock (a reader's is a read lock).
class Table::AppendGuard : public ByteLock {
public:
    // A writable file takes the lock exclusively, so appenders shut each other out. A read-only
    // process takes it shared, which still keeps appenders out while it holds it.
    explicit AppendGuard(Table& t) : ByteLock(t, kAppendLock, t.m_file.writable()) {}
};

// ---- structure and creation ---------------------------------------------------

std::vector<DbField> Table::structure(const Value& aStruct)
{
    // Turns an array of {name, type, len, dec} arrays into checked field descriptions with their
    // record offsets.
    if (!aStruct.isArray() || aStruct.size() == 0) badStructure("no fields");
    if (aStruct.size() > std::size_t(kMaxFields)) badStructure("too many fields");
    std::vector<DbField> fields;
    std::size_t offset = 1;
    for (const Value& f : *aStruct.array()) {
        if (!f.isArray() || f.size() < 3 || !f.at(0).isText() || !f.at(1).isText() || !f.at(2).isNumber())
            badStructure("a field must be {name, type, len, dec}");
        DbField d;
        // The name is upper-cased, trimmed and cut to 10 characters: " customer_name " becomes
        // "CUSTOMER_N".
        d.name = AsciiUpper(trim(f.at(0).text())).substr(0, 10);
        if (d.name.empty() || !IsAsciiLetter(d.name[0]) ||
            d.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
            badStructure("bad field name \"" + f.at(0).text() + "\"");
        for (const DbField& o : fields)
            if (o.name == d.name) badStructure("field " + d.name + " appears twice");
        std::string type = AsciiUpper(trim(f.at(1).text()));
        // Type 'F' is stored as 'N'. An empty type becomes '?', which falls to the unknown-type
        // error.
        d.type = type.empty() ? '?' : type[0] == 'F' ? 'N' : type[0];
        d.len = f.at(2).toInt();
        d.dec = f.at(3).toInt();
        switch (d.type) {
        case 'C':
            d.dec = 0;
            if (d.len < 1 || d.len > 255) badStructure("field " + d.name + ": text length must be 1 to 255");
            break;
        case 'N':
            // Decimals must leave room for a digit and the point: len 4 with dec 2 ("9.99")
            // passes, while len 4 with dec 3 fails.
            if (d.len < 1 || d.len > 32 || d.dec < 0 || (d.dec > 0 && d.dec > d.len - 2))
                badStructure("field " + d.name + ": bad numeric length or decimals");
            break;
        // Date, logical and memo fields get fixed widths, whatever length was given.
        case 'D': d.len = 8, d.dec = 0; break;
        case 'L': d.len = 1, d.dec = 0; break;
        case 'M': d.len = 10, d.dec = 0; break;
        default: badStructure("field " + d.name + ": unknown type \"" + f.at(1).text() + "\"");
        }
        // Offsets start at 1 because byte 0 of each record is its deleted flag.
        d.offset = offset;
        offset += std::size_t(d.len);
        fields.push_back(d);
    }
    // The final offset is the record length, which the header stores in 16 bits.
    if (offset > 65535) badStructure("records longer than 65535 bytes");
    return fields;
}

void Table::create(const std::string& path, const std::vector<DbField>& fields, bool newFile)
{
    bool memo = std::any_of(fields.begin(), fields.end(), [](const DbField& f) { return f.type == 'M'; });
    // Example: three fields give 32 + 96 + 1 = 129 header bytes, the last being the 0x0D
    // terminator.
    std::uint32_t headerLen = 32 + kFieldDesc * std::uint32_t(fields.size()) + 1;
    std::uint32_t recLen = 1;
    for (const DbField& f : fields) recLen += std::uint32_t(f.len);
    // One byte beyond the header holds the 0x1A end mark of a file with no records.
    std::vector<unsigned char> h(headerLen + 1, 0);
    // 0x83 marks a table with a memo file; readHeader checks only the low three bits, so both
    // values read as version 3.
    h[0] = memo ? 0x83 : 0x03;
    stampDate(&h[1]);
    put16(&h[8], headerLen);
    put16(&h[10], recLen);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        unsigned char* d = &h[32 + kFieldDesc * i];
        // Descriptor layout: name zero-padded in bytes 0–9, type at 11, length at 16 and decimals
        // at 17.
        std::memcpy(d, fields[i].name.data(), std::min<std::size_t>(fields[i].name.size(), 10));
        d[11] = static_cast<unsigned char>(fields[i].type);
        d[16] = static_cast<unsigned char>(fields[i].len);
        d[17] = static_cast<unsigned char>(fields[i].dec);
    }
    h[headerLen - 1] = 0x0D;
    h[headerLen] = kEndMark;
    h[kDriverByte] = kUtf8Driver;

    // An existing table is replaced only while nobody uses it: its lock is
    // held until the new file is in place.
    DbFile old;
    // For a replacement, the old file is opened and its open lock taken without waiting; a missing
    // old file (ENOENT) is not an error.
    if (!newFile) {
        try {
            old = DbFile(path, DbFile::Mode::ReadWrite);
        } catch (const RuntimeError& e) {
            if (e.osCode() != ENOENT) throw;
        }
        if (old.isOpen() && !old.lock(kOpenLock, 1, true, false)) dbError(dbcode::Create, "table is in use", path);
    } else if (struct stat st {}; ::lstat(path.c_str(), &st) == 0) {
        dbError(dbcode::Create, "cannot create file (" + std::string(std::strerror(EEXIST)) + ")", path, EEXIST);
    }
    // The memo first, so that a table is never there without it; each file is
    // whole under its name or not there (a start killed meanwhile leaves no
    // empty table behind).
    if (memo) MemoFile::create(DbSiblingName(path, ".dbt"));
    // old closes when the function returns, after the new file is in place, so its lock is held
    // until then.
    DbFile::placeWhole(path, std::string_view(reinterpret_cast<const char*>(h.data()), h.size()), !newFile);
}

std::string Table::formatNumber(double v, int len, int dec)
{
    // A NaN or infinite value, or one whose text is wider than len, gives len stars: 123456.0 with
    // dec 2 in width 8 needs 9 characters.
    if (!std::isfinite(v)) return std::string(std::size_t(len), '*');
    std::string s = FixedText(v, dec);
    if (int(s.size()) > len) return std::string(std::size_t(len), '*');
    if (s.front() == '-' && s.find_first_of("123456789") == std::string::npos) s = FixedText(0.0, dec);  // no "-0.00"
    // The text is right-aligned with blanks: "3.50" in width 6 becomes "  3.50".
    return std::string(std::size_t(len) - s.size(), ' ') + s;
}

// ---- opening and closing ------------------------------------------------------

Table::Table(const std::string& path, bool shared, bool readOnly) : m_shared(shared), m_readOnly(readOnly)
{
    open(path, false);
}

// A renewing open is always exclusive and writable, and it lets open replace a missing or damaged
// memo file.
Table::Table(const std::string& path, RenewTag) : m_shared(false), m_readOnly(false) { open(path, true); }

bool Table::renewMemo(const std::string& path, std::string& keptAs)
{
    // t closes when this returns; only whether the memo file was replaced, and where the old one
    // went, are reported.
    Table t(path, RenewTag{});
    keptAs = t.m_memoKeptAs;
    return t.m_memoRenewed;
}

bool Table::inUse(const std::string& path)
{
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a special
    // file. A file that cannot be opened counts as not in use.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(kOpenLock);
    fl.l_len = 1;
    // F_OFD_GETLK only asks whether a write lock on the open-lock byte would conflict, so any
    // holder, shared or exclusive, makes the table in use.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool Table::erase(const std::string& path)
{
    struct stat held {};
    // The OFD lock belongs to this descriptor and ends when it is closed, after the removal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        // Nobody opens it between the look and the erase.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(kOpenLock);
        fl.l_len = 1;
        // The lock is not waited for: if anyone holds the open lock, the table is left alone and
        // false returned.
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0 || ::fstat(fd, &held) != 0) {
            ::close(fd);
            return false;
        }
    }
    // The table first: a table is never left without the journal of a write it has pending.
    const bool gone = removeFile(path, fd >= 0 ? &held : nullptr) && removeFile(journalOf(path), nullptr);
    if (fd >= 0) ::close(fd);
    return gone;
}

void Table::open(const std::string& path, bool renewMemo)
{
    const bool shared = m_shared, readOnly = m_readOnly;
    if (readOnly) {
        // Write access only for the locks; nothing is written.
        try {
            m_file = DbFile(path, DbFile::Mode::ReadWrite);
        } catch (const RuntimeError&) {
            m_file = DbFile(path, DbFile::Mode::Read);
        }
    } else {
        m_file = DbFile(path, DbFile::Mode::ReadWrite);
    }
    // Exclusive use of a writable file takes the open lock exclusively, while shared use and
    // read-only files take it shared. The lock is not waited for, and failure gives an Open error
    // with operating-system code 32.
    if (!m_file.lock(kOpenLock, 1, !shared && m_file.writable(), false))
        dbError(dbcode::Open, shared ? "table is in exclusive use" : "table is in use", path, 32);
    {
        // Another process appending grows the files before it counts what it
        // added: the sizes and the counts agree only between two appends.
        AppendGuard guard(*this);
        readHeader();
        // A read-only opener never completes a pending write; readRecord lays the journal over
        // what it reads instead.
        if (!readOnly) {
            ByteLock writing(*this, kWriteLock, true);
            finishPendingWrite();
        }
        if (std::any_of(m_fields.begin(), m_fields.end(), [](const DbField& f) { return f.type == 'M'; })) {
            std::string memoPath = DbSiblingName(path, ".dbt");
            try {
                m_memo = std::make_unique<MemoFile>(memoPath, !readOnly);
            } catch (const RuntimeError& e) {
                // Only an Open error with ENOENT counts as a missing memo file; other open
                // failures are reported as "cannot be opened".
                const bool missing = e.genCode() == dbcode::Open && e.osCode() == ENOENT;
                if (renewMemo && (missing || e.genCode() == dbcode::Corruption)) {
                    replaceMemo(memoPath, missing);
                } else if (e.genCode() == dbcode::Open) {
                    dbError(dbcode::Open, "memo file cannot be opened", memoPath, e.osCode());
                } else {
                    throw;
                }
            }
        }
    }
    // Runs after the append lock is released, because goTop reads a record, and readRecord takes
    // its own locks.
    goTop();
}

// In exclusive use: the records first, so that a writer stopped half-way
// leaves no reference into the new file, then the damaged file is kept.
void Table::replaceMemo(const std::string& memoPath, bool missing)
{
    // Ten blanks make a memo field empty: get trims them to nothing and returns an empty text.
    const std::string blank(10, ' ');
    for (std::uint32_t r = 1; r <= m_count; ++r)
        for (const DbField& f : m_fields)
            if (f.type == 'M') writeRecordBytes(recordOffset(r) + f.offset, blank);
    m_changed = true;
    // A missing memo file has nothing to set aside; otherwise m_memoKeptAs receives the name the
    // damaged file was moved to.
    if (!missing)
        if (int e = SetAside(memoPath, m_memoKeptAs); e != 0)
            dbError(dbcode::Create, std::string("the damaged memo file cannot be set aside (") + std::strerror(e) + ")",
                    memoPath, e);
    MemoFile::create(memoPath);
    m_memo = std::make_unique<MemoFile>(memoPath, true);
    m_memoRenewed = true;
}

Table::~Table()
{
    try {
        close();
    } catch (...) {
    }
}

void Table::close()
{
    if (!m_file.isOpen()) return;
    // The orders are taken out of m_orders before their indexes are flushed, so the table has none
    // attached even if a flush throws.
    std::vector<Order> orders = std::move(m_orders);
    m_orders.clear();
    for (Order& o : orders) o.index->flush();
    orders.clear();
    if (m_changed) {
        m_file.sync();
        if (m_memo) m_memo->sync();
    }
    m_memo.reset();
    // No record lock outlives the file, so the set of held record numbers is emptied to match.
    m_file.close();  // releases every lock
    m_locks.clear();
}

void Table::readHeader()
{
    const std::string& p = path();
    unsigned char h[32];
    if (m_file.readSome(0, h, 32) != 32) dbError(dbcode::Corruption, "not a table: too short", p);
    const std::uint64_t size = m_file.size();  // after the count: records are written before they are counted
    // Only the low three bits are checked, so both 0x03 and 0x83 pass.
    if ((h[0] & 0x07) != 3) dbError(dbcode::Corruption, "not a dBASE III table", p);
    m_count = get32(&h[4]);
    m_headerLen = get16(&h[8]);
    m_recLen = get16(&h[10]);
    // The minimum is one descriptor plus its terminator (65 bytes), and a record needs its flag
    // byte plus at least one field byte.
    if (m_headerLen < 32 + kFieldDesc + 1 || m_recLen < 2) dbError(dbcode::Corruption, "table header is damaged", p);
    std::vector<unsigned char> hdr(m_headerLen);
    m_file.readAt(0, hdr.data(), hdr.size());

    m_fields.clear();
    std::size_t offset = 1;
    std::uint32_t at = 32;
    for (;; at += kFieldDesc) {
        // The 0x0D terminator must fall inside the header, and each descriptor must fit in it
        // whole.
        if (at >= m_headerLen) dbError(dbcode::Corruption, "field list has no end mark", p);
        if (hdr[at] == 0x0D) break;
        if (at + kFieldDesc > m_headerLen) dbError(dbcode::Corruption, "field list has no end mark", p);
        const unsigned char* d = &hdr[at];
        DbField f;
        std::size_t n = 0;
        while (n < 11 && d[n] != 0) ++n;
        f.name = AsciiUpper(trim(std::string_view(reinterpret_cast<const char*>(d), n)));
        bool nameOk = !f.name.empty() && std::all_of(f.name.begin(), f.name.end(), IsAsciiGraph);
        f.type = AsciiUpper(char(d[11]));
        if (f.type == 'F') f.type = 'N';
        f.len = d[16];
        f.dec = d[17];
        bool lenOk = false;
        switch (f.type) {
        case 'C': lenOk = f.len >= 1, f.dec = 0; break;
        // Numeric fields read from a file need only dec below len, which is looser than the check
        // structure applies when creating a table.
        case 'N': lenOk = f.len >= 1 && f.len <= 32 && f.dec < f.len; break;
        case 'D': lenOk = f.len == 8; break;
        case 'L': lenOk = f.len == 1; break;
        case 'M': lenOk = f.len == 10; break;
        // Any field type other than C, N, D, L and M makes the whole table unreadable.
        default: dbError(dbcode::Corruption, "unsupported field type '" + std::string(1, f.type) + "'", p);
        }
        if (!nameOk || !lenOk)
            dbError(dbcode::Corruption, "field " + std::to_string(m_fields.size() + 1) + " is damaged", p);
        f.offset = offset;
        offset += std::size_t(f.len);
        m_fields.push_back(f);
    }
    if (m_fields.empty()) dbError(dbcode::Corruption, "table has no fields", p);
    // The record length must be the flag byte plus the sum of the field lengths.
    if (offset != m_recLen) dbError(dbcode::Corruption, "record length does not match the fields", p);
    // Example: a 129-byte header with 10 records of 21 bytes needs at least 339 bytes.
    if (m_headerLen + std::uint64_t(m_count) * m_recLen > size) dbError(dbcode::Corruption, "table is truncated", p);
}

// ---- records ------------------------------------------------------------------

std::uint64_t Table::recordOffset(std::uint32_t recNo) const
{
    // Record numbers start at 1, which lies right after the header.
    return m_headerLen + std::uint64_t(recNo - 1) * m_recLen;
}

void Table::refreshCount()
{
    // In exclusive use nobody else appends, so the count kept in memory is current.
    if (!m_shared) return;
    unsigned char b[4];
    m_file.readAt(4, b, 4);
    m_count = get32(b);
}

std::uint32_t Table::recCount()
{
    refreshCount();
    return m_count;
}

void Table::readRecord(std::uint32_t recNo)
{
    m_rec.resize(m_recLen);
    std::size_t got;
    // Repeats until the record is read with no pending write left to complete.
    for (;;) {
        bool pending = false;
        {
            // A read is not atomic against another process's write: without the
            // lock a half-new record (a memo's block number cut short) could be read.
            ByteLock reading(*this, kWriteLock, false);
            got = m_file.readSome(recordOffset(recNo), m_rec.data(), m_recLen);
            // In shared use another writer may have been stopped in a journalled write.
            pending = (m_shared || m_readOnly) && pendingWrite();
            if (pending && m_readOnly) {  // it writes nothing: what the journal holds is read over the record
                overlayPendingWrite(recordOffset(recNo), m_rec);
                pending = false;
            }
        }
        if (!pending) break;
        // The read lock is already released here, so the exclusive write lock can be taken; the
        // write is completed and the record read again.
        ByteLock writing(*this, kWriteLock, true);
        finishPendingWrite();
    }
    if (got != m_recLen) dbError(dbcode::Corruption, "table is truncated at record " + std::to_string(recNo), path());
    // Byte 0 must be ' ' for a live record or '*' for a deleted one; anything else is treated as
    // damage.
    if (m_rec[0] != ' ' && m_rec[0] != '*')
        dbError(dbcode::Corruption, "record " + std::to_string(recNo) + " is damaged", path());
    m_recNo = recNo;
    m_eof = false;
}

void Table::setEof()
{
    m_rec.assign(m_recLen, ' ');
    // End of file is the position one past the last record, with a blank record in the buffer.
    m_recNo = m_count + 1;
    m_eof = true;
}

void Table::writeCount(std::uint32_t count)
{
    unsigned char b[7];
    stampDate(b);
    put32(&b[3], count);
    // Header bytes 1 to 7: the date in 1–3 and the count in 4–7, written in one call.
    m_file.writeAt(1, b, sizeof b);
}

bool Table::pendingWrite() const
{
    unsigned char b = 0;
    return m_file.readSome(kPendingByte, &b, 1) == 1 && b != 0;
}

DbFile& Table::journal()
{
    // The journal file is opened, or created, on first use and kept open afterwards.
    if (!m_journal.isOpen()) m_journal = DbFile(journalOf(path()), DbFile::Mode::Create);
    return m_journal;
}

// The offset and new bytes of the journalled write; false when the journal
// holds none that is whole.
bool Table::readJournal(std::uint64_t& offset, std::string& bytes)
{
    std::string at = journalOf(path());
    DbFile file;
    try {
        file = DbFile(at, DbFile::Mode::Read);
    } catch (const RuntimeError&) {
        return false;
    }
    unsigned char head[kJournalHead];
    if (file.readSome(0, head, sizeof head) != sizeof head || std::memcmp(head, kJournalMagic, 8) != 0) return false;
    offset = get64(&head[12]);
    const std::uint32_t n = get32(&head[20]);
    // The length may not exceed one record, which bounds what a damaged journal makes this
    // allocate.
    if (n > m_recLen) return false;
    std::string data(kJournalHead + n, '\0');
    if (file.readSome(0, data.data(), data.size()) != data.size()) return false;
    // A journal cut short while it was being written fails the CRC and counts as no journal.
    if (get32(&head[8]) != DbCrc32(data.data() + 12, data.size() - 12)) return false;
    bytes = data.substr(kJournalHead);
    return true;
}

void Table::finishPendingWrite()
{
    if (!pendingWrite()) return;
    std::uint64_t offset = 0;
    std::string bytes;
    // Without a whole journal the record was not yet touched: the flag went on after it.
    if (readJournal(offset, bytes) && offset >= m_headerLen) m_file.writeAt(offset, bytes.data(), bytes.size());
    const unsigned char clear = 0;
    // The flag is cleared even when nothing was replayed.
    m_file.writeAt(kPendingByte, &clear, 1);
}

void Table::overlayPendingWrite(std::uint64_t recOffset, std::string& rec)
{
    std::uint64_t offset = 0;
    std::string bytes;
    if (!readJournal(offset, bytes)) return;
    // Only the overlap is copied: a record at 4000 of 200 bytes and a journal write at 4050 of 100
    // bytes give bytes 4050–4149, placed at rec[50..150).
    const std::uint64_t from = std::max(offset, recOffset), to = std::min(offset + bytes.size(), recOffset + rec.size());
    if (from < to) std::memcpy(rec.data() + (from - recOffset), bytes.data() + (from - offset), to - from);
}

// Bytes of records, whole or not at all when the writer is stopped: the kernel
// copies a write page by page, so one that crosses a page goes through the
// journal beside the table (its new bytes, then the pending flag, then the
// write, then the flag cleared), and the next reader or writer completes it.
// The caller holds the write lock.
void Table::writeRecordBytes(std::uint64_t offset, const std::string& bytes)
{
    // Same-page test: offset 4090 with 10 bytes ends at 4099 and so crosses into page 1, which
    // makes it go through the journal.
    if (offset / kPageBytes == (offset + bytes.size() - 1) / kPageBytes) {
        m_file.writeAt(offset, bytes.data(), bytes.size());
        return;
    }
    finishPendingWrite();  // its journal is about to be reused
    std::string j(kJournalHead, '\0');
    auto* h = reinterpret_cast<unsigned char*>(j.data());
    std::memcpy(h, kJournalMagic, 8);
    put64(&h[12], offset);
    put32(&h[20], std::uint32_t(bytes.size()));
    j += bytes;
    // The CRC is filled in last, once offset, length and bytes are all in place.
    put32(reinterpret_cast<unsigned char*>(j.data()) + 8, DbCrc32(j.data() + 12, j.size() - 12));
    journal().writeAt(0, j.data(), j.size());
    const unsigned char on = 1, off = 0;
    m_file.writeAt(kPendingByte, &on, 1);
    m_file.writeAt(offset, bytes.data(), bytes.size());
    m_file.writeAt(kPendingByte, &off, 1);
}

void Table::requireWritable(const char* op) const
{
    // The operation name is prefixed to the path in the error.
    if (m_readOnly) dbError(dbcode::ReadOnly, "table is read-only", std::string(op) + " " + path());
}

// ---- movement -----------------------------------------------------------------

void Table::goTo(std::uint32_t recNo)
{
    refreshCount();
    // Any move drops a seek's found state and the cached index entry.
    m_found = false;
    m_entryValid = false;
    m_bof = false;
    if (recNo >= 1 && recNo <= m_count) {
        readRecord(recNo);
    } else {
        setEof();
        // Outside the records, the position is end of file, and also beginning of file only when
        // the table is empty.
        m_bof = m_count == 0;
    }
}

void Table::goToEntry(bool ok, const Index::Entry& e)
{
    if (!ok) {
        refreshCount();
        setEof();
        m_found = false;
        return;
    }
    refreshCount();
    // An entry pointing at no existing record is treated as a damaged index.
    if (e.recNo < 1 || e.recNo > m_count)
        dbError(dbcode::Corruption, "index points past the end of the table", m_orders.front().index->path());
    // goTo clears the cached entry, so the entry is stored after it.
    goTo(e.recNo);
    m_entry = e;
    m_entryValid = true;
}

void Table::goTop()
{
    if (m_orders.empty()) {
        goTo(1);
    } else {
        Index::Entry e;
        goToEntry(m_orders.front().index->first(e), e);
    }
    // Both flags set means the table or the index is empty.
    m_bof = m_eof;
}

void Table::goBottom()
{
    if (m_orders.empty()) {
        refreshCount();
        goTo(m_count);
    } else {
        Index::Entry e;
        goToEntry(m_orders.front().index->last(e), e);
    }
    m_bof = m_eof;
}

// One step in index order; at the ends sets eof (forward) or bof (backward).
void Table::stepIndex(bool forward)
{
    Index& ix = *m_orders.front().index;
    Index::Entry e;
    if (m_eof) {
        // Moving forward from end of file stays there, while moving backward lands on the last
        // entry.
        if (forward) return;
        if (ix.last(e)) goToEntry(true, e);
        else m_bof = true;
        return;
    }
    Index::Entry from = orderEntry();
    bool ok = forward ? ix.next(from, e) : ix.prev(from, e);
    if (ok) {
        goToEntry(true, e);
    } else if (forward) {
        refreshCount();
        setEof();
    } else {
        // Backward from the first entry: the record is reread, its entry kept, and bof set.
        goTo(m_recNo);  // stays on the first record
        m_entry = from;
        m_entryValid = true;
        m_bof = true;
    }
}

void Table::skip(long n)
{
    m_found = false;
    if (n == 0) {
        if (m_eof) return;
        // skip(0) rereads the current record, picking up others' changes, while keeping the cached
        // entry that goTo would otherwise clear.
        Index::Entry keep = m_entry;
        bool valid = m_entryValid;
        goTo(m_recNo);
        m_entry = keep, m_entryValid = valid;
        return;
    }
    if (!m_orders.empty()) {
        m_bof = false;
        // An index is stepped one entry at a time, stopping as soon as an end is reached.
        for (long i = 0; i < std::labs(n); ++i) {
            stepIndex(n > 0);
            if ((n > 0 && m_eof) || (n < 0 && m_bof)) break;
        }
        return;
    }
    refreshCount();
    // Natural order: with 10 records at record 3, skip(-5) targets −2 and goes to record 1 with
    // bof set, and skip(20) targets 23 and lands at end of file.
    long long target = (long long)(m_eof ? m_count + 1 : m_recNo) + n;
    if (n > 0) {
        if (m_eof) return;
        if (target > (long long)m_count) {
            setEof();
            m_bof = false;
        } else {
            goTo(std::uint32_t(target));
        }
    } else if (target < 1) {
        goTo(1);
        m_bof = true;
    } else {
        goTo(std::uint32_t(target));
    }
}

// Returns the number of steps actually made and never ends at end of file. With 5 records at
// record 4, skipper(3) moves to 5 (1 step), hits end of file, steps back to 5 and returns 1.
long Table::skipper(long n)
{
    long did = 0;
    if (recCount() == 0) return 0;
    if (n == 0) {
        skip(0);
    } else if (n > 0 && !m_eof) {
        while (did < n) {
            skip(1);
            if (m_eof) {
                skip(-1);
                break;
            }
            ++did;
        }
    } else if (n < 0) {
        while (did > n) {
            skip(-1);
            // At the first record skip(-1) sets bof without moving, so that step is not counted.
            if (m_bof) break;
            --did;
        }
    }
    return did;
}

double Table::position()
{
    refreshCount();
    if (m_count == 0) return 0;
    if (m_eof) return 100;
    // Natural order: 5 records at record 3 give 2 × 100 / 4 = 50.
    if (m_orders.empty()) return m_count == 1 ? 0 : double(m_recNo - 1) * 100.0 / double(m_count - 1);
    Index& ix = *m_orders.front().index;
    Index::Entry cur = orderEntry(), e;
    // An entry is the current one only when both its key and its record number match.
    if (ix.first(e) && e.recNo == cur.recNo && e.key == cur.key) return 0;
    if (ix.last(e) && e.recNo == cur.recNo && e.key == cur.key) return 100;
    return ix.position(cur) * 100.0;
}

void Table::goPosition(double percent)
{
    if (percent <= 0) return goTop();
    if (percent >= 100) return goBottom();
    refreshCount();
    if (m_count == 0) return goTop();
    // Natural order: 50 percent of 5 records gives 1 + round(0.5 × 4) = 3.
    if (m_orders.empty()) return goTo(std::uint32_t(1 + std::llround(percent / 100.0 * double(m_count - 1))));
    Index::Entry e;
    goToEntry(m_orders.front().index->atPosition(percent / 100.0, e), e);
}

bool Table::locate(const std::function<bool()>& cond)
{
    // Scans from the top in the current order; cond reads the record in the buffer.
    for (goTop(); !m_eof; skip(1)) {
        if (cond()) {
            m_found = true;
            return true;
        }
    }
    m_found = false;
    return false;
}

// ---- fields -------------------------------------------------------------------

int Table::fieldPos(std::string_view name) const
{
    // Field names match case-insensitively, with blanks trimmed; -1 means no such field.
    std::string want = AsciiUpper(trim(name));
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == want) return int(i);
    return -1;
}

Value Table::get(int field) const
{
    if (field < 0 || std::size_t(field) >= m_fields.size()) dbError(dbcode::DataWidth, "no such field", path());
    const DbField& f = m_fields[std::size_t(field)];
    std::string_view raw(m_rec.data() + f.offset, std::size_t(f.len));
    switch (f.type) {
    // Character fields keep their trailing blanks.
    case 'C': return std::string(raw);
    case 'D': return StoD(raw);
    // A logical field is true only for T, t, Y or y; blanks and every other byte read as false.
    case 'L': return raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y';
    case 'N': {
        std::string_view t = trim(raw);
        // A blank field, or one of stars such as formatNumber writes on overflow, reads as 0.
        if (t.empty() || t.find_first_not_of('*') == std::string_view::npos) return 0.0;
        // std::from_chars does not accept a leading '+', so it is dropped first.
        if (t.front() == '+') t.remove_prefix(1);
        double v = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || end != t.data() + t.size())
            dbError(dbcode::Corruption,
                    "field " + f.name + " of record " + std::to_string(m_recNo) + " holds no number", path());
        return v;
    }
    case 'M': {
        std::string_view t = trim(raw);
        std::uint32_t block = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), block);
        // A blank memo field gives block 0, which means an empty text.
        if (!t.empty() && (ec != std::errc() || end != t.data() + t.size()))
            dbError(dbcode::Corruption,
                    "memo field " + f.name + " of record " + std::to_string(m_recNo) + " is damaged", path());
        if (block == 0) return std::string();
        return m_memo->read(block);
    }
    }
    return {};
}

void Table::put(int field, const Value& v) { put({{field, v}}); }

void Table::put(const std::vector<std::pair<int, Value>>& values)
{
    requireWritable("FieldPut");
    // Every field number is checked before anything is stored, so a bad one writes nothing.
    for (const auto& fv : values)
        if (fv.first < 0 || std::size_t(fv.first) >= m_fields.size())
            dbError(dbcode::DataWidth, "no such field", path());
    if (m_eof) return;  // the empty record past the end takes no values
    // In shared use the record must be locked, either through lock or through append.
    if (m_shared && !isLocked(m_recNo))
        dbError(dbcode::Unlocked, "record " + std::to_string(m_recNo) + " is not locked", path());
    std::string rec = m_rec;
    for (const auto& [field, v] : values) {
        const DbField& f = m_fields[std::size_t(field)];
        // A memo value is written to new memo blocks here, before the record points at them.
        rec.replace(f.offset, std::size_t(f.len), fieldText(f, v));
    }

    std::vector<Index::Entry> before;
    for (const Order& o : m_orders) before.push_back(currentEntry(o));
    // Keys are computed by swapping the new bytes into m_rec, because key functions read the
    // buffer; the old bytes return if one throws.
    std::string old = std::exchange(m_rec, std::move(rec));
    std::vector<Index::Entry> after;
    try {
        for (const Order& o : m_orders) after.push_back(currentEntry(o));
    } catch (...) {
        m_rec = old;
        throw;
    }
    std::vector<IndexChange> changes;
    for (std::size_t i = 0; i < m_orders.size(); ++i)
        if (before[i].key != after[i].key) changes.push_back({m_orders[i].index.get(), &before[i], after[i]});
    changeIndexes(changes, [&] {
        ByteLock writing(*this, kWriteLock, true);
        writeRecordBytes(recordOffset(m_recNo), m_rec);  // all of the values or none
    });
    m_changed = true;
    if (!m_orders.empty()) {
        m_entry = after.front();
        m_entryValid = true;
    }
}

// The field's bytes for a value; a memo text is stored at once, in new blocks.
std::string Table::fieldText(const DbField& f, const Value& v)
{
    std::string text;
    bool ok = true;
    switch (f.type) {
    case 'C':
        ok = v.isText();
        // Text is cut to the field's length in bytes, then padded with blanks.
        if (ok) text = LeftBytes(v.text(), std::size_t(f.len)), text.resize(std::size_t(f.len), ' ');
        break;
    case 'N':
        ok = v.isNumber();
        if (ok) text = formatNumber(v.number(), f.len, f.dec);
        break;
    case 'D':
        ok = v.isDate();
        if (ok) text = DtoS(v.date());
        break;
    case 'L':
        ok = v.isLogical();
        if (ok) text = v.logical() ? "T" : "F";
        break;
    case 'M':
        ok = v.isText();
        if (!ok) break;
        text.assign(10, ' ');
        if (!v.text().empty()) {
            std::uint32_t block;
            {
                // MemoFile::write needs the append lock around it when the file is shared.
                AppendGuard guard(*this);
                block = m_memo->write(v.text());
            }
            std::string digits = std::to_string(block);
            // The block number is right-aligned: block 37 gives eight blanks followed by "37".
            text.replace(10 - digits.size(), digits.size(), digits);
        }
        break;
    }
    if (!ok)
        dbError(dbcode::DataType, "field " + f.name + " takes another type of value (" + std::string(1, v.valType()) + ")",
                path());
    return text;
}

void Table::append()
{
    requireWritable("DbAppend");
    AppendGuard guard(*this);
    refreshCount();
    // The cap keeps end of file, which is count + 1, within 32 bits.
    if (m_count == 0xFFFFFFFEu) dbError(dbcode::Limit, "table is full", path());
    std::uint32_t recNo = m_count + 1;
    if (m_shared) {
        // Locked before it is counted, so that nobody else can take it meanwhile.
        unlock();
        if (!m_file.lock(kRecordLock + recNo, 1, true, false))
            dbError(dbcode::AppendLock, "record " + std::to_string(recNo) + " is locked by another user", path());
        m_locks.insert(recNo);
    }
    // The new record is followed by a 0x1A end-of-file mark.
    std::string rec(m_recLen + 1, ' ');
    rec[m_recLen] = kEndMark;
    m_rec.assign(m_recLen, ' ');
    m_recNo = recNo;
    m_eof = m_bof = m_found = false;
    std::vector<Index::Entry> entries;
    for (const Order& o : m_orders) entries.push_back(currentEntry(o));
    std::vector<IndexChange> changes;
    // With no old entry, each index only gains the new record's entry.
    for (std::size_t i = 0; i < m_orders.size(); ++i) changes.push_back({m_orders[i].index.get(), nullptr, entries[i]});
    try {
        changeIndexes(changes, [&] {
            m_file.writeAt(recordOffset(recNo), rec.data(), rec.size());  // the record first,
            writeCount(recNo);                                              // then the count
            m_count = recNo;
        });
    } catch (...) {
        // m_count is raised only after writeCount succeeds, so it tells whether the failure came
        // before the record was counted.
        if (m_count < recNo) {  // not counted: the record is given up
            if (m_shared) m_file.unlock(kRecordLock + recNo, 1), m_locks.erase(recNo);
            setEof();
        }
        throw;
    }
    m_changed = true;
    m_entryValid = !m_orders.empty();
    if (m_entryValid) m_entry = entries.front();
}

// Runs `write` with every index of `changes` marked dirty on disk, then
// changes their entries (see Index::update).
void Table::changeIndexes(const std::vector<IndexChange>& changes, const std::function<void()>& write, std::size_t from)
{
    // Each index's update wraps the next one, and the write runs innermost: for two changes,
    // update(ix0, update(ix1, write)).
    if (from == changes.size()) return write();
    const IndexChange& c = changes[from];
    c.index->update(c.old, c.now, [&] { changeIndexes(changes, write, from + 1); });
}

void Table::zap()
{
    requireWritable("DbZap");
    // Emptying the file needs exclusive use, since others may be reading records.
    if (m_shared) dbError(dbcode::Shared, "zap needs exclusive use", path());
    writeCount(0);
    m_count = 0;
    // The file is cut back to the header and its end mark written again.
    m_file.truncate(m_headerLen);
    const char end = kEndMark;
    m_file.writeAt(m_headerLen, &end, 1);
    m_changed = true;
    if (m_memo) m_memo->zap();
    for (Order& o : m_orders) o.index->zap();
    goTop();
}

void Table::commit()
{
    // Indexes are flushed on every call; the table and memo files are synced only after a change
    // in a writable table.
    for (Order& o : m_orders) o.index->flush();
    if (m_changed && !m_readOnly) {
        m_file.sync();
        if (m_memo) m_memo->sync();
    }
}

// ---- locks --------------------------------------------------------------------

bool Table::lock()
{
    if (m_eof) return false;
    // In exclusive use no lock is needed.
    if (!m_shared) return true;
    std::uint32_t recNo = m_recNo;
    bool had = isLocked(recNo);
    // Locking one record releases every other record lock.
    for (std::uint32_t r : m_locks)
        if (r != recNo) m_file.unlock(kRecordLock + r, 1);
    m_locks.clear();
    // The lock is not waited for; it is exclusive when the file is writable and shared otherwise.
    if (!had && !m_file.lock(kRecordLock + recNo, 1, m_file.writable(), false)) return false;
    m_locks.insert(recNo);
    // The record is reread after locking, because others may have changed it before the lock was
    // taken.
    readRecord(recNo);  // what others wrote before the lock
    return true;
}

void Table::unlock()
{
    for (std::uint32_t r : m_locks) m_file.unlock(kRecordLock + r, 1);
    m_locks.clear();
}

// ---- indexes ------------------------------------------------------------------

Index::Entry Table::currentEntry(const Order& o) const { return {o.index->encode(o.key()), m_recNo}; }

Index::Entry Table::orderEntry() const
{
    // The cached entry is used only while it belongs to the current record; otherwise the key is
    // computed again.
    return m_entryValid && m_entry.recNo == m_recNo ? m_entry : currentEntry(m_orders.front());
}

// Every record's entry, read with the record buffer; the position is kept.
std::vector<Index::Entry> Table::collectEntries(const std::function<std::string()>& keyOf)
{
    // Keep puts back the buffer, record number and end flags when the function returns or throws.
    struct Keep {
        Table& t;
        std::string rec;
        std::uint32_t recNo;
        bool eof, bof;
        ~Keep()
        {
            t.m_rec = std::move(rec);
            t.m_recNo = recNo;
            t.m_eof = eof;
            t.m_bof = bof;
        }
    } keep{*this, m_rec, m_recNo, m_eof, m_bof};
    refreshCount();
    std::vector<Index::Entry> entries;
    entries.reserve(m_count);
    for (std::uint32_t r = 1; r <= m_count; ++r) {
        readRecord(r);
        entries.push_back({keyOf(), r});
    }
    return entries;
}

void Table::createIndex(const std::string& path, std::string_view expression, KeyFn key)
{
    requireWritable("DbCreateIndex");
    // Without a key function, the expression must be one KeyExpr can evaluate.
    if (!key) {
        auto expr = KeyExpr::parse(expression, *this);
        if (!expr) dbError(dbcode::Unsupported, "key expression \"" + std::string(expression) + "\" needs a key block", path);
        key = [this, e = *expr] { return e.eval(*this); };
    }
    // Every attached index is detached first, so the scan moves no other order.
    clearIndexes();
    char type;
    int len;
    {
        std::string rec = m_rec;
        std::uint32_t recNo = m_recNo;
        bool eof = m_eof;
        // The key is tried on a blank end-of-file record to fix its type and length, and the
        // buffer is then put back.
        m_rec.assign(m_recLen, ' ');
        m_eof = true;
        Value sample;
        try {
            sample = key();
        } catch (...) {
            m_rec = rec, m_recNo = recNo, m_eof = eof;
            throw;
        }
        m_rec = rec, m_recNo = recNo, m_eof = eof;
        Index::keyFormat(sample, type, len);
    }
    auto keyOf = [&] {
        std::string k = Index::keyBytes(key(), type);
        // Every key is padded to the same length with blanks.
        k.resize(std::size_t(len), ' ');
        return k;
    };
    {
        // The append lock keeps the count steady while every record is read.
        AppendGuard guard(*this);
        Index::create(path, type, len, expression, collectEntries(keyOf));
    }
    // The new file is then attached with the same key function.
    setIndex(path, std::move(key));
}

void Table::setIndex(const std::string& path, KeyFn key)
{
    std::error_code ec;
    // An error from std::filesystem::equivalent counts as a different file.
    for (const Order& o : m_orders)
        if (std::filesystem::equivalent(o.index->path(), path, ec)) return;  // attached already
    auto index = std::make_unique<Index>(path, m_shared, !m_readOnly);
    if (!key) {
        auto expr = KeyExpr::parse(index->expression(), *this);
        if (!expr)
            dbError(dbcode::Unsupported, "key expression \"" + index->expression() + "\" cannot be evaluated", path);
        key = [this, e = *expr] { return e.eval(*this); };
    }
    // The key of the empty record must have the index's type and length.
    {
        std::string rec = m_rec;
        bool eof = m_eof;
        m_rec.assign(m_recLen, ' ');
        m_eof = true;
        char type = 0;
        int len = 0;
        try {
            Index::keyFormat(key(), type, len);
        } catch (...) {
            m_rec = rec, m_eof = eof;
            throw;
        }
        m_rec = rec, m_eof = eof;
        // A key that does not match the index's stored type and length means the index belongs to
        // another table.
        if (type != index->keyType() || len != index->keyLen())
            dbError(dbcode::Corruption, "index does not belong to this table (its key differs)", path);
    }
    Index& ix = *index;
    auto keyOf = [&] { return ix.encode(key()); };
    // Appends and key changes take the index's lock before they write, so a
    // rebuild under it needs no lock of the table's.
    ix.rebuildWith([this, &ix, key] { return collectEntries([&] { return ix.encode(key()); }); });
    {
        AppendGuard guard(*this);
        refreshCount();
        // Under the append lock the count is steady while the index is checked against it.
        ix.validate(m_count, [&] { return collectEntries(keyOf); });
    }
    m_orders.push_back({std::move(index), std::move(key)});
    // Only the first order drives movement, so the position moves only when this index becomes the
    // first.
    if (m_orders.size() == 1) goTop();
}

void Table::clearIndexes()
{
    for (Order& o : m_orders) o.index->flush();
    m_orders.clear();
    m_entryValid = false;
}

bool Table::seek(const Value& key, bool soft)
{
    if (m_orders.empty()) dbError(dbcode::NoOrder, "no index is attached", path());
    Index& ix = *m_orders.front().index;
    // Seeking always uses the first attached order.
    std::string prefix = ix.encodeSeek(key);
    Index::Entry e;
    bool exact = false;
    bool any = ix.seek(prefix, e, exact);
    // A soft seek goes to the entry the index gave even without an exact match.
    if (exact || (soft && any)) {
        goToEntry(true, e);
    } else {
        refreshCount();
        setEof();
        // A failed seek leaves end of file with bof cleared.
        m_bof = false;
    }
    m_found = exact;
    return exact;
}

}  // namespace rt
