// The names a run takes when it is given none, the same for the tools and
// the page: the configuration quentaro-pack reads, the core it reads when no
// CORE line names one, and the image it writes, which quentaro-list reads.
#pragma once

inline constexpr char default_config_path[] = "QUENTARO.CFG";
inline constexpr char default_core_path[] = "QUENTARO.BIN";
inline constexpr char image_path[] = "QUENTARO.GBA";
