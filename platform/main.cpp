// The program's entry: installs the crash handler, the platform services and the sound card output, resolves the
// support and resources folders, opens the log, reads the proxy, then hands over to the shell until the program
// quits. With "--serve" it is the program's own server instead (server/serverMode.h), without SDL or a window.
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/net/proxy.h"
#include "core/net/socket.h"
#include "core/system/crashDump.h"
#include "gui/views/view.h"
#include "platform/audioPlayerUnitSdl.h"
#include "platform/platformServicesSdl.h"
#include "platform/shellSdl.h"
#include "platform/supportFolder.h"
#include "server/serverMode.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    installCrashHandler();
    // A CA the TLS clients trust besides the system's: a local server's own, for a run against it.
    if (char const* caFile = getenv("PSALMLANTERN_CA_FILE"))
        ClsSocket::SetTrustedCAFile(caFile);
    if (argc > 1 && strcmp(argv[1], "--serve") == 0)
        return RunServerCommand(argc - 1, argv + 1);
    InstallPlatformServicesSdl();
    ClsAudioPlayerUnit::SetFactory(&ClsAudioPlayerUnitSdl::Create);
    // Dates and numbers shown to the operator follow the operator's own conventions.
    setlocale(LC_ALL, "");
    // Shift and Control held at start cannot be seen before a window has the focus: the option asks instead.
    bool newDatabase = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--new-database") == 0) {
            newDatabase = true;
        } else {
            fprintf(stderr, "Error: Unknown option %s (the options are --new-database and --serve)\n", argv[i]);
            return 2;
        }
    }
    std::string const supportFolder = SupportFolderPath();
    if (!CreateSupportFolder(supportFolder)) {
        fprintf(stderr, "Error: Could not create the support folder %s\n", supportFolder.c_str());
        return 1;
    }
    g_directoryData = supportFolder.c_str();
    g_directoryContent = g_directoryData;
    g_directoryResource = PSALM_RESOURCE_DIR;
    OpenLogFile(g_directoryData + "PsalmLantern.log", false);
    // After the log opens, so that a proxy setting that cannot be used is reported there.
    ReadProxySettings();
    ConfigureHost();
    Trace("PsalmLantern started\n");
    int const result = [&] {
        ClsShellSdl shell;
        return shell.Run(newDatabase);
    }();
    Trace("PsalmLantern ended\n");
    CloseLogFile();
    return result;
}
