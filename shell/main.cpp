#include "KvResources.h"
#include "gui/App.h"
#include "shell/KvDemo.h"

int main(int argc, char** argv)
{
    rt::RuntimeInit(argc, argv);
    KvRegisterResources();
    kvdemo::AppSys();
    kvdemo::Main();
    return 0;
}
