/*
 * With no graphical session it prints the reason to stderr and exits with 1. Otherwise it sets up
 * the runtime, the resources and the pages, in that order, and then runs the demo.
 */
#include <cstdio>
#include <string>

#include "KvResources.h"
#include "gui/App.h"
#include "pages/Pages.h"
#include "shell/KvDemo.h"

int main(int argc, char** argv)
{
    if (const std::string why = rt::NoGraphicalSession(); !why.empty()) {
        std::fprintf(stderr, "kvdemo: %s\n", why.c_str());
        return 1;
    }
    rt::RuntimeInit(argc, argv);
    KvRegisterResources();
    kvdemo::InstallPages();
    kvdemo::AppSys();
    kvdemo::Main();
    return 0;
}
