// The program's entry: installs the crash handler and the platform services, resolves the support and
// resources folders, opens the log, reads the proxy and traces the start.
#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/net/proxy.h"
#include "core/system/crashDump.h"
#include "gui/view.h"
#include "platform/platformServicesSdl.h"
#include "platform/supportFolder.h"

#include <clocale>
#include <cstdio>

int main()
{
    installCrashHandler();
    InstallPlatformServicesSdl();
    // Dates and numbers shown to the operator follow the operator's own conventions.
    setlocale(LC_ALL, "");
    std::string const supportFolder = SupportFolderPath();
    if (!CreateSupportFolder(supportFolder)) {
        fprintf(stderr, "Error: Could not create the support folder %s\n", supportFolder.c_str());
        return 1;
    }
    g_directoryContent = supportFolder.c_str();
    g_directoryResource = PSALM_RESOURCE_DIR;
    ClsView::s_font_name = "inter-regular.ttf";
    OpenLogFile(g_directoryContent + "PsalmLantern.log", false);
    // After the log opens, so that a proxy setting that cannot be used is reported there.
    ReadProxySettings();
    ConfigureHost();
    Trace("PsalmLantern started\n");
    CloseLogFile();
    return 0;
}
