// The demo support folder of `make run`: imports the songs found in its "cache/" folder into its database, as the
// song screens import a file, adds the slide folder "Demo" with two text slides, sets out the service "Sunday" (the
// first song, a pause and the slide folder "Demo"), and gives it a gradient background; on a machine with one screen
// the output shows as a window beside the operator's. Run by scripts/seed-demo.sh with XDG_DATA_HOME pointing at the
// demo folder; the program itself knows nothing of it.
#include "core/base/directories.h"
#include "core/storage/database.h"
#include "data/data.h"
#include "data/service.h"
#include "data/settings.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/song.h"
#include "platform/supportFolder.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>

namespace {

int ScreenCount()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 1;
    int const count = SDL_GetNumVideoDisplays();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return count;
}

bool ImportSong(std::string const& filename, long long& id)
{
    ClsSong song;
    song.filename = filename.c_str();
    song.slide = ClsPointer<ClsSlide>(new ClsSlide);
    if (!song.readFromFile() || !song.Insert()) {
        fprintf(stderr, "Error: Could not import %s\n", filename.c_str());
        return false;
    }
    printf("Imported %s: %s\n", filename.c_str(), static_cast<char const*>(song.title));
    id = song.id;
    return true;
}

// The id of the demo's slide folder "Demo"; 0 when it has none.
long long DemoFolder()
{
    ClsString where;
    ClsSlideFolderList folders;
    if (!MakeFilter("name", "Demo", false, where) || !folders.Load(where, "id") || folders.IsEmpty())
        return 0;
    return folders.GetHead()->data->id;
}

bool SeedService(long long idSong)
{
    ClsService service;
    service.name = "Sunday";
    auto add = [&](long long song, long long folder) {
        ClsPointer<ClsServiceItem> item(new ClsServiceItem);
        item->idSong = song;
        item->idSlideFolder = folder;
        service.items.AddTail(item);
    };
    add(idSong, 0);
    add(0, 0); // a pause
    if (long long const folder = DemoFolder())
        add(0, folder);
    if (!service.Insert()) {
        fprintf(stderr, "Error: Could not store the service: %s\n", static_cast<char const*>(service.GetError()));
        return false;
    }
    return true;
}

// A shared folder at the top level, as the slides list shows it to an operator who is not signed in.
bool AddDemoSlides()
{
    ClsSlideFolder folder;
    folder.name = "Demo";
    if (!folder.Insert()) {
        fprintf(stderr, "Error: Could not add the demo slide folder\n");
        return false;
    }
    struct DemoSlide {
        char const* name;
        char const* text;
    };
    DemoSlide const slides[] = {
        { "Welcome", "Welcome to our service\n\nPlease silence your phones" },
        { "Notices", "Coffee after the service\nin the hall" },
    };
    for (DemoSlide const& demo : slides) {
        ClsSlide slide;
        slide.name = demo.name;
        slide.idFolder = folder.id;
        slide.sequence = ClsSlide::NextSequence(folder.id);
        slide.SetText(demo.text);
        if (!slide.Insert()) {
            fprintf(stderr, "Error: Could not add the demo slide %s\n", demo.name);
            return false;
        }
    }
    return true;
}

bool SetDemoSettings()
{
    ClsSettings& settings = *ClsSettings::GetSingleton();
    bool ok = settings.Set("background", "") && settings.Set("colourFrom", colourRGB { 0x10, 0x30, 0x70 })
        && settings.Set("colourTo", colourRGB { 0x40, 0x10, 0x50 });
    if (ScreenCount() <= 1)
        ok = ok && settings.Set("monitorSelection", 2L) && settings.Set("monitorFullScreen", 0L);
    return ok;
}

} // namespace

int main()
{
    std::string const folder = SupportFolderPath();
    if (!CreateSupportFolder(folder)) {
        fprintf(stderr, "Error: Could not create %s\n", folder.c_str());
        return 1;
    }
    g_directoryData = folder.c_str();
    g_directoryContent = g_directoryData;
    ClsString error;
    if (!ClsDatabase::GetSingleton()->Connect(g_directoryData + "client.db", 30000) || !UpgradeDatabase(error)) {
        fprintf(stderr, "Error: Could not open the demo database: %s\n", static_cast<char const*>(error));
        return 1;
    }
    bool ok = SetDemoSettings();
    ok = AddDemoSlides() && ok;
    std::error_code ignored;
    long long first = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder + "cache", ignored)) {
        long long id = 0;
        if (entry.path().extension() == ".mp3")
            ok = ImportSong(entry.path().filename().string(), id) && ok;
        if (!first)
            first = id;
    }
    if (first)
        ok = SeedService(first) && ok;
    ClsSettings::Free();
    ClsDatabase::FreeSingleton();
    return ok ? 0 : 1;
}
