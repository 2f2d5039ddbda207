// The program's entry: installs the crash handler, the platform services and the sound card output, resolves the
// support and resources folders, opens the log, reads the proxy, then hands over to the shell until the program
// quits.
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/net/proxy.h"
#include "core/system/crashDump.h"
#include "gui/views/view.h"
#include "platform/audioPlayerUnitSdl.h"
#include "platform/platformServicesSdl.h"
#include "platform/shellSdl.h"
#include "platform/supportFolder.h"

#include <clocale>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    installCrashHandler();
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
            fprintf(stderr, "Error: Unknown option %s (the only one is --new-database)\n", argv[i]);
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
