/*
 * Stores memo texts in a block file whose header holds the number of the next free block, and
 * reads a text back from the block number its record holds. Texts are only appended: write places
 * the text and its end marks in fresh blocks at the end, then advances the header. read accepts
 * only blocks below that header value. nextFree reads the header from disk on every call instead
 * of caching it, so blocks another process has appended are seen. zap returns the file to the
 * header block alone.
 */
#include "db/Memo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/Bytes.h"
#include "db/DbError.h"

namespace rt {

namespace {

using namespace dbbytes;

// Every damage report goes out as a Corruption error naming the file, which is the error code
// Table::open checks before renewing a memo file.
[[noreturn]] void corrupt(const std::string& path, const std::string& what)
{
    dbError(dbcode::Corruption, "memo file is damaged: " + what, path);
}

}  // namespace

void MemoFile::create(const std::string& path)
{
    // The header is one whole zero-filled block whose next free block is 1, since block 0 is the
    // header itself, with byte 16 holding the version.
    unsigned char header[kBlockSize] = {};
    put32(header, 1);
    header[16] = 3;
    DbFile::placeWhole(path, std::string_view(reinterpret_cast<const char*>(header), sizeof header), true);
}

MemoFile::MemoFile(const std::string& path, bool writable)
    : m_file(path, writable ? DbFile::Mode::ReadWrite : DbFile::Mode::Read)
{
    // The next free block before the size: a writer adds the blocks first.
    unsigned char head[4];
    // Refuses a header shorter than four bytes, a file shorter than one block, or a next free
    // block of 0, which would count the header itself as in use.
    if (m_file.readSome(0, head, 4) != 4) corrupt(path, "the header is incomplete");
    std::uint32_t next = get32(head);
    if (m_file.size() < kBlockSize || next == 0) corrupt(path, "the header is incomplete");
    // A file cut short is still used: every text that lies before the cut
    // reads whole, and one that does not is an error of its own (read).
}

std::uint32_t MemoFile::nextFree() const
{
    unsigned char buf[4];
    m_file.readAt(0, buf, 4);
    return get32(buf);
}

std::string MemoFile::read(std::uint32_t block) const
{
    const std::uint32_t next = nextFree();
    // Block 0 is the header, and blocks from the next free one onward hold no text yet.
    if (block == 0 || block >= next) corrupt(path(), "block " + std::to_string(block) + " is not in use");
    // A text ends before the blocks in use, the file and the size limit end.
    std::uint64_t offset = std::uint64_t(block) * kBlockSize;
    // Example: block 5 with a next free block of 7 in a large file gives offset 2560 and end =
    // min(3584, size, 2560 + 16 MiB + 2) = 3584.
    const std::uint64_t end = std::min({std::uint64_t(next) * kBlockSize, m_file.size(), offset + kMaxText + 2});
    std::string text;
    // Reads eight blocks, 4096 bytes, at a time.
    std::vector<char> chunk(8 * kBlockSize);
    while (offset < end) {
        std::size_t got = m_file.readSome(offset, chunk.data(), std::size_t(std::min<std::uint64_t>(chunk.size(), end - offset)));
        // A read that gets nothing means the file ended early, so the text has no end mark.
        if (got == 0) break;
        // Only the first 0x1A ends the text, which is why write refuses texts that contain that
        // character.
        if (const void* mark = std::memchr(chunk.data(), kEndMark, got)) {
            text.append(chunk.data(), static_cast<const char*>(mark) - chunk.data());
            return text;
        }
        text.append(chunk.data(), got);
        offset += got;
    }
    corrupt(path(), "the text at block " + std::to_string(block) + " has no end");
}

std::uint32_t MemoFile::write(std::string_view text)
{
    if (text.find(kEndMark) != std::string_view::npos)
        dbError(dbcode::DataType, "a memo text cannot hold the character 26", path());
    if (text.size() > kMaxText) dbError(dbcode::Limit, "a memo text is longer than 16 MiB", path());
    // The text plus its two marks, rounded up to whole blocks: a 510-byte text fills one block,
    // and a 511-byte text takes two.
    std::uint64_t blocks = (text.size() + 2 + kBlockSize - 1) / kBlockSize;
    std::uint32_t first = nextFree();
    // The new next free block, first + blocks, must stay below 0xFFFFFFFF so that it fits in the
    // header's 32 bits.
    if (first + blocks >= 0xFFFFFFFFull) dbError(dbcode::Limit, "memo file is full", path());
    // The tail of the last block is zero-filled.
    std::string data(blocks * kBlockSize, '\0');
    std::memcpy(data.data(), text.data(), text.size());
    data[text.size()] = kEndMark;
    data[text.size() + 1] = kEndMark;
    // The blocks are written before the header. A stop between the two writes leaves bytes past
    // the next free block, never a header that counts unwritten blocks.
    m_file.writeAt(std::uint64_t(first) * kBlockSize, data.data(), data.size());
    unsigned char next[4];
    put32(next, std::uint32_t(first + blocks));
    m_file.writeAt(0, next, 4);
    return first;
}

void MemoFile::zap()
{
    unsigned char next[4];
    // The header goes back to next free block 1 before the file is cut to the header block, so the
    // header never counts blocks that are gone.
    put32(next, 1);
    m_file.writeAt(0, next, 4);
    m_file.truncate(kBlockSize);
}

}  // namespace rt
