// What the compiled code texts (pages/gen/ExtractCodeTexts.cpp) may name:
// the library as a program that uses it sees it, and the page's variables
// of kvdemo::CodeScope. Only the generated file includes this.
#pragma once

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "controls/KvImages.h"
#include "controls/KvShadowText.h"
#include "controls/KvStatic.h"
#include "dialogs/KvGraph.h"
#include "files/KvDirSelector.h"
#include "pages/CodeScope.h"
#include "pages/Pages.h"
#include "sys/Strings.h"

using namespace rt;
using namespace kv;
