// The program's entry: resolves the support folder, opens the log and traces the start.
#include "core/trace.h"
#include "platform/supportFolder.h"

#include <cstdio>

int main()
{
    std::string const supportFolder = SupportFolderPath();
    if (!CreateSupportFolder(supportFolder)) {
        fprintf(stderr, "Error: Could not create the support folder %s\n", supportFolder.c_str());
        return 1;
    }
    OpenLogFile((supportFolder + "PsalmLantern.log").c_str(), false);
    Trace("PsalmLantern started\n");
    CloseLogFile();
    return 0;
}
