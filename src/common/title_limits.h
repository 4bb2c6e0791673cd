// How many titles an image holds and how many tapes a title takes: the
// format's counts, which the configuration and the list of temporary paths
// follow.
#pragma once

inline constexpr int max_titles = 16;
inline constexpr int max_tapes = 16;
