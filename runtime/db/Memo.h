// The memo file of a table (.dbt), dBASE III layout:
//   block size 512 bytes; block 0 is the header, whose first four bytes hold the
//   next free block number (little-endian) and byte 16 the version 3;
//   a text starts at a block boundary and ends with 0x1A 0x1A; the record's
//   memo field holds the first block's number in ASCII digits, right-aligned,
//   or blanks for an empty text.
// A text is never rewritten in place: a new version goes to fresh blocks at the
// end (written before the header and before the record that points at it), so a
// crash leaves at worst unused blocks, never a damaged text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/DbFile.h"

namespace rt {

class MemoFile {
public:
    static constexpr std::uint32_t kBlockSize = 512;
    static constexpr std::uint64_t kMaxText = std::uint64_t(16) << 20;  // bytes of one text

    static void create(const std::string& path);
    // Opens and checks the header; a damaged header is an error. A file cut
    // short is used: the texts before the cut read whole.
    MemoFile(const std::string& path, bool writable);

    // The text that starts at the block; a "memo file is damaged" error when
    // the block is not in use or the text has no end mark before the blocks
    // in use, the file or kMaxText end, so a damaged pointer never reads without limit.
    std::string read(std::uint32_t block) const;
    // Stores the text in new blocks and returns the first one. Callers sharing
    // the file hold the table's append lock around it.
    std::uint32_t write(std::string_view text);
    void zap();
    void sync() { m_file.sync(); }

    const std::string& path() const { return m_file.path(); }

private:
    std::uint32_t nextFree() const;
    DbFile m_file;
};

}  // namespace rt
