# Checks the packages a user installs, by using them as a user would. Run by
# CTest after the package step:
#   -DKIND=linux: the .deb unpacked into a scratch root as dpkg would install
#                 it, and the .tar.gz's contents;
#   -DKIND=windows -DWINE=...: the .zip unpacked, and its demo packed where
#                 it stands under Wine.
# In both, the demo is packed and listed and the version shown by the
# unpacked tools. PACKAGES is where the packages are, VERSION the one they
# must carry, SCRATCH a directory to use.
foreach(var KIND PACKAGES SCRATCH VERSION SOURCE_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(demo_listing
    "QUENTARO.GBA: 3 titles, directory at byte 784, 902 bytes of tape data, image 1814 bytes\n"
    "1 \"Star Runner\" 342 bytes at 128: A=SPACE B=SHIFT START=CR\n"
    "2 \"Maze Walk\" 300 bytes at 470: L=Z R=X\n"
    "3 \"Typing Tutor\" 260 bytes at 770\n")
string(CONCAT demo_listing ${demo_listing})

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
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT result EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
    message(FATAL_ERROR "${ARGN}: status ${result}\nstdout: ${out}\nstderr: ${err}\n"
                        "expected: ${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
if(KIND STREQUAL "linux")
  find_package_file(DEB "quentaro-pack_${VERSION}_*.deb")
  find_package_file(TGZ "quentaro-pack-${VERSION}-linux-*.tar.gz")
  unpack("${DEB}" "${SCRATCH}/deb")
  file(GLOB data "${SCRATCH}/deb/data.tar.*")
  file(GLOB control "${SCRATCH}/deb/control.tar.*")
  unpack("${data}" "${SCRATCH}/root")
  unpack("${control}" "${SCRATCH}/control")
  file(STRINGS "${SCRATCH}/control/control" version_line REGEX "^Version: ")
  if(NOT version_line STREQUAL "Version: ${VERSION}")
    message(FATAL_ERROR "the .deb says '${version_line}'")
  endif()
  set(root "${SCRATCH}/root/usr")
  expect_files("${root}" bin/quentaro-pack bin/quentaro-list share/man/man1/quentaro-pack.1
               share/man/man1/quentaro-list.1 share/doc/quentaro-pack/README.md
               share/doc/quentaro-pack/LICENSE share/doc/quentaro-pack/CHANGELOG.md)
  set(demo "${SCRATCH}/demo")
  file(MAKE_DIRECTORY "${demo}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DOUT=${demo} -P "${SOURCE_DIR}/examples/demo/make_inputs.cmake")
  file(COPY "${SOURCE_DIR}/examples/demo/QUENTARO.CFG" DESTINATION "${demo}")
  expect_run("${demo}" "" "${root}/bin/quentaro-pack")
  expect_run("${demo}" "${demo_listing}" "${root}/bin/quentaro-list")
  expect_run("${demo}" "quentaro-list ${VERSION}\n" "${root}/bin/quentaro-list" --version)

  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${TGZ}" OUTPUT_VARIABLE listed
                  RESULT_VARIABLE result)
  get_filename_component(top "${TGZ}" NAME)
  string(REPLACE ".tar.gz" "" top "${top}")
  foreach(file bin/quentaro-pack bin/quentaro-list share/man/man1/quentaro-pack.1
               share/man/man1/quentaro-list.1 share/doc/quentaro-pack/LICENSE)
    string(FIND "${listed}" "${top}/${file}\n" at)
    if(NOT result EQUAL 0 OR at EQUAL -1)
      message(FATAL_ERROR "not in ${TGZ}: ${top}/${file}")
    endif()
  endforeach()
elseif(KIND STREQUAL "windows")
  find_package_file(ZIP "quentaro-pack-${VERSION}-windows-x86_64.zip")
  unpack("${ZIP}" "${SCRATCH}")
  get_filename_component(top "${ZIP}" NAME)
  string(REPLACE ".zip" "" top "${top}")
  set(root "${SCRATCH}/${top}")
  expect_files("${root}" quentaro-pack.exe quentaro-list.exe README.md LICENSE CHANGELOG.md
               demo/QUENTARO.CFG demo/core.bin demo/ipl.rom demo/star-runner-a.tape
               demo/star-runner-b.tape demo/maze-walk.tape demo/typing-tutor.tape)
  # As a user would: in the demo folder, the tools one folder up.
  expect_run("${root}/demo" "" "${WINE}" ..\\quentaro-pack.exe)
  expect_run("${root}/demo" "${demo_listing}" "${WINE}" ..\\quentaro-list.exe)
  expect_run("${root}/demo" "quentaro-list ${VERSION}\n" "${WINE}" ..\\quentaro-list.exe --version)
else()
  message(FATAL_ERROR "KIND is linux or windows")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
