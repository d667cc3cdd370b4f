// Writes seed inputs for registry_fuzz: store files made by the registry calls
// themselves (a new store, and stores with keys and values of every kind).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/Registry.h"

namespace {

// Copies the store file's current bytes to out.
void copyStore(const std::filesystem::path& out)
{
    std::ifstream in(rt::RegistryStoreFile(), std::ios::binary);
    std::ofstream(out, std::ios::binary) << std::string(std::istreambuf_iterator<char>(in), {});
}

void set(rt::HKEY h, const char* name, rt::DWORD type, const std::string& data)
{
    rt::RegSetValueExA(h, name, 0, type, reinterpret_cast<const unsigned char*>(data.data()), rt::DWORD(data.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: registry_seeds CORPUS_DIR\n");
        return 2;
    }
    std::filesystem::path dir = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(dir);
    std::string work = (std::filesystem::temp_directory_path() / "kvreg-seeds-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string itself, so work then names the created folder.
    if (!::mkdtemp(work.data())) return 1;
    // From here the registry calls use the store in this scratch folder.
    rt::RegistryUseFolder(work);

    rt::HKEY h = 0;
    // Opening the root of a hive is enough to produce a fresh store, which is saved as
    // registry-new.
    rt::RegOpenKeyExA(rt::HKEY_CURRENT_USER, "", 0, rt::KEY_READ, &h);  // a new store
    rt::RegCloseKey(h);
    copyStore(dir / "registry-new");

    rt::RegCreateKeyExA(rt::HKEY_LOCAL_MACHINE, "Software\\Kv Lib\\100% sure", 0, "Class", 0, rt::KEY_ALL_ACCESS,
                        nullptr, &h, nullptr);
    set(h, "", rt::REG_SZ, std::string("default\0", 8));
    set(h, "expand", rt::REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9));
    set(h, "dword", rt::REG_DWORD, std::string("\x05\0\0\0", 4));
    set(h, "multi", rt::REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    set(h, "bytes with\tcontrol\x01", rt::REG_BINARY, std::string("\0\xFF\n", 3));
    set(h, "none", rt::REG_NONE, "");
    rt::RegCloseKey(h);
    // Names that differ only in case, a nested path and non-ASCII bytes.
    for (const char* k : {"a", "B", "c\\d\\e", "Grüße"}) {
        rt::RegCreateKeyExA(rt::HKEY_USERS, k, 0, "", 0, rt::KEY_ALL_ACCESS, nullptr, &h, nullptr);
        rt::RegCloseKey(h);
    }
    copyStore(dir / "registry-full");

    // Detaches the registry from the folder before it is removed.
    rt::RegistryUseFolder({});
    std::filesystem::remove_all(work);
    return 0;
}
