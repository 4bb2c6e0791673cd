// A name nearly the one asked for, among those there are: the same but for
// its letters' case, or one or two letters off (added, dropped, changed or
// two swapped), which a person types by mistake; one only for a name of
// fewer than eight letters, in which two would make most names near. A
// name that is not text (its bytes not UTF-8) is nearly none: its bytes,
// not its letters, are what went wrong. The tools' notes and the page's
// take it from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The index in `names` of the one nearest to `asked`, the first of those
// equally near; -1 where none is near. A name the same as `asked` is not
// nearly it.
int nearest_name(std::string_view asked, const std::vector<std::string>& names);
