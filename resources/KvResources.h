// The program's own resource catalogue: icons, bitmaps and the runtime's
// system icons, drawn by resources/generator and compiled in. Ids: KvResourceIds.h.
#pragma once

// Hands the compiled-in table to the runtime (rt::SetResourceTable). Call once at start,
// before any part looks up a resource; calling it again does no harm.
void KvRegisterResources();
