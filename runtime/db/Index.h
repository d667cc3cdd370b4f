// An index file (.ntx): a B+ tree of (key, record number) entries kept in
// (key bytes, record number) order. The layout is the engine's own (not compatible with
// other NTX files); integers are little-endian; pages are 4096 bytes; page 0 is the header.
//
// Header page (page 0):
//   0   8  magic "KVNTX01\0"
//   8   4  CRC-32 of bytes 12..511
//   12  2  page size (4096)
//   14  2  key length L (1..kMaxKeyLen)
//   16  1  key type: 'C' text, 'N' number, 'D' date, 'L' logical
//   17  1  flags: bit 0 "dirty" (set while changes are not all on disk)
//   18  2  length of the key expression
//   20  4  root page (0: no entries)
//   24  4  number of pages in the file, the header included
//   28  4  number of entries
//   32  8  generation: changes with every committed change
//   40  4  height: the root's level (leaves are level 0)
//   44 255 key expression text; the rest of the page is zero
//
// Tree pages (1 .. pages-1):
//   0   4  CRC-32 of bytes 4..4095
//   4   1  kind: 1 leaf, 2 branch
//   5   1  level (0 for a leaf, a branch is one above its children)
//   6   2  number of entries n
//   8   4  leaf: next leaf (0 none); branch: leftmost child
//   12  4  leaf: previous leaf (0 none); branch: 0
//   16     entries: leaf: n x (key[L], record u32);
//                   branch: n x (key[L], record u32, child u32), where the child
//                   holds the entries from that separator up to the next one.
//
// Keys: text blank-padded to L bytes and compared bytewise; numbers as 8 bytes
// ordered like the values; dates as "YYYYMMDD"; logicals as "T" or "F".
//
// Crash safety: the index is derived data. A change sets the header's dirty
// flag on disk before the table or any page is written and clears it once all
// pages are written; an index found dirty, or holding another number of entries than the
// table has records, is rebuilt from the table when it is attached, and in
// shared use also when an operation finds it so (rebuildWith). Shared use:
// a reader holds a read lock and a writer a write lock on one byte at
// kLockOffset of the index file for each operation; page caches are dropped
// when the generation changed. In exclusive use pages are cached and written
// back when the index is flushed or closed.
// Damage (bad CRC, truncation, impossible links or counts) is an rt::RuntimeError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "db/DbFile.h"

namespace rt {

class Index {
public:
    static constexpr std::uint32_t kPageSize = 4096;
    static constexpr int kMaxKeyLen = 250;
    static constexpr std::uint64_t kLockOffset = 0x4000000000ull;

    struct Entry {
        std::string key;
        std::uint32_t recNo = 0;
    };
    using Collect = std::function<std::vector<Entry>()>;

    // Makes a new index file holding the entries (in any order).
    static void create(const std::string& path, char keyType, int keyLen, std::string_view expression,
                       std::vector<Entry> entries);
    // The key type and length that a sample key value gives.
    static void keyFormat(const Value& sample, char& type, int& len);
    // The bytes of a key value of that type (a text unpadded); another type is an error.
    static std::string keyBytes(const Value& v, char type);

    // Opens the file and reads its header (an error when it is not an index of
    // this engine or its header is damaged). Call validate before anything else.
    Index(const std::string& path, bool shared, bool writable);
    ~Index();  // flushes
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    // Checks the index against its table: one found dirty, or holding another
    // number of entries than recCount, is rebuilt from collect (every entry of
    // the table) when the file is writable and collect is set; otherwise, and
    // for a truncated file, an error.
    void validate(std::uint32_t recCount, const Collect& collect);
    // In shared use, how to rebuild the index when an operation finds it left
    // dirty by a writer that stopped (a dirty header under the lock can mean
    // nothing else there); without it, or read-only, that is an error.
    void rebuildWith(Collect collect) { m_collect = std::move(collect); }

    const std::string& path() const { return m_file.path(); }
    char keyType() const { return m_keyType; }
    int keyLen() const { return m_keyLen; }
    const std::string& expression() const { return m_expression; }

    // The stored key of a value (padded or cut to the key length); a value of
    // another type than the index's is an error.
    std::string encode(const Value& v) const;
    // The key to seek: as encode, but a text is not padded (a prefix seek).
    std::string encodeSeek(const Value& v) const;

    // Navigation in key order; false when there is no such entry.
    bool first(Entry& out);
    bool last(Entry& out);
    bool next(const Entry& from, Entry& out);  // first entry after from
    bool prev(const Entry& from, Entry& out);  // last entry before from
    // First entry whose key begins with or follows the prefix; exact tells
    // whether it begins with it.
    bool seek(std::string_view prefix, Entry& out, bool& exact);
    // Approximate relative position (0..1) of an entry, and the entry there.
    double position(const Entry& e);
    bool atPosition(double fraction, Entry& out);

    // Changes the entries around a change of the table: the index is locked
    // and marked dirty on disk before `write` changes the table, then `old`
    // (when given) goes out and `now` comes in (an entry that is there already
    // stays once). A writer stopped anywhere in it leaves the index dirty, to
    // be rebuilt, never clean with an entry the table no longer matches.
    void update(const Entry* old, const Entry& now, const std::function<void()>& write);
    void zap();
    // Writes back cached changes and clears the dirty flag.
    void flush();

private:
    struct Page;
    struct Pos {
        std::uint32_t page = 0;  // 0: past the last entry
        int slot = 0;
    };
    class Txn;
    friend class Txn;

    // File access and checks.
    void readHeader(bool strict);
    // Brings the header up to date; false when it was left dirty and can be rebuilt.
    bool refresh();
    void rebuildLeftDirty();
    void rebuild(std::vector<Entry> entries);
    void writeHeader();
    void markDirty();
    Page& page(std::uint32_t no, int expectLevel);
    Page& newPage(int level);
    void touch(std::uint32_t no);  // marks a cached page changed
    int leafCap() const;
    int branchCap() const;
    void writeDirtyPages();
    [[noreturn]] void corrupt(const std::string& what) const;

    // Tree algorithms (inside a transaction).
    template <class Pred>
    Pos lowerBound(Pred pred);  // first entry for which pred holds
    Pos forward(Pos p);         // p, or the next entry when p is past its leaf
    bool back(Pos& p);          // the entry before p (p may be the end)
    Pos lastPos();
    Entry entryAt(Pos p);
    void insertEntry(const Entry& e);
    void removeEntry(const Entry& e);
    void build(std::vector<Entry> entries);
    int compare(const unsigned char* stored, std::uint32_t rec, const Entry& e) const;
    template <class Pred>
    int branchSlot(Page& pg, Pred goesLeft);
    std::uint32_t branchChild(Page& pg, int slot);

    DbFile m_file;
    bool m_shared;
    char m_keyType = 'C';
    int m_keyLen = 0;
    std::string m_expression;
    std::uint32_t m_root = 0;
    std::uint32_t m_pageCount = 1;
    std::uint32_t m_entries = 0;
    std::uint64_t m_generation = 0;
    int m_height = 0;
    bool m_dirtyOnDisk = false;
    bool m_broken = false;                       // a change failed half-way
    std::vector<std::unique_ptr<Page>> m_pages;  // cache by page number
    std::vector<std::uint32_t> m_dirtyList;      // changed pages not yet written
    Collect m_collect;                           // see rebuildWith
};

}  // namespace rt
