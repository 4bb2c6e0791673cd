# The web page, cross-built: a build of its own under <build>/page,
# configured with the wasm32-wasi toolchain file, makes quentaro.html there.
# QUENTARO_WEB: AUTO builds it when clang 14 for WebAssembly is there, ON
# insists on it, OFF leaves it out. A page made elsewhere can be given as
# QUENTARO_PREBUILT_PAGE instead, to be shipped and tested as it is.
# Sets QUENTARO_PAGE to the page's path, or to nothing when there is none.
include(ExternalProject)

set(QUENTARO_WEB AUTO CACHE STRING "Build the web page: AUTO, ON or OFF")
set_property(CACHE QUENTARO_WEB PROPERTY STRINGS AUTO ON OFF)
set(QUENTARO_PREBUILT_PAGE "" CACHE FILEPATH "A quentaro.html made by another build, used instead of building one")
set(QUENTARO_PAGE_PACKAGES
  "clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 esbuild")

set(QUENTARO_PAGE "")
if(QUENTARO_PREBUILT_PAGE)
  set(QUENTARO_PAGE ${QUENTARO_PREBUILT_PAGE})
  return()
endif()
if(QUENTARO_WEB STREQUAL "OFF")
  return()
endif()

# Whether this clang++ compiles and links C++20 with libc++ for wasm32-wasi:
# without the sysroot's packages it finds no headers or libraries.
find_program(QUENTARO_WASM_CXX NAMES clang++-14 clang++
  DOC "clang++ that compiles the page's module for wasm32-wasi")
set(probe_result 1)
if(QUENTARO_WASM_CXX)
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/wasm-probe)
  file(WRITE ${probe_dir}/probe.cpp
    "#include <string>\nextern \"C\" __attribute__((export_name(\"probe\"))) int probe(int n) {\n"
    "  return static_cast<int>(std::to_string(n).size());\n}\n")
  execute_process(
    COMMAND ${QUENTARO_WASM_CXX} --target=wasm32-wasi -std=c++20 -fno-exceptions
            -mexec-model=reactor ${probe_dir}/probe.cpp -o ${probe_dir}/probe.wasm
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
endif()
# The page's script modules are bundled with esbuild.
find_program(QUENTARO_ESBUILD esbuild DOC "esbuild, which bundles the page's modules")
if(NOT probe_result EQUAL 0 OR NOT QUENTARO_ESBUILD)
  if(QUENTARO_WEB STREQUAL "ON")
    message(FATAL_ERROR "The web page needs clang++ for wasm32-wasi and esbuild: apt-get install ${QUENTARO_PAGE_PACKAGES}")
  endif()
  quentaro_left_out("the web page with its tests and the packages" "apt-get install ${QUENTARO_PAGE_PACKAGES}")
  return()
endif()

set(page_build ${CMAKE_BINARY_DIR}/page)
set(QUENTARO_PAGE ${page_build}/quentaro.html)
# The page is made in the build type of this build; a multi-config
# generator passes its configuration to the build step.
ExternalProject_Add(quentaro-page
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${page_build}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/wasm32-wasi.cmake
    -DCMAKE_CXX_COMPILER=${QUENTARO_WASM_CXX}
    -DQUENTARO_ESBUILD=${QUENTARO_ESBUILD}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DQUENTARO_WARNINGS_AS_ERRORS=${QUENTARO_WARNINGS_AS_ERRORS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${QUENTARO_PAGE})
