/*
 * Keeps a B+ tree of fixed-length keys, each with a 4-byte record number, in fixed-size pages
 * after a header page 0. Every page and the header carry a CRC-32. Pages are read into m_pages on
 * demand, and changed ones are listed in m_dirtyList. Every public navigation or change runs
 * inside a Txn; when shared, a Txn holds a lock on the byte at kLockOffset, reloads the cache
 * whenever the header's generation has moved, and on commit writes the dirty pages and then a
 * header with a new generation. The header's dirty flag is set on disk before any change and
 * cleared only after, so an index left half-written is found when it is attached and rebuilt from
 * entries supplied by a collect callback. Entries are ordered by key bytes and then by record
 * number, so equal keys may repeat, but each (key, record) pair is stored once.
 */
#include "db/Index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>

#include "core/Date.h"
#include "db/Bytes.h"
#include "db/DbError.h"

namespace rt {

namespace {

// Eight bytes that open every index of this engine; readHeader refuses any file that lacks them.
constexpr char kMagic[8] = {'K', 'V', 'N', 'T', 'X', '0', '1', '\0'};
// Header layout: 8 the checksum of bytes 12..511; 12 the page size; 14 the key length; 16 the type
// letter; 17 the dirty flag; 18 the expression length; 20 the root; 24 the page count; 28 the
// entries; 32 the generation; 40 the height; 44 the expression text.
constexpr std::uint32_t kHeaderBytes = 512;  // the meaningful part of page 0
// Page head: 0 the checksum of bytes 4 to the end; 4 the kind; 5 the level; 6 the count; 8 link1;
// 12 link2. Entries start at byte 16.
constexpr int kPageHead = 16;
constexpr int kMaxExpression = 255;
constexpr int kMaxHeight = 32;
// Applies only to exclusive use, where a commit leaves pages cached until flush; a shared commit
// always writes.
constexpr std::size_t kMaxDirtyPages = 4096;  // written back early past this
constexpr unsigned char kLeaf = 1, kBranch = 2;

std::uint32_t crc32(const unsigned char* p, std::size_t n) { return DbCrc32(p, n); }

using namespace dbbytes;

// Eight bytes whose bytewise order is the order of the numbers.
std::string encodeNumber(double d)
{
    // -0.0 compares equal to 0, and assigning 0 makes it +0.0, so both zeros encode alike.
    if (d == 0) d = 0;  // one zero
    std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    // A negative number has all its bits inverted, so a greater magnitude sorts lower; a positive
    // one only has its sign bit flipped, so it sorts above every negative.
    bits = bits >> 63 ? ~bits : bits ^ (1ull << 63);
    std::string s(8, '\0');
    // Big-endian byte order makes memcmp follow the order of the numbers.
    for (int i = 0; i < 8; ++i) s[i] = static_cast<char>(bits >> (56 - 8 * i));
    return s;
}

std::uint64_t freshGeneration()
{
    // The generation starts from the clock's tick count, and refresh treats any other value than
    // the cached one as a change.
    return std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}

// Compares a stored key with a seek prefix: 0 when the key begins with it.
int comparePrefix(const unsigned char* stored, int keyLen, std::string_view prefix)
{
    // Only the shorter length is compared, so a key of length 10 holding "SMITH" padded with
    // blanks matches the prefix "SMI" with 0.
    std::size_t n = std::min<std::size_t>(std::size_t(keyLen), prefix.size());
    int c = std::memcmp(stored, prefix.data(), n);
    if (c != 0 || prefix.size() <= std::size_t(keyLen)) return c;
    // A prefix longer than the key matches only when the rest is blank.
    return prefix.find_first_not_of(' ', std::size_t(keyLen)) == std::string_view::npos ? 0 : -1;
}

}  // namespace

// A cached copy of one page: the bytes as they are on disk, plus whether they are listed for
// writing.
struct Index::Page {
    std::array<unsigned char, kPageSize> b{};
    bool dirty = false;

    unsigned char kind() const { return b[4]; }
    int level() const { return b[5]; }
    int count() const { return get16(&b[6]); }
    void setCount(int n) { put16(&b[6], std::uint16_t(n)); }
    std::uint32_t link1() const { return get32(&b[8]); }  // next leaf / leftmost child
    std::uint32_t link2() const { return get32(&b[12]); }  // previous leaf
    void setLink1(std::uint32_t v) { put32(&b[8], v); }
    void setLink2(std::uint32_t v) { put32(&b[12], v); }
    // Entry i starts at byte 16 + i*entrySize; entrySize is keyLen+4 in a leaf (key, record
    // number) and keyLen+8 in a branch (key, record number, child page).
    unsigned char* at(int i, int entrySize) { return &b[kPageHead + std::size_t(i) * entrySize]; }
};

// One operation on the index. Shared: holds the file lock and brings the cache
// up to date first; a write is committed to disk at its end. A write that fails
// half-way leaves the index unusable until it is attached again (and rebuilt).
class Index::Txn {
public:
    Txn(Index& ix, bool write) : m_ix(ix), m_write(write)
    {
        // m_broken is set by the destructor of a write that never committed.
        if (ix.m_broken) ix.corrupt("a change failed half-way; attach the index again");
        if (write && !ix.m_file.writable()) dbError(dbcode::ReadOnly, "index is read-only", ix.path());
        if (ix.m_shared) {
            // The lock byte is taken shared for a read and exclusive for a write, waiting until it
            // is free.
            ix.m_file.lock(kLockOffset, 1, write, true);
            try {
                // refresh answers false only for a dirty header that this index can rebuild; the
                // lock is dropped so that rebuildLeftDirty can take it exclusively, then taken
                // again in the requested mode.
                if (!ix.refresh()) {
                    // Left dirty by a writer that stopped: made again from the table first.
                    ix.m_file.unlock(kLockOffset, 1);
                    ix.rebuildLeftDirty();
                    ix.m_file.lock(kLockOffset, 1, write, true);
                    if (!ix.refresh()) ix.corrupt("it was left incomplete again while it was rebuilt");
                }
            } catch (...) {
                ix.m_file.unlock(kLockOffset, 1);
                throw;
            }
        }
        if (write) {
            try {
                // Puts the dirty flag on disk before any page of this write can be written.
                ix.markDirty();
            } catch (...) {
                if (ix.m_shared) ix.m_file.unlock(kLockOffset, 1);
                throw;
            }
        }
    }
    void commit()
    {
        // Shared: the pages are written first and the clean header last, so other users see the
        // new generation only when every page is in place. Exclusive: the header stays dirty until
        // flush.
        if (m_write) {
            if (m_ix.m_shared) {
                m_ix.writeDirtyPages();
                ++m_ix.m_generation;
                m_ix.m_dirtyOnDisk = false;
                m_ix.writeHeader();
            } else if (m_ix.m_dirtyList.size() > kMaxDirtyPages) {
                m_ix.writeDirtyPages();
            }
        }
        m_committed = true;
    }
    ~Txn()
    {
        // A write that ends without commit may have left cached pages half changed, so the cache
        // is dropped and the index refuses every later Txn.
        if (m_write && !m_committed) {
            m_ix.m_pages.clear();
            m_ix.m_dirtyList.clear();
            m_ix.m_broken = true;
        }
        if (m_ix.m_shared) m_ix.m_file.unlock(kLockOffset, 1);
    }
    Txn(const Txn&) = delete;
    Txn& operator=(const Txn&) = delete;

private:
    Index& m_ix;
    bool m_write;
    bool m_committed = false;
};

// ---- creation, opening, checks ---------------------------------------------

void Index::keyFormat(const Value& sample, char& type, int& len)
{
    switch (sample.type()) {
    case Value::Type::Text:
        type = 'C';
        // A text key takes its length from the sample, which must be 1 to kMaxKeyLen bytes;
        // numbers and dates take 8 bytes and logicals 1.
        len = int(sample.text().size());
        if (len < 1 || len > kMaxKeyLen)
            dbError(dbcode::DataWidth, "key length must be 1 to " + std::to_string(kMaxKeyLen));
        return;
    case Value::Type::Number: type = 'N', len = 8; return;
    case Value::Type::Date: type = 'D', len = 8; return;
    case Value::Type::Logical: type = 'L', len = 1; return;
    default: dbError(dbcode::DataType, "a key must be a text, number, date or logical");
    }
}

void Index::create(const std::string& path, char keyType, int keyLen, std::string_view expression,
                   std::vector<Entry> entries)
{
    // The header keeps the expression at bytes 44..511, and readHeader accepts at most
    // kMaxExpression bytes.
    if (expression.size() > std::size_t(kMaxExpression)) dbError(dbcode::Limit, "key expression is too long", path);
    // Other users of an index being made anew wait on its lock meanwhile.
    DbFile file(path, DbFile::Mode::Create);
    // Create does not empty an existing file; it is emptied only once the exclusive lock is held,
    // so other users wait rather than read a file that is half made.
    file.lock(kLockOffset, 1, true, true);
    {
        file.truncate(0);
        std::array<unsigned char, kPageSize> h{};
        std::memcpy(&h[0], kMagic, 8);
        put16(&h[12], kPageSize);
        put16(&h[14], std::uint16_t(keyLen));
        h[16] = static_cast<unsigned char>(keyType);
        put16(&h[18], std::uint16_t(expression.size()));
        // A page count of 1 with root 0 is the empty tree; the dirty flag byte stays 0.
        put32(&h[24], 1);
        put64(&h[32], freshGeneration());
        std::memcpy(&h[44], expression.data(), expression.size());
        put32(&h[8], crc32(&h[12], kHeaderBytes - 12));
        file.writeAt(0, h.data(), h.size());
    }
    // Opened again, exclusive and writable, to build the tree; `file` keeps the lock until this
    // function returns, which is after ix has been flushed, synced and destroyed.
    Index ix(path, false, true);
    {
        Txn txn(ix, true);
        ix.build(std::move(entries));
        txn.commit();
    }
    // flush is called here so that its errors reach the caller; the destructor swallows them.
    ix.flush();
}

Index::Index(const std::string& path, bool shared, bool writable)
    : m_file(path, writable ? DbFile::Mode::ReadWrite : DbFile::Mode::Read), m_shared(shared)
{
    // The header is read under a shared lock, so a writer's header is never seen half-written.
    if (shared) m_file.lock(kLockOffset, 1, false, true);
    try {
        readHeader(false);
    } catch (...) {
        if (shared) m_file.unlock(kLockOffset, 1);
        throw;
    }
    if (shared) m_file.unlock(kLockOffset, 1);
}

Index::~Index()
{
    try {
        flush();
        m_file.sync();
    } catch (...) {
    }
}

void Index::corrupt(const std::string& what) const { dbError(dbcode::Corruption, "index is damaged: " + what, path()); }

void Index::readHeader(bool strict)
{
    unsigned char h[kHeaderBytes];
    // readSome is used so that a short file is reported as an incomplete header.
    if (m_file.readSome(0, h, sizeof h) != sizeof h) corrupt("the header is incomplete");
    if (std::memcmp(h, kMagic, 8) != 0) dbError(dbcode::Corruption, "not an index file of this engine", path());
    if (get32(&h[8]) != crc32(&h[12], kHeaderBytes - 12)) corrupt("header checksum mismatch");
    int keyLen = get16(&h[14]);
    char type = static_cast<char>(h[16]);
    int exprLen = get16(&h[18]);
    // The page size must equal kPageSize, the type must be C, N, D or L, and N and D keys must be
    // 8 bytes and L keys 1.
    if (get16(&h[12]) != kPageSize || keyLen < 1 || keyLen > kMaxKeyLen || exprLen > kMaxExpression ||
        std::string_view("CNDL").find(type) == std::string_view::npos ||
        (type != 'C' && keyLen != (type == 'L' ? 1 : 8)))
        corrupt("impossible key description");
    // m_keyLen is 0 only before the first read; a reread by refresh must find the same key
    // description.
    if (m_keyLen != 0 && (keyLen != m_keyLen || type != m_keyType)) corrupt("the key changed while in use");
    m_keyLen = keyLen;
    m_keyType = type;
    m_expression.assign(reinterpret_cast<const char*>(&h[44]), std::size_t(exprLen));
    m_dirtyOnDisk = h[17] & 1;
    m_root = get32(&h[20]);
    m_pageCount = get32(&h[24]);
    m_entries = get32(&h[28]);
    m_generation = get64(&h[32]);
    m_height = int(get32(&h[40]));
    // A non-strict read of a dirty header stops before the structural checks; the caller decides
    // whether to rebuild.
    if (m_dirtyOnDisk && !strict) return;
    if (m_dirtyOnDisk) corrupt("it was left incomplete by a writer that stopped; attach it again to rebuild it");
    // Root 0 is allowed only with 0 entries, and the root must lie inside the page count.
    if (m_pageCount < 1 || m_root >= m_pageCount || m_height > kMaxHeight || (m_root == 0 && m_entries != 0))
        corrupt("impossible header values");
    if (std::uint64_t(m_pageCount) * kPageSize > m_file.size()) corrupt("the file is truncated");
}

bool Index::refresh()
{
    // Only the first 48 bytes are read, which is enough for the dirty flag and the generation; a
    // clean, unchanged header keeps the cache.
    unsigned char h[48];
    m_file.readAt(0, h, sizeof h);
    if (get64(&h[32]) == m_generation && !(h[17] & 1)) return true;
    m_pages.clear();
    m_dirtyList.clear();
    // Answers false only when the dirty index can be rebuilt here (a collect callback and a
    // writable file); otherwise the strict read below raises Corruption.
    if ((h[17] & 1) && m_collect && m_file.writable()) return false;
    readHeader(true);
    return true;
}

void Index::rebuildLeftDirty()
{
    m_file.lock(kLockOffset, 1, true, true);
    try {
        // The header is read again under the exclusive lock, so that when several users wait here
        // only the first one rebuilds.
        readHeader(false);
        if (m_dirtyOnDisk) rebuild(m_collect());
    } catch (...) {
        m_file.unlock(kLockOffset, 1);
        throw;
    }
    m_file.unlock(kLockOffset, 1);
}

void Index::rebuild(std::vector<Entry> entries)
{
    m_pages.clear();
    m_dirtyList.clear();
    // The tree is emptied in memory, and markDirty then flags the header on disk before build
    // writes pages.
    m_root = 0, m_height = 0, m_entries = 0, m_pageCount = 1;
    m_dirtyOnDisk = false;
    markDirty();
    build(std::move(entries));
    // Shared use commits the clean header at once; exclusive use leaves that to flush.
    if (m_shared) {
        ++m_generation;
        m_dirtyOnDisk = false;
        writeHeader();
    }
}

void Index::validate(std::uint32_t recCount, const Collect& collect)
{
    auto check = [&] {
        // A clean index whose entry count equals the table's record count is kept: 100 records
        // against 99 entries means a rebuild, or an error when no rebuild is possible.
        if (!m_dirtyOnDisk && m_entries == recCount) {
            readHeader(true);
            return;
        }
        if (!collect || !m_file.writable())
            dbError(dbcode::Corruption, "index does not match its table; create it again", path());
        rebuild(collect());
    };
    if (!m_shared) {
        readHeader(false);
        check();
        return;
    }
    // The lock is exclusive when writable, so that a rebuild inside check can write.
    m_file.lock(kLockOffset, 1, m_file.writable(), true);
    try {
        readHeader(false);
        check();
    } catch (...) {
        m_file.unlock(kLockOffset, 1);
        throw;
    }
    m_file.unlock(kLockOffset, 1);
}

void Index::writeHeader()
{
    unsigned char h[kHeaderBytes] = {};
    std::memcpy(h, kMagic, 8);
    put16(&h[12], kPageSize);
    put16(&h[14], std::uint16_t(m_keyLen));
    h[16] = static_cast<unsigned char>(m_keyType);
    h[17] = m_dirtyOnDisk ? 1 : 0;
    put16(&h[18], std::uint16_t(m_expression.size()));
    put32(&h[20], m_root);
    put32(&h[24], m_pageCount);
    put32(&h[28], m_entries);
    put64(&h[32], m_generation);
    put32(&h[40], std::uint32_t(m_height));
    std::memcpy(&h[44], m_expression.data(), m_expression.size());
    put32(&h[8], crc32(&h[12], kHeaderBytes - 12));
    m_file.writeAt(0, h, sizeof h);
}

void Index::markDirty()
{
    // Once the flag is set, the header is not written again until the flag is cleared.
    if (m_dirtyOnDisk) return;
    m_dirtyOnDisk = true;
    writeHeader();
}

void Index::flush()
{
    // Only exclusive use flushes; a shared Txn has already written at commit, and a broken index
    // is left as it is.
    if (!m_file.isOpen() || !m_file.writable() || m_shared || !m_dirtyOnDisk || m_broken) return;
    writeDirtyPages();
    ++m_generation;
    m_dirtyOnDisk = false;
    writeHeader();
}

void Index::writeDirtyPages()
{
    for (std::uint32_t no : m_dirtyList) {
        Page& pg = *m_pages[no];
        // Each page's checksum is stamped just before it is written, covering bytes 4 to the page
        // end.
        put32(&pg.b[0], crc32(&pg.b[4], kPageSize - 4));
        m_file.writeAt(std::uint64_t(no) * kPageSize, pg.b.data(), kPageSize);
        pg.dirty = false;
    }
    m_dirtyList.clear();
}

// For keyLen 10, a leaf entry takes 14 bytes and a branch entry 18, each out of kPageSize less the
// 16-byte head.
int Index::leafCap() const { return int((kPageSize - kPageHead) / std::uint32_t(m_keyLen + 4)); }
int Index::branchCap() const { return int((kPageSize - kPageHead) / std::uint32_t(m_keyLen + 8)); }

Index::Page& Index::page(std::uint32_t no, int expectLevel)
{
    // Page 0 is the header and also means "none" in links, so it is never a tree page.
    if (no == 0 || no >= m_pageCount) corrupt("a link points outside the file");
    if (m_pages.size() < m_pageCount) m_pages.resize(m_pageCount);
    if (!m_pages[no]) {
        auto pg = std::make_unique<Page>();
        // Each page is checked once, when it is first read; later calls use the cached copy.
        m_file.readAt(std::uint64_t(no) * kPageSize, pg->b.data(), kPageSize);
        if (get32(&pg->b[0]) != crc32(&pg->b[4], kPageSize - 4))
            corrupt("checksum mismatch in page " + std::to_string(no));
        bool leaf = pg->kind() == kLeaf;
        // A page is a leaf exactly when its level is 0, and its count must fit its capacity.
        if ((!leaf && pg->kind() != kBranch) || (leaf != (pg->level() == 0)) ||
            pg->count() > (leaf ? leafCap() : branchCap()))
            corrupt("impossible page " + std::to_string(no));
        // Leaf chain links may be 0 at either end of the chain; a branch's leftmost child and
        // every separator's child must be real pages.
        auto linkOk = [&](std::uint32_t l, bool zeroOk) { return (zeroOk && l == 0) || (l >= 1 && l < m_pageCount); };
        bool ok = leaf ? linkOk(pg->link1(), true) && linkOk(pg->link2(), true) : linkOk(pg->link1(), false);
        for (int i = 0; ok && !leaf && i < pg->count(); ++i)
            ok = linkOk(get32(pg->at(i, m_keyLen + 8) + m_keyLen + 4), false);
        if (!ok) corrupt("a link points outside the file in page " + std::to_string(no));
        m_pages[no] = std::move(pg);
    }
    Page& pg = *m_pages[no];
    // A negative expectLevel skips the level check.
    if (expectLevel >= 0 && pg.level() != expectLevel) corrupt("page " + std::to_string(no) + " is on the wrong level");
    return pg;
}

Index::Page& Index::newPage(int level)
{
    if (m_pageCount == 0xFFFFFFFFu) dbError(dbcode::Limit, "index file is full", path());
    // A new page takes the next number and reaches the file only through writeDirtyPages.
    std::uint32_t no = m_pageCount++;
    m_pages.resize(m_pageCount);
    m_pages[no] = std::make_unique<Page>();
    Page& pg = *m_pages[no];
    pg.b[4] = level == 0 ? kLeaf : kBranch;
    pg.b[5] = static_cast<unsigned char>(level);
    touch(no);
    return pg;
}

void Index::touch(std::uint32_t no)
{
    Page& pg = *m_pages[no];
    // A page is listed for writing at most once, however often it changes.
    if (!pg.dirty) {
        pg.dirty = true;
        m_dirtyList.push_back(no);
    }
}

// ---- keys ---------------------------------------------------------------------

std::string Index::keyBytes(const Value& v, char type)
{
    const char* want = "";
    switch (type) {
    case 'C':
        // Text is returned unpadded; encode pads it, while encodeSeek keeps it as a prefix.
        if (v.isText()) return v.text();
        want = "text";
        break;
    case 'N':
        if (v.isNumber()) return encodeNumber(v.number());
        want = "number";
        break;
    case 'D':
        if (v.isDate()) return DtoS(v.date());
        want = "date";
        break;
    case 'L':
        if (v.isLogical()) return v.logical() ? "T" : "F";
        want = "logical";
        break;
    }
    // Any mismatch between the value and the index's key type is a DataType error.
    dbError(dbcode::DataType, std::string("the key must be a ") + want);
}

std::string Index::encodeSeek(const Value& v) const
{
    return keyBytes(v, m_keyType);
}

std::string Index::encode(const Value& v) const
{
    std::string key = keyBytes(v, m_keyType);
    // With keyLen 5, "AB" becomes "AB   " and "ABCDEFG" becomes "ABCDE".
    key.resize(std::size_t(m_keyLen), ' ');
    return key;
}

int Index::compare(const unsigned char* stored, std::uint32_t rec, const Entry& e) const
{
    // Key bytes decide first, and the record number breaks ties.
    int c = std::memcmp(stored, e.key.data(), std::size_t(m_keyLen));
    if (c != 0) return c;
    return rec < e.recNo ? -1 : rec > e.recNo ? 1 : 0;
}

// ---- tree walking -----------------------------------------------------------

// In a branch page: the number of separators that do not lie right of what
// `goesLeft` looks for, which is the child to descend into.
template <class Pred>
int Index::branchSlot(Page& pg, Pred goesLeft)
{
    const int be = m_keyLen + 8;
    int lo = 0, hi = pg.count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        const unsigned char* k = pg.at(mid, be);
        // Binary search for the first separator (key, record) that goesLeft accepts; since
        // separators are sorted, the count before it names the child.
        if (goesLeft(k, get32(k + m_keyLen))) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

// The page of child `slot` of a branch page (0: the leftmost child).
std::uint32_t Index::branchChild(Page& pg, int slot)
{
    // Child i > 0 is the page stored in separator i-1.
    return slot == 0 ? pg.link1() : get32(pg.at(slot - 1, m_keyLen + 8) + m_keyLen + 4);
}

template <class Pred>
Index::Pos Index::lowerBound(Pred pred)
{
    // Root 0 means an empty tree, answered with the null position.
    if (m_root == 0) return {};
    const int le = m_keyLen + 4;
    std::uint32_t no = m_root;
    for (int level = m_height; level > 0; --level) {
        Page& pg = page(no, level);
        int lo = branchSlot(pg, pred);
        no = branchChild(pg, lo);
    }
    Page& leaf = page(no, 0);
    int lo = 0, hi = leaf.count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        const unsigned char* s = leaf.at(mid, le);
        if (pred(s, get32(s + m_keyLen))) hi = mid;
        else lo = mid + 1;
    }
    // lo may equal the leaf's count, one past its end, in which case forward moves into the next
    // leaf.
    return forward({no, lo});
}

// The position itself when it holds an entry, else the next one that does.
Index::Pos Index::forward(Pos p)
{
    for (std::uint32_t guard = 0; p.page != 0; ++guard) {
        // More hops than there are pages can only mean a cycle in the chain.
        if (guard > m_pageCount) corrupt("the leaf chain loops");
        Page& pg = page(p.page, 0);
        if (p.slot < pg.count()) return p;
        p = {pg.link1(), 0};
    }
    return {};
}

bool Index::back(Pos& p)
{
    // The null position stands for the end, so stepping back from it lands on the last entry.
    if (p.page == 0) {
        p = lastPos();
        return p.page != 0;
    }
    int slot = p.slot - 1;
    for (std::uint32_t no = p.page, guard = 0; no != 0; ++guard) {
        if (guard > m_pageCount) corrupt("the leaf chain loops");
        Page& pg = page(no, 0);
        if (slot >= pg.count()) corrupt("the leaf chain is broken");
        if (slot >= 0) {
            p = {no, slot};
            return true;
        }
        no = pg.link2();
        // An empty previous leaf gives slot -1, and the walk goes on further left.
        if (no != 0) slot = page(no, 0).count() - 1;
    }
    return false;
}

Index::Pos Index::lastPos()
{
    if (m_root == 0) return {};
    std::uint32_t no = m_root;
    for (int level = m_height; level > 0; --level) {
        Page& pg = page(no, level);
        no = pg.count() == 0 ? pg.link1() : get32(pg.at(pg.count() - 1, m_keyLen + 8) + m_keyLen + 4);
    }
    // Starts one past the end of the rightmost leaf; back moves to its last entry, or further left
    // when that leaf is empty.
    Pos p{no, page(no, 0).count()};
    return back(p) ? p : Pos{};
}

Index::Entry Index::entryAt(Pos p)
{
    const unsigned char* s = page(p.page, 0).at(p.slot, m_keyLen + 4);
    return {std::string(reinterpret_cast<const char*>(s), std::size_t(m_keyLen)), get32(s + m_keyLen)};
}

// ---- public navigation --------------------------------------------------------

bool Index::first(Entry& out)
{
    Txn txn(*this, false);
    // A predicate that is always true stops at the leftmost entry.
    Pos p = lowerBound([](const unsigned char*, std::uint32_t) { return true; });
    if (p.page == 0) return false;
    out = entryAt(p);
    return true;
}

bool Index::last(Entry& out)
{
    Txn txn(*this, false);
    Pos p = lastPos();
    if (p.page == 0) return false;
    out = entryAt(p);
    return true;
}

bool Index::next(const Entry& from, Entry& out)
{
    Txn txn(*this, false);
    Entry f = from;
    f.key.resize(std::size_t(m_keyLen), ' ');
    // The first entry strictly greater than (key, record); this works even when `from` is no
    // longer in the index.
    Pos p = lowerBound([&](const unsigned char* k, std::uint32_t r) { return compare(k, r, f) > 0; });
    if (p.page == 0) return false;
    out = entryAt(p);
    // Each step must move on, so that no walk through a damaged tree can loop.
    if (compare(reinterpret_cast<const unsigned char*>(out.key.data()), out.recNo, f) <= 0) corrupt("keys out of order");
    return true;
}

bool Index::prev(const Entry& from, Entry& out)
{
    Txn txn(*this, false);
    Entry f = from;
    f.key.resize(std::size_t(m_keyLen), ' ');
    // The first entry not below `from`; one step back gives the greatest entry below it.
    Pos p = lowerBound([&](const unsigned char* k, std::uint32_t r) { return compare(k, r, f) >= 0; });
    if (!back(p)) return false;
    out = entryAt(p);
    if (compare(reinterpret_cast<const unsigned char*>(out.key.data()), out.recNo, f) >= 0) corrupt("keys out of order");
    return true;
}

bool Index::seek(std::string_view prefix, Entry& out, bool& exact)
{
    Txn txn(*this, false);
    // Keys "ADAMS" and "BAKER": a seek for "B" finds BAKER with exact true, and a seek for "AZ"
    // finds BAKER with exact false.
    Pos p = lowerBound([&](const unsigned char* k, std::uint32_t) { return comparePrefix(k, m_keyLen, prefix) >= 0; });
    exact = false;
    if (p.page == 0) return false;
    out = entryAt(p);
    exact = comparePrefix(reinterpret_cast<const unsigned char*>(out.key.data()), m_keyLen, prefix) == 0;
    return true;
}

double Index::position(const Entry& e)
{
    Txn txn(*this, false);
    if (m_root == 0) return 0;
    Entry f = e;
    f.key.resize(std::size_t(m_keyLen), ' ');
    double pos = 0, scale = 1;
    std::uint32_t no = m_root;
    for (int level = m_height; level > 0; --level) {
        Page& pg = page(no, level);
        int lo = branchSlot(pg, [&](const unsigned char* k, std::uint32_t rec) { return compare(k, rec, f) > 0; });
        // Each level splits the range into count+1 equal shares, however full each child is: a
        // child at slot 2 of 4 adds 0.5 and leaves a scale of 0.25, and slot 3 of a 10-entry leaf
        // then adds 0.0875.
        scale /= pg.count() + 1;
        pos += lo * scale;
        no = branchChild(pg, lo);
    }
    Page& leaf = page(no, 0);
    int n = leaf.count(), slot = 0;
    while (slot < n && compare(leaf.at(slot, m_keyLen + 4), get32(leaf.at(slot, m_keyLen + 4) + m_keyLen), f) < 0)
        ++slot;
    // A slot past the leaf's end counts as its last entry.
    if (n > 0) pos += (std::min(slot, n - 1) + 0.5) / n * scale;
    return std::clamp(pos, 0.0, 1.0);
}

bool Index::atPosition(double fraction, Entry& out)
{
    Txn txn(*this, false);
    if (m_root == 0) return false;
    double f = std::clamp(fraction, 0.0, 1.0);
    std::uint32_t no = m_root;
    for (int level = m_height; level > 0; --level) {
        Page& pg = page(no, level);
        int children = pg.count() + 1;
        // The inverse of position: with f 0.6 and 4 children, child 2 is taken and 0.4 is carried
        // down.
        int ci = std::min(int(f * children), children - 1);
        f = f * children - ci;
        no = ci == 0 ? pg.link1() : get32(pg.at(ci - 1, m_keyLen + 8) + m_keyLen + 4);
    }
    Page& leaf = page(no, 0);
    Pos p{no, std::min(int(f * leaf.count()), std::max(leaf.count() - 1, 0))};
    // An empty leaf is skipped forward, and past the end the last entry is taken.
    p = forward(p);
    if (p.page == 0) {
        p = lastPos();
        if (p.page == 0) return false;
    }
    out = entryAt(p);
    return true;
}

// ---- changes ------------------------------------------------------------------

void Index::update(const Entry* old, const Entry& now, const std::function<void()>& write)
{
    Txn txn(*this, true);
    try {
        // The record write runs inside the locked write Txn, so the table and the index change
        // under one lock.
        if (write) write();
    } catch (...) {
        txn.commit();  // the table kept its old record (see Table::writeRecordBytes): nothing to undo
        throw;
    }
    // old is null for a new record; the old entry goes first so that an unchanged key is simply
    // put back.
    if (old) removeEntry(*old);
    insertEntry(now);
    txn.commit();
}

void Index::zap()
{
    Txn txn(*this, true);
    m_pages.clear();
    m_dirtyList.clear();
    m_root = 0, m_height = 0, m_entries = 0, m_pageCount = 1;
    // Only the header page is left; the commit writes root 0 and page count 1.
    m_file.truncate(kPageSize);
    txn.commit();
}

void Index::insertEntry(const Entry& in)
{
    Entry e = in;
    e.key.resize(std::size_t(m_keyLen), ' ');
    const int le = m_keyLen + 4, be = m_keyLen + 8;
    // The first entry of an empty tree makes a leaf that is also the root.
    if (m_root == 0) {
        newPage(0);
        m_root = m_pageCount - 1;
        m_height = 0;
    }
    // Descend to the leaf, keeping the branch pages and the child taken in each.
    struct Step {
        std::uint32_t page;
        int child;  // 0: leftmost child, i: the child of separator i-1
    };
    std::vector<Step> trail;
    std::uint32_t no = m_root;
    for (int level = m_height; level > 0; --level) {
        Page& pg = page(no, level);
        // Descends as next does, toward the child whose range holds e.
        int lo = branchSlot(pg, [&](const unsigned char* k, std::uint32_t rec) { return compare(k, rec, e) > 0; });
        trail.push_back({no, lo});
        no = branchChild(pg, lo);
    }
    Page* leaf = &page(no, 0);
    int n = leaf->count(), slot = 0;
    {
        int lo = 0, hi = n;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            const unsigned char* s = leaf->at(mid, le);
            if (compare(s, get32(s + m_keyLen), e) >= 0) hi = mid;
            else lo = mid + 1;
        }
        slot = lo;
    }
    // The same key and record are already there, so nothing changes and m_entries stays.
    if (slot < n && compare(leaf->at(slot, le), get32(leaf->at(slot, le) + m_keyLen), e) == 0) return;  // there
    ++m_entries;

    // The leaf's entries with the new one, as one run of bytes.
    std::vector<unsigned char> run(std::size_t(n + 1) * le);
    std::memcpy(run.data(), leaf->at(0, le), std::size_t(slot) * le);
    std::memcpy(&run[std::size_t(slot) * le], e.key.data(), std::size_t(m_keyLen));
    put32(&run[std::size_t(slot) * le + m_keyLen], e.recNo);
    std::memcpy(&run[std::size_t(slot + 1) * le], leaf->at(slot, le), std::size_t(n - slot) * le);
    touch(no);
    if (n + 1 <= leafCap()) {
        std::memcpy(leaf->at(0, le), run.data(), run.size());
        leaf->setCount(n + 1);
        return;
    }
    // Split the leaf. Appending at the very end keeps the left page full, so
    // that entries added in order fill their pages.
    int leftCount = (slot == n && leaf->link1() == 0) ? n : (n + 1) / 2;
    std::uint32_t rightNo = m_pageCount;
    Page& right = newPage(0);
    leaf = &page(no, 0);
    std::memcpy(leaf->at(0, le), run.data(), std::size_t(leftCount) * le);
    leaf->setCount(leftCount);
    std::memcpy(right.at(0, le), &run[std::size_t(leftCount) * le], std::size_t(n + 1 - leftCount) * le);
    right.setCount(n + 1 - leftCount);
    // The right page enters the chain between the leaf and its old successor.
    right.setLink1(leaf->link1());
    right.setLink2(no);
    if (leaf->link1() != 0) {
        Page& after = page(leaf->link1(), 0);
        // The old successor's back link now points to the new page.
        after.setLink2(rightNo);
        touch(leaf->link1());
    }
    leaf->setLink1(rightNo);

    // Carry the separator (the right page's first entry) up the path.
    std::vector<unsigned char> sep(static_cast<std::size_t>(be));
    // The separator is the right page's first key and record number, followed by the right page's
    // number.
    std::memcpy(sep.data(), right.at(0, le), std::size_t(le));
    put32(&sep[std::size_t(le)], rightNo);
    std::uint32_t leftNo = no;
    int level = 0;
    while (true) {
        if (trail.empty()) {  // the split page was the root
            // A new root adds a level, so the height is checked against kMaxHeight first.
            if (m_height >= kMaxHeight) dbError(dbcode::Limit, "index is too deep", path());
            std::uint32_t rootNo = m_pageCount;
            Page& root = newPage(level + 1);
            root.setLink1(leftNo);
            std::memcpy(root.at(0, be), sep.data(), std::size_t(be));
            root.setCount(1);
            m_root = rootNo;
            m_height = level + 1;
            return;
        }
        Step st = trail.back();
        trail.pop_back();
        ++level;
        Page* pg = &page(st.page, level);
        int cnt = pg->count();
        // The new separator is put right after the child that split.
        std::vector<unsigned char> seps(std::size_t(cnt + 1) * be);
        std::memcpy(seps.data(), pg->at(0, be), std::size_t(st.child) * be);
        std::memcpy(&seps[std::size_t(st.child) * be], sep.data(), std::size_t(be));
        std::memcpy(&seps[std::size_t(st.child + 1) * be], pg->at(st.child, be), std::size_t(cnt - st.child) * be);
        touch(st.page);
        if (cnt + 1 <= branchCap()) {
            std::memcpy(pg->at(0, be), seps.data(), seps.size());
            pg->setCount(cnt + 1);
            return;
        }
        // Split the branch: the middle separator moves up, its child becomes
        // the right page's leftmost child.
        int mid = st.child == cnt ? cnt - 1 : (cnt + 1) / 2;
        std::uint32_t newNo = m_pageCount;
        Page& rb = newPage(level);
        pg = &page(st.page, level);
        std::memcpy(pg->at(0, be), seps.data(), std::size_t(mid) * be);
        pg->setCount(mid);
        const unsigned char* up = &seps[std::size_t(mid) * be];
        // The moved-up separator's child becomes the right page's leftmost child.
        rb.setLink1(get32(up + m_keyLen + 4));
        std::memcpy(rb.at(0, be), up + be, std::size_t(cnt - mid) * be);
        rb.setCount(cnt - mid);
        std::memcpy(sep.data(), up, std::size_t(be));
        // The moved-up separator now points to the new right page and is carried to the next
        // level.
        put32(&sep[std::size_t(m_keyLen + 4)], newNo);
        leftNo = st.page;
    }
}

void Index::removeEntry(const Entry& in)
{
    // Removal only takes the exact (key, record) pair out of its leaf; pages are never merged or
    // freed, so empty leaves stay in the chain, and forward and back step over them.
    if (m_root == 0) return;
    Entry e = in;
    e.key.resize(std::size_t(m_keyLen), ' ');
    const int le = m_keyLen + 4;
    std::uint32_t no = m_root;
    for (int level = m_height; level > 0; --level) {
        Page& pg = page(no, level);
        int lo = branchSlot(pg, [&](const unsigned char* k, std::uint32_t rec) { return compare(k, rec, e) > 0; });
        no = branchChild(pg, lo);
    }
    Page& leaf = page(no, 0);
    int n = leaf.count();
    for (int lo = 0, hi = n; lo < hi;) {
        int mid = (lo + hi) / 2;
        int c = compare(leaf.at(mid, le), get32(leaf.at(mid, le) + m_keyLen), e);
        if (c == 0) {
            std::memmove(leaf.at(mid, le), leaf.at(mid + 1, le), std::size_t(n - mid - 1) * le);
            leaf.setCount(n - 1);
            touch(no);
            // Kept from going below 0.
            if (m_entries > 0) --m_entries;
            return;
        }
        if (c > 0) hi = mid;
        else lo = mid + 1;
    }
}

// Writes the whole tree anew from the entries, pages filled to about nine tenths.
void Index::build(std::vector<Entry> entries)
{
    for (Entry& e : entries) e.key.resize(std::size_t(m_keyLen), ' ');
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.recNo < b.recNo;
    });
    // Sorted by key and then record number, with repeated pairs dropped, the same order and
    // uniqueness that insertEntry keeps.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.recNo == b.recNo && a.key == b.key; }),
                  entries.end());
    if (entries.size() > 0xFFFFFFF0u) dbError(dbcode::Limit, "too many entries", path());
    m_pages.clear();
    m_dirtyList.clear();
    m_pageCount = 1;
    m_root = 0;
    m_height = 0;
    m_entries = std::uint32_t(entries.size());
    if (!entries.empty()) {
        const int le = m_keyLen + 4, be = m_keyLen + 8;
        struct Node {
            std::uint32_t page;
            const Entry* first;
        };
        std::vector<Node> level;
        // Leaves get their capacity less a tenth, at least 1: a capacity of 100 gives 90.
        int perLeaf = std::max(1, leafCap() - leafCap() / 10);
        for (std::size_t i = 0; i < entries.size(); i += std::size_t(perLeaf)) {
            std::uint32_t no = m_pageCount;
            Page& pg = newPage(0);
            int n = int(std::min<std::size_t>(std::size_t(perLeaf), entries.size() - i));
            for (int k = 0; k < n; ++k) {
                std::memcpy(pg.at(k, le), entries[i + k].key.data(), std::size_t(m_keyLen));
                put32(pg.at(k, le) + m_keyLen, entries[i + k].recNo);
            }
            pg.setCount(n);
            if (!level.empty()) {
                // Each new leaf is chained to the one before it, in both directions.
                pg.setLink2(level.back().page);
                m_pages[level.back().page]->setLink1(no);
            }
            // The first entry of each page becomes that page's separator in the level above.
            level.push_back({no, &entries[i]});
        }
        // At least 2 separators per branch, so each level has fewer pages than the one below and
        // the loop ends.
        int perBranch = std::max(2, branchCap() - branchCap() / 10);  // separators per branch
        while (level.size() > 1) {
            ++m_height;
            std::vector<Node> upper;
            // Each branch takes perBranch+1 children; the first child goes in link1 without a
            // separator, and each of the others is stored as its first entry plus its page.
            for (std::size_t i = 0; i < level.size(); i += std::size_t(perBranch + 1)) {
                std::uint32_t no = m_pageCount;
                Page& pg = newPage(m_height);
                std::size_t n = std::min<std::size_t>(std::size_t(perBranch + 1), level.size() - i);
                pg.setLink1(level[i].page);
                for (std::size_t k = 1; k < n; ++k) {
                    unsigned char* s = pg.at(int(k - 1), be);
                    std::memcpy(s, level[i + k].first->key.data(), std::size_t(m_keyLen));
                    put32(s + m_keyLen, level[i + k].first->recNo);
                    put32(s + m_keyLen + 4, level[i + k].page);
                }
                pg.setCount(int(n - 1));
                upper.push_back({no, level[i].first});
            }
            level = std::move(upper);
        }
        // The single node left is the root; a tree with one leaf has height 0.
        m_root = level.front().page;
    }
    writeDirtyPages();
    // All pages are written at once, and the truncate cuts off any pages left over from a larger
    // tree.
    m_file.truncate(std::uint64_t(m_pageCount) * kPageSize);
}

}  // namespace rt
