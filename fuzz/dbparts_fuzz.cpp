// libFuzzer target for the table engine's memo and index files on their own.
// Byte 0 chooses what the rest of the input is:
//   0  a memo file (.dbt), opened for writing: texts are read from it, then
//      one is written and must read back the same;
//   1  an index file (.ntx), its checksums repaired when bit 2 of byte 0 is
//      set: it is opened, walked both ways, sought in and added to;
//   2, 3  operations on a new text index whose key length comes from byte 1:
//      three bytes each (what, key, record) insert and replace entries, checked
//      against a model, also after the file is closed and opened again (the
//      first 700 steps). Long keys split pages at every level of the tree
//      within a few hundred steps.
// In modes 0 and 1 anything but an rt::RuntimeError is a finding; in mode 2
// any error, or any difference from the model, is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "core/Error.h"
#include "db/Index.h"
#include "db/Memo.h"

namespace {

void memoFile(const std::string& path, std::string_view bytes)
{
    fuzz::writeFile(path, bytes);
    try {
        rt::MemoFile memo(path, true);
        for (std::uint32_t block = 1; block < 64; ++block) {
            try {
                (void)memo.read(block);
            } catch (const rt::RuntimeError&) {
            }
        }
        std::string text(bytes.substr(0, std::min<std::size_t>(bytes.size(), 3000)));
        std::replace(text.begin(), text.end(), '\x1a', 'x');  // the end mark is refused
        std::uint32_t block = memo.write(text);
        if (memo.read(block) != text) std::abort();
    } catch (const rt::RuntimeError&) {
    }
}

void indexFile(const std::string& path, std::string ntx, bool repair)
{
    if (repair) fuzz::repairChecksums(ntx);
    fuzz::writeFile(path, ntx);
    try {
        rt::Index index(path, false, true);
        index.validate(fuzz::get32(ntx, 28), nullptr);  // the count the header gives
        rt::Index::Entry e, n;
        int steps = 0;
        for (bool more = index.first(e); more && steps < 3000; more = index.next(e, n), e = n, ++steps) {
        }
        for (bool more = index.last(e); more && steps < 6000; more = index.prev(e, n), e = n, ++steps) {
        }
        bool exact = false;
        for (std::string_view prefix : {"", " ", "A", "\xff"}) (void)index.seek(prefix, e, exact);
        if (index.atPosition(0.5, e)) (void)index.position(e);
        for (std::uint32_t i = 1; i <= 40; ++i) index.update(nullptr, {std::string(i % 7 + 1, char('A' + i % 26)), i}, [] {});
        index.flush();
    } catch (const rt::RuntimeError&) {
    }
}

using Model = std::set<std::pair<std::string, std::uint32_t>>;

// Every entry of the index in order must be the model's.
void expectModel(rt::Index& index, const Model& model)
{
    rt::Index::Entry e, n;
    auto it = model.begin();
    for (bool more = index.first(e); more; more = index.next(e, n), e = n, ++it)
        if (it == model.end() || e.key != it->first || e.recNo != it->second) std::abort();
    if (it != model.end()) std::abort();
    auto back = model.rbegin();
    for (bool more = index.last(e); more; more = index.prev(e, n), e = n, ++back)
        if (back == model.rend() || e.key != back->first || e.recNo != back->second) std::abort();
    if (back != model.rend()) std::abort();
}

void indexOperations(const std::string& path, int keyLen, std::string_view ops)
{
    ops = ops.substr(0, 3 * 700);  // enough for branch splits with the longest keys, and quick
    rt::Index::create(path, 'C', keyLen, "KEY", {});
    auto keyOf = [keyLen](unsigned char b) {
        std::string key(std::size_t(std::min(keyLen, 1 + b % 7)), char('!' + b % 90));
        key.resize(std::size_t(keyLen), ' ');
        return key;
    };
    Model model;
    {
        rt::Index index(path, false, true);
        index.validate(0, nullptr);
        for (std::size_t i = 0; i + 3 <= ops.size(); i += 3) {
            auto what = static_cast<unsigned char>(ops[i]), k = static_cast<unsigned char>(ops[i + 1]),
                 r = static_cast<unsigned char>(ops[i + 2]);
            std::pair<std::string, std::uint32_t> entry{keyOf(k), std::uint32_t(r) + 1 + 256u * (what >> 2)};
            switch (what % 4) {
            case 0:
            case 1:
                index.update(nullptr, {entry.first, entry.second}, [] {});
                model.insert(entry);
                break;
            case 2: {
                if (model.empty()) break;
                auto old = std::next(model.begin(), long(k % model.size()));
                rt::Index::Entry was{old->first, old->second};
                index.update(&was, {entry.first, entry.second}, [] {});
                model.erase(old);
                model.insert(entry);
                break;
            }
            case 3: {
                std::string prefix = keyOf(k).substr(0, std::size_t(r) % std::size_t(keyLen + 1));
                rt::Index::Entry found;
                bool exact = false;
                bool any = index.seek(prefix, found, exact);
                auto want = model.lower_bound({prefix, 0});
                if (any != (want != model.end())) std::abort();
                if (any && (found.key != want->first || found.recNo != want->second ||
                            exact != (want->first.compare(0, prefix.size(), prefix) == 0)))
                    std::abort();
                break;
            }
            }
        }
        expectModel(index, model);
    }
    rt::Index again(path, false, false);
    again.validate(std::uint32_t(model.size()), nullptr);
    expectModel(again, model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz::WorkDir dir;
    switch (data[0] & 3) {
    case 0: memoFile(dir.path + "/t.dbt", rest); break;
    case 1: indexFile(dir.path + "/t.ntx", std::string(rest), data[0] & 4); break;
    default: indexOperations(dir.path + "/t.ntx", 1 + data[1] % rt::Index::kMaxKeyLen, rest.substr(1)); break;
    }
    return 0;
}
