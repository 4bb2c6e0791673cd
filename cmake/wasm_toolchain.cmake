# Finds a clang++ that compiles and links C++20 with libc++ for wasm32-wasi
# (Debian: clang-14, lld-14, wasi-libc, libc++-14-dev-wasm32,
# libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32). Sets
# QUENTARO_WASM_FOUND and QUENTARO_WASM_CXX.
find_program(QUENTARO_WASM_CXX NAMES clang++-14 clang++
  DOC "clang++ used to compile the page's module for wasm32-wasi")
set(QUENTARO_WASM_FOUND OFF)
if(QUENTARO_WASM_CXX AND EXISTS "${QUENTARO_WASM_CXX}")
  set(probe_dir ${CMAKE_BINARY_DIR}/wasm-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cpp
    "#include <string>\nextern \"C\" __attribute__((export_name(\"probe\"))) int probe(int n) {\n"
    "  return static_cast<int>(std::to_string(n).size());\n}\n")
  execute_process(
    COMMAND ${QUENTARO_WASM_CXX} --target=wasm32-wasi -std=c++20 -fno-exceptions
            -mexec-model=reactor ${probe_dir}/probe.cpp -o ${probe_dir}/probe.wasm
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(QUENTARO_WASM_FOUND ON)
  endif()
endif()
set(QUENTARO_WASM_PACKAGES
  "clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32")
