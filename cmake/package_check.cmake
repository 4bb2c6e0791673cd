# Checks the packages a user installs, by using them as a user would. Run by
# CTest after the package step:
#   -DKIND=linux -DLINTIAN=...: the .deb checked by lintian, which must
#                 find no error and no warning, and unpacked into a scratch
#                 root as dpkg would install it; the .tar.gz unpacked;
#   -DKIND=windows -DWINE=...: the .zip unpacked, its demo packed where it
#                 stands under Wine.
# In each package: the page is the one this build made, and, opened in
# Chromium, packs the package's demo folder into the image that the package's
# own quentaro-pack makes of it; the demo lists as it should, and each tool
# runs as cmake/tool_checks.cmake says. PACKAGES is where the packages are,
# VERSION the one they must carry, TOOLS the tools (comma-separated), PAGE the
# page, NODE and CHROMIUM what opens it, SCRATCH a directory to use.
foreach(var KIND PACKAGES SCRATCH VERSION SOURCE_DIR TOOLS PAGE NODE CHROMIUM)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/tool_runs.cmake)
string(REPLACE "," ";" tools "${TOOLS}")

set(demo_listing
    "QUENTARO.GBA: 3 titles, directory at byte 784, 902 bytes of tape data, image 1814 bytes\n"
    "1 \"Star Runner\" 342 bytes at 128: A=SPACE B=SHIFT START=CR\n"
    "2 \"Maze Walk\" 300 bytes at 470: L=Z R=X\n"
    "3 \"Typing Tutor\" 260 bytes at 770\n")
string(CONCAT demo_listing ${demo_listing})
set(demo_files QUENTARO.CFG core.bin ipl.rom star-runner-a.tape star-runner-b.tape maze-walk.tape
               typing-tutor.tape)

function(find_package_file variable pattern)
  file(GLOB found "${PACKAGES}/${pattern}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "no one package ${PACKAGES}/${pattern} (${found}): run the package step first")
  endif()
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

function(unpack archive into)
  file(MAKE_DIRECTORY "${into}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${archive}" WORKING_DIRECTORY "${into}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${archive}")
  endif()
endfunction()

function(expect_files root)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${root}/${file}")
      message(FATAL_ERROR "not in the package: ${file}")
    endif()
  endforeach()
endfunction()

# Runs one tool (through the launcher, if any) and expects status 0, nothing
# on standard error and `expected` on standard output.
function(expect_run dir expected)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT result EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${ARGN}: status ${result}\nstdout: ${out}\nstderr: ${err}\n"
                        "expected: ${expected}")
  endif()
endfunction()

# The package's page `page`, opened in Chromium, packs the folder `demo` into
# `image`.
function(pack_with_page page demo image)
  file(SHA256 "${PAGE}" built)
  file(SHA256 "${page}" shipped)
  if(NOT shipped STREQUAL built)
    message(FATAL_ERROR "${page} is not the page this build made (${PAGE})")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "QUENTARO_CHROMIUM=${CHROMIUM}"
                          "${NODE}" "${SOURCE_DIR}/tests/web/pack_folder.mjs" "${page}" "${demo}" "${image}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the page ${page} with ${demo}: status ${result}\n${out}${err}")
  endif()
endfunction()

function(expect_same_image page_image tool_image)
  file(SHA256 "${page_image}" from_page)
  file(SHA256 "${tool_image}" from_tool)
  if(NOT from_page STREQUAL from_tool)
    message(FATAL_ERROR "the page packed ${page_image}, not the image of quentaro-pack, ${tool_image}")
  endif()
endfunction()

# A Linux package unpacked at `root` (its usr/ or its top folder): the tools
# run from there, the page and the demo beside them, the demo packed in a copy
# as the page packs it in place.
function(check_linux_root root label)
  set(files share/quentaro-pack/quentaro.html share/doc/quentaro-pack/LICENSE
            share/doc/quentaro-pack/copyright share/doc/quentaro-pack/changelog.gz)
  foreach(tool IN LISTS tools)
    list(APPEND files bin/${tool} share/man/man1/${tool}.1.gz)
  endforeach()
  foreach(file IN LISTS demo_files)
    list(APPEND files share/quentaro-pack/demo/${file})
  endforeach()
  expect_files("${root}" ${files})
  set(work "${SCRATCH}/${label}-demo")
  file(COPY "${root}/share/quentaro-pack/demo/" DESTINATION "${work}")
  pack_with_page("${root}/share/quentaro-pack/quentaro.html" "${root}/share/quentaro-pack/demo"
                 "${SCRATCH}/${label}-page.gba")
  expect_run("${work}" "" "${root}/bin/quentaro-pack")
  expect_run("${work}" "${demo_listing}" "${root}/bin/quentaro-list")
  expect_same_image("${SCRATCH}/${label}-page.gba" "${work}/QUENTARO.GBA")
  set(TOOL_DIR "${root}/bin")
  set(EMPTY_DIR "${SCRATCH}/${label}-empty")
  quentaro_check_tools()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
if(KIND STREQUAL "linux")
  find_package_file(DEB "quentaro-pack_${VERSION}_*.deb")
  find_package_file(TGZ "quentaro-pack-${VERSION}-linux-*.tar.gz")
  if(NOT LINTIAN)
    message(FATAL_ERROR "LINTIAN is not set")
  endif()
  # Tags of lower severity (info, pedantic) are Debian's advice, not faults.
  execute_process(COMMAND "${LINTIAN}" --fail-on error,warning "${DEB}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lintian ${DEB}: status ${result}\n${out}${err}")
  endif()
  message(STATUS "lintian: no error and no warning in ${DEB}")
  unpack("${DEB}" "${SCRATCH}/deb")
  file(GLOB data "${SCRATCH}/deb/data.tar.*")
  file(GLOB control "${SCRATCH}/deb/control.tar.*")
  unpack("${data}" "${SCRATCH}/root")
  unpack("${control}" "${SCRATCH}/control")
  file(STRINGS "${SCRATCH}/control/control" version_line REGEX "^Version: ")
  if(NOT version_line STREQUAL "Version: ${VERSION}")
    message(FATAL_ERROR "the .deb says '${version_line}'")
  endif()
  expect_files("${SCRATCH}/root/usr" share/doc/quentaro-pack/README.md
               share/doc/quentaro-pack/CHANGELOG.md)
  check_linux_root("${SCRATCH}/root/usr" deb)

  unpack("${TGZ}" "${SCRATCH}/tgz")
  get_filename_component(top "${TGZ}" NAME)
  string(REPLACE ".tar.gz" "" top "${top}")
  check_linux_root("${SCRATCH}/tgz/${top}" tgz)
elseif(KIND STREQUAL "windows")
  if(NOT WINE)
    message(FATAL_ERROR "WINE is not set")
  endif()
  # SETARCH, when set, starts Wine without address space randomization (see
  # tests/support/run_tool.cpp).
  if(SETARCH)
    set(WINE "${SETARCH}" -R "${WINE}")
  endif()
  find_package_file(ZIP "quentaro-pack-${VERSION}-windows-x86_64.zip")
  unpack("${ZIP}" "${SCRATCH}")
  get_filename_component(top "${ZIP}" NAME)
  string(REPLACE ".zip" "" top "${top}")
  set(root "${SCRATCH}/${top}")
  set(files quentaro.html README.md LICENSE CHANGELOG.md)
  foreach(tool IN LISTS tools)
    list(APPEND files ${tool}.exe)
  endforeach()
  foreach(file IN LISTS demo_files)
    list(APPEND files demo/${file})
  endforeach()
  expect_files("${root}" ${files})
  pack_with_page("${root}/quentaro.html" "${root}/demo" "${SCRATCH}/page.gba")
  # As a user would: in the demo folder, the tools one folder up.
  expect_run("${root}/demo" "" ${WINE} ..\\quentaro-pack.exe)
  expect_run("${root}/demo" "${demo_listing}" ${WINE} ..\\quentaro-list.exe)
  expect_same_image("${SCRATCH}/page.gba" "${root}/demo/QUENTARO.GBA")
  set(TOOL_DIR "${root}")
  set(TOOL_SUFFIX .exe)
  set(LAUNCHER "${WINE}")
  set(EMPTY_DIR "${SCRATCH}/empty")
  quentaro_check_tools()
else()
  message(FATAL_ERROR "KIND is linux or windows")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
