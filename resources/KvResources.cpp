#include "KvResources.h"

#include "gra/Resources.h"

#include <cstddef>

namespace kvres {
// Defined in the generated KvResourceData.cpp.
const rt::ResourceEntry* Table(std::size_t* count);
}  // namespace kvres

void KvRegisterResources()
{
    std::size_t count = 0;
    const rt::ResourceEntry* table = kvres::Table(&count);
    rt::SetResourceTable(table, count);
}
