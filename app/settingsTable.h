// The operator's settings that the player, the application core and the settings screens share, each described
// once: its key in the store, its type, and the value that holds while the key is missing. A reader asks the
// entry (setting::textSize.Get()) and a screen's row takes the entry and stores into it, so no key or default is
// written twice. Stored databases hold these keys and were written under these defaults: neither ever changes.
// Loop thread only, as the store.
#pragma once

#include "core/base/colourPacking.h"
#include "core/base/string2.h"

// How an entry's default is written: a text's as a literal, so that the whole table is constant.
template <typename T> struct ClsSettingDefault {
    using Type = T;
};
template <> struct ClsSettingDefault<ClsString> {
    using Type = char const*;
};

template <typename T> struct ClsSetting {
    char const* key;
    typename ClsSettingDefault<T>::Type missing;

    // The stored value, or the default while the key is missing.
    T Get() const;
    // False, value untouched, while the key is missing.
    bool Find(T& value) const;
    // A failed write is traced; memory keeps the old value, so a screen shows it at its next rebuild.
    void Set(T const& value) const;
    // Back to the default: the key leaves the store. A failure is traced.
    void Unset() const;
};

extern template struct ClsSetting<long>;
extern template struct ClsSetting<double>;
extern template struct ClsSetting<ClsString>;
extern template struct ClsSetting<colourRGB>;

namespace setting {

// The look of the lyrics on every display.
inline constexpr ClsSetting<ClsString> background { "background", "" }; // a picture or video; empty: the gradient
inline constexpr ClsSetting<ClsString> backgroundSmall { "backgroundSmall", "" }; // its small JPEG copy
inline constexpr ClsSetting<colourRGB> colourFrom { "colourFrom", { 0, 0, 0 } };
inline constexpr ClsSetting<colourRGB> colourTo { "colourTo", { 0, 0, 0 } };
inline constexpr ClsSetting<colourRGB> foreground { "foreground", { 0xFF, 0xFF, 0xFF } };
inline constexpr ClsSetting<ClsString> font { "font", "" }; // empty: the output's own font
inline constexpr ClsSetting<long> align { "align", 0 }; // -1 left, 0 centre, 1 right, 2 justified
inline constexpr ClsSetting<double> textSize { "textSize", 1.0 };
// Fractions of the output's size; the float's value, as the first stored ones were floats.
inline constexpr ClsSetting<double> marginLeft { "marginLeft", double(0.01f) };
inline constexpr ClsSetting<double> marginRight { "marginRight", double(0.01f) };
inline constexpr ClsSetting<double> marginTop { "marginTop", double(0.01f) };
inline constexpr ClsSetting<double> marginBottom { "marginBottom", double(0.01f) };
inline constexpr ClsSetting<ClsString> ccliNumber { "ccliNumber", "" };

// The operator window's previews.
inline constexpr ClsSetting<long> showChordsInternal { "showChordsInternal", 0 };
inline constexpr ClsSetting<double> brightnessInternal { "brightnessInternal", 1.0 };

// The output window.
inline constexpr ClsSetting<long> showText { "showText", 1 };
inline constexpr ClsSetting<long> showChordsExternal { "showChordsExternal", 0 };
inline constexpr ClsSetting<long> smoothChanges { "smoothChanges", 1 }; // 0 off, 1 auto, 2 on
inline constexpr ClsSetting<double> brightnessExternal { "brightnessExternal", 1.0 };
inline constexpr ClsSetting<double> zoom { "zoom", 1.0 };
inline constexpr ClsSetting<long> showExternalAlways { "showExternalAlways", 1 }; // 0: only while playing
inline constexpr ClsSetting<long> monitorSelection { "monitorSelection", 1 }; // 0 off, 1 auto, n + 1 screen n
inline constexpr ClsSetting<long> monitorFullScreen { "monitorFullScreen", 1 };

// The audio. The engine below reads the last three by their keys through the core, with these defaults.
inline constexpr ClsSetting<double> mainVolume { "mainVolume", 1.0 };
inline constexpr ClsSetting<double> fadeTime { "fadeTime", 2.0 }; // seconds
inline constexpr ClsSetting<long> pitchChoice { "pitchChoice", 0 }; // -1 fast, 0 auto, 1 quality
inline constexpr ClsSetting<long> useDoubleBuffer { "useDoubleBuffer", 1 };
inline constexpr ClsSetting<long> changeAudioIgnore { "changeAudioIgnore", 0 };

// The keyboard shortcuts show whenever the preview fills the window, until the operator chooses "Don't Show Again" (0).
inline constexpr ClsSetting<long> showKeyboardShortcuts { "showKeyboardShortcuts", 1 };

// The data options: 1 downloads a song's audio, 0 does not; missing asks each time.
inline constexpr ClsSetting<long> alwaysDownloadSongs { "alwaysDownloadSongs", 0 };
// The signed-in session's id; 0 for none.
inline constexpr ClsSetting<long> session { "session", 0 };
// The payment mode the server published; empty for none.
inline constexpr ClsSetting<ClsString> mode { "mode", "" };

} // namespace setting
