// How long a test waits for an event it expects before calling it lost. A ceiling, never a pace: a test waits for
// the event itself and ends as soon as it comes, so this only decides how long a real fault takes to report. Minutes,
// because the suites also run pinned to one core that busy loops starve, where a second's work can take a minute.
#pragma once

#include <chrono>

inline constexpr std::chrono::minutes kPatience { 5 };
inline constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());
