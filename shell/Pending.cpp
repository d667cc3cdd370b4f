#include "shell/Pending.h"

#include "gui/XbpSLE.h"
#include "sys/Dates.h"

namespace kvdemo::pending {

rt::PartRef KvDateBox(const rt::PartRef& oDa, rt::Point aPos, rt::Size aSize)
{
    auto sle = std::make_shared<rt::XbpSLE>();
    sle->create(oDa, {}, aPos, aSize);
    sle->setData(rt::DtoC(rt::Today()));
    return sle;
}

bool KvFontDialog(ChosenFont&) { return false; }
rt::Date KvGetDate() { return {}; }
std::string KvGetFolder() { return ""; }
void KvFontAscii() {}
void KvStringInfo() {}
void KvListProg() {}
void StartScreenPrint() {}

}  // namespace kvdemo::pending
