// Under the sanitizers, a request for more memory than can be had must come
// back as null, as it does in a plain build, so that the tests can see the
// tool's own handling of it.
#if defined(QUENTARO_SANITIZED)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
