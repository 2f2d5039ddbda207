#include "gui/graphics/fontFallback.h"

#include "core/base/map.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct KnownFallback {
    ClsFallbackFont font;
    bool bold = false;
    FcCharSet* characters = nullptr; // a reference of our own, held for the life of the process
};

struct FallbackState {
    std::mutex lock;
    bool started = false;
    bool usable = false;
    std::vector<KnownFallback> fonts;
    // Code point × 2 + bold to an index into fonts, or -1 when no font has the character.
    ClsMap<unsigned long long, int> answers;
};

// Never destroyed: a render thread may still draw while the process exits.
FallbackState& State()
{
    static FallbackState* s_state = new FallbackState;
    return *s_state;
}

// The first font fontconfig ranks for the character (and the weight) that really has it in outline.
int AskFontconfig(FallbackState& state, unsigned long codePoint, bool bold)
{
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    if (!pattern || !wanted) {
        if (pattern)
            FcPatternDestroy(pattern);
        if (wanted)
            FcCharSetDestroy(wanted);
        return -1;
    }
    FcCharSetAddChar(wanted, FcChar32(codePoint));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    int found = -1;
    for (int i = 0; sorted && i < sorted->nfont && found < 0; i++) {
        FcPattern* candidate = sorted->fonts[i];
        FcCharSet* characters = nullptr;
        FcBool outline = FcFalse;
        FcBool colour = FcFalse;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &characters) != FcResultMatch
            || !FcCharSetHasChar(characters, FcChar32(codePoint))
            || FcPatternGetBool(candidate, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline
            || FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        if (FcPatternGetBool(candidate, FC_COLOR, 0, &colour) == FcResultMatch && colour)
            continue;
        FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
        state.fonts.push_back(KnownFallback { ClsFallbackFont { ClsString(reinterpret_cast<char const*>(file)), index },
            bold, FcCharSetCopy(characters) });
        found = int(state.fonts.size()) - 1;
    }
    if (sorted)
        FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    return found;
}

// Fontconfig lets go of what FcInit read only when told to. At exit it is told, and the search answers "none"
// from then on, should a render thread still draw.
void ReleaseFontconfig()
{
    FallbackState& state = State();
    std::lock_guard<std::mutex> const held(state.lock);
    for (KnownFallback const& known : state.fonts)
        FcCharSetDestroy(known.characters);
    state.fonts.clear();
    state.answers.RemoveAll();
    if (state.usable)
        FcFini();
    state.usable = false;
}

int Answer(FallbackState& state, unsigned long codePoint, bool bold)
{
    for (size_t i = 0; i < state.fonts.size(); i++) {
        if (state.fonts[i].bold == bold && FcCharSetHasChar(state.fonts[i].characters, FcChar32(codePoint)))
            return int(i);
    }
    return AskFontconfig(state, codePoint, bold);
}

} // namespace

bool FindFallbackFont(unsigned long codePoint, bool bold, ClsFallbackFont& font)
{
    FallbackState& state = State();
    std::lock_guard<std::mutex> const held(state.lock);
    if (!state.started) {
        state.started = true;
        state.usable = FcInit() == FcTrue;
        std::atexit(ReleaseFontconfig);
    }
    if (!state.usable)
        return false;
    unsigned long long const key = (unsigned long long)codePoint * 2 + (bold ? 1 : 0);
    int const* known = state.answers.Lookup(key);
    int const index = known ? *known : Answer(state, codePoint, bold);
    if (!known)
        state.answers.SetAt(key, index);
    if (index < 0)
        return false;
    font = state.fonts[size_t(index)].font;
    return true;
}
