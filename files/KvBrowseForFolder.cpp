#include "files/KvBrowseForFolder.h"

#include <filesystem>

#include "gui/App.h"
#include "sys/Paths.h"
#include "sys/Strings.h"

namespace kv {

std::string KvBrowseForFolder(const rt::PartRef& oWin, const std::string& cPrompt, bool lEditBox, bool lValidate,
                              bool /*lFiles*/)
{
    const rt::PartRef owner = oWin ? oWin : rt::SetAppWindow();
    std::string name(rt::MAX_PATH, '\0');
    const std::string prompt = rt::ConvToAnsiCP(cPrompt);
    rt::BROWSEINFOA bi;
    bi.hwndOwner = owner ? owner->getHWND() : 0;
    bi.pszDisplayName = name.data();
    bi.lpszTitle = prompt.c_str();
    bi.ulFlags = (lEditBox ? rt::BIF_EDITBOX : 0) + (lValidate ? rt::BIF_VALIDATE : 0);
    const rt::PIDLIST pidl = SHBrowseForFolder(&bi);
    if (pidl <= 0) return {};
    // The path goes into the same buffer; an item that has none, or is no
    // folder, gives nothing rather than its display name.
    const bool isPath = SHGetPathFromIDList(pidl, name.data());
    CoTaskMemFree(pidl);
    if (!isPath) return {};
    name.resize(name.find('\0'));
    const auto native = rt::ToNative(name);
    std::error_code ec;
    if (!native || !std::filesystem::is_directory(*native, ec)) return {};
    return rt::ConvToOemCP(name);
}

}  // namespace kv
