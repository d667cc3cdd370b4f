// The demonstration with a second thread polling like the tooltip thread, as
// the screen-print thread will: bench/startup.sh measures it idling.
#include "KvResources.h"
#include "buttons/KvToolHelp.h"
#include "gui/App.h"
#include "shell/KvDemo.h"

int main(int argc, char** argv)
{
    rt::RuntimeInit(argc, argv);
    KvRegisterResources();
    kvdemo::AppSys();
    auto second = kv::KvToolHelp::New("KTOOL2");
    second->start();
    kvdemo::Main();
    return 0;
}
