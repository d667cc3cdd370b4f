// libFuzzer target for the registry store's file reader: any input is read as
// a store file; what is accepted must write out, read back to the same tree
// (the same bytes once written), and survive the tree operations the
// registry calls make on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "win/RegistryStore.h"

namespace {

void walk(rt::reg::Key& key, std::vector<std::string>& path, rt::reg::Tree& tree, int hive, int depth)
{
    if (depth > 64) return;
    if (tree.find(hive, path) != &key) std::abort();
    for (const auto& v : key.values)
        if (key.value(v.name) == nullptr) std::abort();
    for (const auto& sub : key.subkeys) {
        if (key.child(sub->name) != sub.get()) std::abort();
        path.push_back(sub->name);
        walk(*sub, path, tree, hive, depth + 1);
        path.pop_back();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rt::reg::Tree tree;
    std::string why;
    if (!rt::reg::Parse(text, tree, why)) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::string written = rt::reg::Serialize(tree);
    rt::reg::Tree again;
    if (!rt::reg::Parse(written, again, why)) std::abort();  // what we write we read
    if (rt::reg::Serialize(again) != written) std::abort();

    for (int hive = 0; hive < rt::reg::kHiveCount; ++hive) {
        if (!rt::reg::IsStoredHive(hive)) continue;
        std::vector<std::string> path;
        walk(tree.hive(hive), path, tree, hive, 0);
    }

    // The changes the calls make: add, overwrite, remove, copy.
    rt::reg::Tree copy = tree.clone();
    rt::reg::Key& cu = copy.hive(1);
    rt::reg::Key& made = cu.addChild("Fuzz\\Key");
    made.setValue("v", 3, std::string(text.substr(0, 16)));
    made.setValue("V", 1, "x");
    if (made.values.size() != 1) std::abort();
    cu.removeChild("FUZZ\\KEY");
    if (rt::reg::Serialize(copy) != written) std::abort();
    return 0;
}
