// One open dBASE III table (.dbf) with its memo file (.dbt) and its indexes:
// records, navigation in natural or index order, fields, appends, record locks.
//
// File format (dBASE III): a 32-byte header (version 0x03, or 0x83 with memo
// fields; date of the last change YY-1900, MM, DD; record count u32; header
// length u16; record length u16), one 32-byte descriptor per field (name of up
// to 10 characters, zero-padded; type letter; length; decimals), the byte 0x0D,
// then the records (a deletion flag ' ' or '*' and the fields as text), then
// 0x1A. Field types: C text (1..255), N number (1..20), D date (8, YYYYMMDD),
// L logical (1), M memo (10, block number in the .dbt).
//
// Header bytes 14 (a journalled write under way) and 29 (language driver,
// 0xF0: UTF-8 texts) are set as dBASE IV readers know them; a new memo file
// takes the case of the table's extension (KTOOL.DBF, KTOOL.DBT).
//
// Crash safety (a writer killed at any point): a record is written (with the
// end mark after it) before the header's count includes it; fields are written
// through at once; memo texts go to fresh blocks before the record points at
// them. A record write is whole or not done: one that crosses a 4 KiB page of
// the file goes through a journal beside the table (<name>.jnl), which the
// next open, reader or writer completes. Indexes are marked dirty before the
// record changes (see Index.h). A killed writer leaves at most an uncounted
// record behind, and the table opens with every record that was complete. A
// new table is made whole under a temporary name and renamed into place.
//
// Locks (fcntl F_OFD_SETLK on the .dbf, so that two opens in one process
// conflict as two processes do):
//   kOpenLock        read lock while open shared, write lock while exclusive
//   kAppendLock      write lock around an append, a memo write and a header read
//   kWriteLock       write lock while a record is written, read lock while one is
//                    read (shared use): a read never sees half of a write
//   kRecordLock + n  write lock on record n (RLock)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Value.h"
#include "db/DbFile.h"
#include "db/Index.h"
#include "db/Memo.h"

namespace rt {

struct DbField {
    std::string name;  // upper case, at most 10 characters, no blanks
    char type = 'C';   // C, N, D, L or M
    int len = 0;
    int dec = 0;
    std::size_t offset = 0;  // in the record, after the deletion flag
};

class Table {
public:
    static constexpr std::uint64_t kOpenLock = 0x4000000000ull;
    static constexpr std::uint64_t kAppendLock = kOpenLock + 1;
    static constexpr std::uint64_t kWriteLock = kOpenLock + 2;
    static constexpr std::uint64_t kRecordLock = 0x4100000000ull;

    // A key of an index for the current record.
    using KeyFn = std::function<Value()>;

    // The structure from an array of {name, type, len, dec}; checks names,
    // types (any case), lengths; D, L and M get their fixed lengths.
    static std::vector<DbField> structure(const Value& aStruct);
    // Writes an empty table (and memo file when there are memo fields). With
    // newFile the table file is made anew: an existing file is left alone and
    // the call fails (osCode EEXIST).
    static void create(const std::string& path, const std::vector<DbField>& fields, bool newFile = false);
    // A number as a field of that length and decimals holds it; '*' when it does not fit.
    static std::string formatNumber(double v, int len, int dec);

    // Opens the table; exclusive use fails while anyone else has it open, shared
    // use while someone has it exclusively. The position is the first record.
    Table(const std::string& path, bool shared, bool readOnly);
    // Opens the table for exclusive use (an error while anyone else has it
    // open) and makes sure that its memo file can be used: a missing one is
    // made, a damaged one set aside (sys/SetAside.h, its name in keptAs) and
    // made anew, and then every memo field is emptied, since it pointed into
    // the old file. Answers whether the memo was made anew; a sound one is
    // left alone.
    static bool renewMemo(const std::string& path, std::string& keptAs);
    // Whether anyone has the table open now (its open lock is held).
    static bool inUse(const std::string& path);
    // Erases a table that nobody has open, with the journal beside it; a
    // journal whose table is gone goes too. The table is held as an exclusive
    // user holds it until it is gone. Links are removed, never followed; a
    // folder is left. False when the table is in use or a file stays.
    static bool erase(const std::string& path);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    // Flushes indexes and files and closes them. The destructor does it too.
    void close();

    const std::string& path() const { return m_file.path(); }
    bool shared() const { return m_shared; }
    bool readOnly() const { return m_readOnly; }
    bool stillAtName() const { return m_file.stillAtPath(); }
    const std::vector<DbField>& fields() const { return m_fields; }
    int fieldPos(std::string_view name) const;  // 0-based; -1 when missing

    std::uint32_t recCount();
    std::uint32_t recNo() const { return m_recNo; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool found() const { return m_found; }

    // Movement follows the controlling index when one is attached.
    void goTop();
    void goBottom();
    void goTo(std::uint32_t recNo);  // by record number; out of range: end of file
    void skip(long n);
    long skipper(long n);            // moves up to n records without leaving them; returns the count
    double position();               // 0..100
    void goPosition(double percent);
    // From the top, the first record for which cond holds; found() tells.
    bool locate(const std::function<bool()>& cond);

    // Field values; at the end of file every field reads empty of its type.
    Value get(int field) const;
    void put(int field, const Value& v);
    // Several fields of the record in one write of it: a reader, or a writer
    // stopped meanwhile, sees all of the values or none (memo texts go to new
    // blocks before the record points at them).
    void put(const std::vector<std::pair<int, Value>>& values);
    void append();
    void zap();
    void commit();

    // Record locks of this open table: lock releases the others first.
    bool lock();
    void unlock();
    bool isLocked(std::uint32_t recNo) const { return m_locks.count(recNo) != 0; }

    // Indexes: all attached ones are kept up to date; the first attached is
    // the controlling order. Without a key function the engine evaluates the
    // key expression itself (KeyExpr.h).
    // Makes the index file from every record and attaches it as the only index.
    void createIndex(const std::string& path, std::string_view expression, KeyFn key);
    // Attaches an index file (rebuilt when it missed changes, see Index.h).
    void setIndex(const std::string& path, KeyFn key = {});
    void clearIndexes();
    // A text key matches the first key that begins with it; soft seek stops on
    // the next key when none does. Returns found().
    bool seek(const Value& key, bool soft);

private:
    struct RenewTag {};
    Table(const std::string& path, RenewTag);
    void open(const std::string& path, bool renewMemo);
    void replaceMemo(const std::string& memoPath, bool missing);

    struct Order {
        std::unique_ptr<Index> index;
        KeyFn key;
    };

    struct IndexChange {
        Index* index;
        const Index::Entry* old;  // none: a new entry
        Index::Entry now;
    };
    void changeIndexes(const std::vector<IndexChange>& changes, const std::function<void()>& write,
                       std::size_t from = 0);
    bool pendingWrite() const;
    DbFile& journal();
    bool readJournal(std::uint64_t& offset, std::string& bytes);
    void finishPendingWrite();
    void overlayPendingWrite(std::uint64_t recOffset, std::string& rec);
    void writeRecordBytes(std::uint64_t offset, const std::string& bytes);
    void readHeader();
    std::string fieldText(const DbField& f, const Value& v);
    void refreshCount();
    void readRecord(std::uint32_t recNo);
    void setEof();
    void writeCount(std::uint32_t count);
    void requireWritable(const char* op) const;
    std::uint64_t recordOffset(std::uint32_t recNo) const;
    Index::Entry currentEntry(const Order& o) const;
    Index::Entry orderEntry() const;  // where the current record stands in the controlling index
    std::vector<Index::Entry> collectEntries(const std::function<std::string()>& keyOf);
    void goToEntry(bool ok, const Index::Entry& e);
    void stepIndex(bool forward);
    class ByteLock;
    class AppendGuard;

    DbFile m_file;
    DbFile m_journal;  // opened at the first write that needs it
    std::unique_ptr<MemoFile> m_memo;
    bool m_shared;
    bool m_readOnly;
    bool m_changed = false;
    bool m_memoRenewed = false;
    std::string m_memoKeptAs;
    std::vector<DbField> m_fields;
    std::uint32_t m_headerLen = 0;
    std::uint32_t m_recLen = 0;
    std::uint32_t m_count = 0;

    std::string m_rec;  // the current record (blank at end of file)
    std::uint32_t m_recNo = 0;
    bool m_eof = true;
    bool m_bof = true;
    bool m_found = false;
    // The controlling index's entry through which the current record was
    // reached; steps go on from it, so a record whose key was changed behind
    // the index's back cannot send a walk in circles.
    Index::Entry m_entry;
    bool m_entryValid = false;
    std::set<std::uint32_t> m_locks;
    std::vector<Order> m_orders;
};

}  // namespace rt
