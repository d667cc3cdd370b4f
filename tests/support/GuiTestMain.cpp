/*
 * Entry point of the GUI test programs: it silences the offscreen platform's routine warnings,
 * takes gtest's flags, then sets up the private folders and the offscreen platform before the
 * runtime starts.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>

#include "KvResources.h"
#include "gui/App.h"
#include "support/GuiTest.h"

namespace {
// The offscreen platform says so for every window raise and mouse grab.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
    fprintf(stderr, "%s\n", qPrintable(msg));
    // Other messages still reach stderr, and a fatal message aborts as Qt would.
    if (type == QtFatalMsg) abort();
}
}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietHandler);
    ::testing::InitGoogleTest(&argc, argv);
    // Runs before RuntimeInit so the runtime sees the private folders from the start.
    kvtest::PrivateHome();
    // The final 0 keeps a platform the caller already chose.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rt::RuntimeInit(argc, argv);
    KvRegisterResources();
    return RUN_ALL_TESTS();
}
