// What the page takes from the module rather than keep copies of the C++:
// named numbers (failure kinds, subjects, roles, host ids, keywords, fits,
// limits) and named texts (the keywords' words, the buttons' names, the
// default names of the configuration, the core and the image). Apart
// from the host, so that a test can walk them.
#pragma once

using constant_sink = void (*)(const char* group, const char* name, int value);
using word_sink = void (*)(const char* group, const char* name, const char* word);

void page_constants(constant_sink constant, word_sink word);
