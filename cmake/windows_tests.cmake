# Windows, tested here: both tools cross-built with MinGW-w64 into
# <build>/windows (a build of their own, configured with the toolchain file),
# the end-to-end tests of this build run against the .exe files under Wine,
# and, with QUENTARO_PACKAGE_CHECK, the .zip that build makes checked.
# QUENTARO_WINDOWS: AUTO does so for the tests when MinGW-w64 and Wine are
# there, ON insists on it and cross-builds without the tests too (for the
# .zip), OFF leaves it out.
include(ExternalProject)

set(QUENTARO_WINDOWS AUTO CACHE STRING
    "Cross-build for Windows and run the end-to-end tests under Wine: AUTO, ON or OFF")
set_property(CACHE QUENTARO_WINDOWS PROPERTY STRINGS AUTO ON OFF)

set(quentaro_windows_install "apt-get install g++-mingw-w64-x86-64-posix wine64")
find_program(QUENTARO_MINGW_CXX x86_64-w64-mingw32-g++-posix)
# Debian keeps the 64-bit loader out of the PATH.
find_program(QUENTARO_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
find_program(QUENTARO_WINESERVER NAMES wineserver PATHS /usr/lib/wine /usr/lib64/wine)
# Starts Wine without address space randomization (util-linux).
find_program(QUENTARO_SETARCH setarch)

set(quentaro_windows_tools QUENTARO_MINGW_CXX QUENTARO_WINE QUENTARO_WINESERVER)
set(quentaro_windows_missing "")
foreach(tool IN LISTS quentaro_windows_tools)
  if(NOT ${tool})
    list(APPEND quentaro_windows_missing ${tool})
  endif()
endforeach()

if(QUENTARO_WINDOWS STREQUAL "OFF" OR QUENTARO_SANITIZE OR QUENTARO_FUZZ)
  return()
endif()
if(NOT BUILD_TESTING AND NOT QUENTARO_WINDOWS STREQUAL "ON")
  return()
endif()
if(quentaro_windows_missing)
  if(QUENTARO_WINDOWS STREQUAL "ON")
    message(FATAL_ERROR "The Windows build needs ${quentaro_windows_missing} "
                        "(${quentaro_windows_install})")
  endif()
  quentaro_left_out("the Windows tests under Wine" "${quentaro_windows_install}")
  return()
endif()
enable_testing()

set(QUENTARO_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows)
set(QUENTARO_WINDOWS_PACK ${QUENTARO_WINDOWS_BUILD}/quentaro-pack.exe)
set(QUENTARO_WINDOWS_LIST ${QUENTARO_WINDOWS_BUILD}/quentaro-list.exe)
set(QUENTARO_WINDOWS_UNPACK ${QUENTARO_WINDOWS_BUILD}/quentaro-unpack.exe)
set(QUENTARO_WINDOWS_HOLD ${QUENTARO_WINDOWS_BUILD}/quentaro-hold.exe)
# The .zip ships this build's page, the very file the other packages hold.
set(quentaro_windows_page -DQUENTARO_WEB=OFF)
set(quentaro_windows_page_target)
if(QUENTARO_PAGE)
  set(quentaro_windows_page -DQUENTARO_PREBUILT_PAGE=${QUENTARO_PAGE})
endif()
if(TARGET quentaro-page)
  set(quentaro_windows_page_target quentaro-page)
endif()
ExternalProject_Add(quentaro_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${QUENTARO_WINDOWS_BUILD}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_TESTING=OFF
    ${quentaro_windows_page}
    -DQUENTARO_WARNINGS_AS_ERRORS=${QUENTARO_WARNINGS_AS_ERRORS}
    -DQUENTARO_PACKAGE_DIRECTORY=${QUENTARO_PACKAGE_DIRECTORY}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${QUENTARO_WINDOWS_PACK} ${QUENTARO_WINDOWS_LIST} ${QUENTARO_WINDOWS_UNPACK}
                   ${QUENTARO_WINDOWS_HOLD}
  DEPENDS ${quentaro_windows_page_target})

# The suites' Japanese run, in a locale whose system code page is 932
# (Shift_JIS), needs that locale made (Debian's locales).
set(quentaro_japanese_install "apt-get install locales && localedef -i ja_JP -f UTF-8 ja_JP.UTF-8")
execute_process(COMMAND locale -a OUTPUT_VARIABLE quentaro_locales ERROR_QUIET)
string(TOLOWER "${quentaro_locales}" quentaro_locales)
set(quentaro_japanese ${BUILD_TESTING})
if(BUILD_TESTING AND NOT quentaro_locales MATCHES "(^|\n)ja_jp\\.utf-?8(\n|$)")
  set(quentaro_japanese OFF)
  quentaro_left_out("the Windows tests in a Japanese locale" "${quentaro_japanese_install}")
endif()

# A Wine session for each locale, each with its own prefix, since Wine writes
# the system code page of the locale it starts in into the prefix's
# registry; and a wineserver that lives from the first test that needs it to
# the last: programs started by the first Wine program of a session would
# otherwise keep that test's pipes open. QUENTARO_SYSTEM_CODE_PAGE tells the
# tests which system code page the locale gives.
set(QUENTARO_WINE_ENVIRONMENT
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    LC_ALL=C.UTF-8
    QUENTARO_SYSTEM_CODE_PAGE=1252)
set(quentaro_wine_japanese_environment
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-ja
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    LC_ALL=ja_JP.UTF-8
    QUENTARO_SYSTEM_CODE_PAGE=932)

# Windows.<run>StartWine and StopWine, the fixture `fixture` of the run's tests.
function(quentaro_wine_session run fixture environment)
  add_test(NAME Windows.${run}StartWine
    COMMAND ${CMAKE_COMMAND} -DWINE=${QUENTARO_WINE} -DWINESERVER=${QUENTARO_WINESERVER}
            -DSETARCH=${QUENTARO_SETARCH} -DACTION=start -P ${PROJECT_SOURCE_DIR}/cmake/wine_session.cmake)
  add_test(NAME Windows.${run}StopWine
    COMMAND ${CMAKE_COMMAND} -DWINE=${QUENTARO_WINE} -DWINESERVER=${QUENTARO_WINESERVER}
            -DACTION=stop -P ${PROJECT_SOURCE_DIR}/cmake/wine_session.cmake)
  set_tests_properties(Windows.${run}StartWine PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 300)
  set_tests_properties(Windows.${run}StopWine PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
  set_tests_properties(Windows.${run}StartWine Windows.${run}StopWine PROPERTIES
    ENVIRONMENT "${environment}" LABELS windows)
endfunction()
quentaro_wine_session("" wine "${QUENTARO_WINE_ENVIRONMENT}")
if(quentaro_japanese)
  quentaro_wine_session(Japanese. wine_japanese "${quentaro_wine_japanese_environment}")
endif()

if(BUILD_TESTING)
  add_dependencies(quentaro_tests quentaro_windows)

  # The end-to-end suites (the unit tests run no tool), less what cannot apply
  # on Windows: file size and address space limits (Wine also reports a write
  # cut short by one as done), FIFOs, devices, /proc and /sys, /dev/stdin,
  # symbolic links at the image's name (Wine shows the file a link points to),
  # and POSIX signals (the PackInterrupted suite; PackWindows has Ctrl-C).
  # FaultSweep (limits, FIFOs, devices) and UnpackFolder (a file size limit,
  # a symbolic link at the folder's name) have no case that applies there.
  set(quentaro_wine_suites
    PackConfigFile PackImage PackButtons PackOutput PackInputs PackPaths PackWindows PackHelp
    ListDemo ListRoundTrip ListOutput ListHelp ListVersion
    Configurations/PackRefuses ButtonLines/PackButtonRefuses Images/ListRefuses
    UnpackRoundTrip Cartridges/UnpackRoundTrip Images/UnpackRefuses
    UnpackHelp UnpackVersion UnpackWindows ConsoleWindow PackCodePage Notes/PackNotes)
  set(quentaro_wine_left_out
    # resource limits
    PackOutput.FailedWritesLeaveTheOldImageAndNoTemporaryFile
    PackOutput.LimitOfExactlyTheImageSizeIsEnough
    PackInputs.NoMemoryForAWholeFile
    ListOutput.ListingPastAFileSizeLimit
    # standard output to /dev/full
    ListOutput.ListingThatCannotBeWritten
    UnpackHelp.HelpOrVersionThatCannotBeWrittenIsSaid
    PackHelp.HelpOrVersionThatCannotBeWrittenIsSaid
    # a working directory removed under the run: Windows never lets one in
    # use go, and Wine then starts the program in another
    PackOutput.DirectoryWhereNothingCanBeCreated
    # symbolic links at the image's name
    PackOutput.ImageReachedThroughALinkIsReplacedWhereItLives
    PackOutput.LinkToAnImageNotYetThereIsFollowed
    # /dev/stdin, /proc and /sys
    PackImage.ConfigurationFromAPipe
    PackInputs.ChangedBetweenReadingAndCopying
    PackInputs.FileThatReadsShorterThanItsSize
    # FIFOs and devices
    */PackRefuses.*/TapeIsFifo
    */PackRefuses.*/TapeIsDevice
    */ListRefuses.*/FifoAsImage
    */ListRefuses.*/DeviceAsImage
    */UnpackRefuses.*/FifoAsImage
    */UnpackRefuses.*/DeviceAsImage
    # a symbolic link to nothing at the folder's name
    */UnpackRefuses.*/LinkToNothingAtTheFoldersNameWithASeparator)
  list(JOIN quentaro_wine_left_out ":" quentaro_wine_excluded)
  # Each suite one test, which fails when it passes nothing: when the filter
  # leaves it no case, or every case skips. (A skip pattern would hide a
  # failure beside the skip.)
  function(quentaro_wine_suites run fixture environment)
    foreach(suite IN LISTS ARGN)
      string(REPLACE "/" "." name ${suite})
      add_test(NAME Windows.${run}${name}
        COMMAND quentaro_tests --gtest_filter=${suite}.*:-${quentaro_wine_excluded})
      set_tests_properties(Windows.${run}${name} PROPERTIES
        FIXTURES_REQUIRED ${fixture}
        TIMEOUT 300
        LABELS windows
        FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests\\."
        ENVIRONMENT "${environment};QUENTARO_LAUNCHER=${QUENTARO_WINE};QUENTARO_PACK_PROGRAM=${QUENTARO_WINDOWS_PACK};QUENTARO_LIST_PROGRAM=${QUENTARO_WINDOWS_LIST};QUENTARO_UNPACK_PROGRAM=${QUENTARO_WINDOWS_UNPACK};QUENTARO_HOLD_PROGRAM=${QUENTARO_WINDOWS_HOLD}")
    endforeach()
  endfunction()
  quentaro_wine_suites("" wine "${QUENTARO_WINE_ENVIRONMENT}" ${quentaro_wine_suites})
  # Again where the system code page is Shift_JIS: names in it, UTF-8 names
  # beside them, both on a console, and the notes in Japanese.
  if(quentaro_japanese)
    quentaro_wine_suites(Japanese. wine_japanese "${quentaro_wine_japanese_environment}"
                         PackCodePage PackPaths ConsoleWindow Notes/PackNotes)
  endif()
endif()

if(QUENTARO_PACKAGE_CHECK)
  add_test(NAME Windows.ZipPacksItsDemoUnderWine
    COMMAND ${CMAKE_COMMAND} -DKIND=windows ${QUENTARO_PACKAGE_CHECK_ARGS} -DWINE=${QUENTARO_WINE}
            -DSETARCH=${QUENTARO_SETARCH}
            -DSCRATCH=${CMAKE_BINARY_DIR}/package-check/windows
            -P ${PROJECT_SOURCE_DIR}/cmake/package_check.cmake)
  set_tests_properties(Windows.ZipPacksItsDemoUnderWine PROPERTIES
    FIXTURES_REQUIRED wine TIMEOUT 300 LABELS "windows;package" ENVIRONMENT "${QUENTARO_WINE_ENVIRONMENT}")
endif()
