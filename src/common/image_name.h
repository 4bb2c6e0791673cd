// The image's name: the file that quentaro-pack writes in the current
// directory, and the one quentaro-list reads when it is given none.
#pragma once

inline constexpr char image_path[] = "QUENTARO.GBA";
