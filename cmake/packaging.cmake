# What an install puts where, and the packages CPack makes of it: a .tar.gz
# and a .deb on Linux, a .zip on Windows. Package names carry the version.

# The tools, each with its manual page man/TOOL.1 (installed on Linux).
set(QUENTARO_TOOLS quentaro-pack quentaro-list quentaro-unpack)
set(QUENTARO_MAINTAINER "quentaro-pack maintainers <maintainers@quentaro-pack.invalid>")

# The demo with its inputs, to be packed where it stands (Windows) or copied
# (Linux), and to be opened with the page.
set(QUENTARO_PACKAGE_DEMO ${CMAKE_CURRENT_BINARY_DIR}/package-demo)
set(demo_files core.bin ipl.rom star-runner-a.tape star-runner-b.tape maze-walk.tape
               typing-tutor.tape QUENTARO.CFG)
list(TRANSFORM demo_files PREPEND ${QUENTARO_PACKAGE_DEMO}/ OUTPUT_VARIABLE demo_outputs)
add_custom_command(OUTPUT ${demo_outputs}
  COMMAND ${CMAKE_COMMAND} -DOUT=${QUENTARO_PACKAGE_DEMO}
          -P ${PROJECT_SOURCE_DIR}/examples/demo/make_inputs.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/examples/demo/QUENTARO.CFG
          ${QUENTARO_PACKAGE_DEMO}/QUENTARO.CFG
  DEPENDS ${PROJECT_SOURCE_DIR}/examples/demo/make_inputs.cmake
          ${PROJECT_SOURCE_DIR}/examples/demo/QUENTARO.CFG
  VERBATIM)
add_custom_target(package_demo ALL DEPENDS ${demo_outputs})

if(WIN32)
  # One folder, ready to use: the programs, the page, the documents and the
  # demo, so that the page and the demo open without a command prompt.
  install(TARGETS ${QUENTARO_TOOLS} RUNTIME DESTINATION .)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
  set(QUENTARO_PAGE_DESTINATION .)
  set(QUENTARO_DEMO_DESTINATION demo)
else()
  include(GNUInstallDirs)
  install(TARGETS ${QUENTARO_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # As Debian has them, in every Linux install: the manual pages compressed
  # as gzip -9n does it (no name, no time, so the same bytes each build), the
  # changelog in Debian's format and the copyright file in its
  # machine-readable one, both made from ours.
  find_program(QUENTARO_GZIP gzip REQUIRED)
  set(debian_docs ${CMAKE_CURRENT_BINARY_DIR}/debian-docs)
  set(manual_pages)
  foreach(tool IN LISTS QUENTARO_TOOLS)
    set(page ${debian_docs}/${tool}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${tool}.1 ${page}
      COMMAND ${QUENTARO_GZIP} -9nf ${page}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${tool}.1
      VERBATIM)
    list(APPEND manual_pages ${page}.gz)
  endforeach()
  add_custom_command(OUTPUT ${debian_docs}/changelog.gz ${debian_docs}/copyright
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DPACKAGE=${PROJECT_NAME}
            -DMAINTAINER=${QUENTARO_MAINTAINER} -DOUT_DIR=${debian_docs}
            -P ${PROJECT_SOURCE_DIR}/cmake/debian_docs.cmake
    COMMAND ${QUENTARO_GZIP} -9nf ${debian_docs}/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/cmake/debian_docs.cmake
    VERBATIM)
  add_custom_target(debian_docs ALL
    DEPENDS ${manual_pages} ${debian_docs}/changelog.gz ${debian_docs}/copyright)
  install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md LICENSE CHANGELOG.md ${debian_docs}/changelog.gz ${debian_docs}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(QUENTARO_PAGE_DESTINATION ${CMAKE_INSTALL_DATADIR}/quentaro-pack)
  set(QUENTARO_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/quentaro-pack/demo)
endif()
install(FILES ${demo_outputs} DESTINATION ${QUENTARO_DEMO_DESTINATION})
if(QUENTARO_PAGE)
  install(FILES ${QUENTARO_PAGE} DESTINATION ${QUENTARO_PAGE_DESTINATION})
endif()

# The packages as a user gets them, tested after the package step: each
# package's tools pack and list its demo, and its page, opened in Chromium,
# packs the same demo into the same image.
option(QUENTARO_PACKAGE_CHECK "Test the packages that the package step makes" OFF)
if(QUENTARO_PACKAGE_CHECK)
  if(NOT QUENTARO_PAGE)
    message(FATAL_ERROR "The packages need the web page: apt-get install ${QUENTARO_PAGE_PACKAGES}")
  endif()
  include(${PROJECT_SOURCE_DIR}/cmake/browser.cmake)
  if(QUENTARO_BROWSER_MISSING)
    message(FATAL_ERROR "The package checks open the page in a browser: ${QUENTARO_BROWSER_MISSING}")
  endif()
  # lintian checks the .deb; the .zip's build (QUENTARO_WINDOWS=ON) makes
  # and checks no Linux package.
  if(NOT WIN32 AND NOT QUENTARO_WINDOWS STREQUAL "ON")
    find_program(QUENTARO_LINTIAN lintian)
    if(NOT QUENTARO_LINTIAN)
      message(FATAL_ERROR "The .deb's check runs lintian: apt-get install lintian")
    endif()
  endif()
endif()
set(QUENTARO_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages
    CACHE PATH "Where CPack puts the packages")
list(JOIN QUENTARO_TOOLS "," quentaro_tool_list)
set(QUENTARO_PACKAGE_CHECK_ARGS
    -DPACKAGES=${QUENTARO_PACKAGE_DIRECTORY} -DVERSION=${PROJECT_VERSION}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTOOLS=${quentaro_tool_list} -DPAGE=${QUENTARO_PAGE}
    -DNODE=${QUENTARO_NODE} -DCHROMIUM=${QUENTARO_CHROMIUM})

# No package without the page: a build that has none makes none.
if(NOT QUENTARO_PAGE)
  return()
endif()

set(CPACK_PACKAGE_NAME quentaro-pack)
set(CPACK_PACKAGE_VENDOR "quentaro-pack maintainers")
set(CPACK_PACKAGE_CONTACT "${QUENTARO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Packs cassette-tape titles into a cartridge image for a handheld emulator")
# Lines within 80 columns, as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "quentaro-pack joins an emulator core, an IPL ROM image and up to 16 titles of\n"
    "tape images into one cartridge image, QUENTARO.GBA, with the directory through\n"
    "which the core finds each title's tapes and the key each console button\n"
    "stands for. quentaro-list lists the titles of an image, and quentaro-unpack\n"
    "takes one apart into a folder that packs the same image again. The web page\n"
    "quentaro.html does all three in a browser, offline, from a file on disk.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
string(REPLACE "amd64" "x86_64" CPACK_SYSTEM_NAME "${CPACK_SYSTEM_NAME}")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_DIRECTORY ${QUENTARO_PACKAGE_DIRECTORY})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quentaro-pack_1.2.0_amd64.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

if(QUENTARO_PACKAGE_CHECK AND QUENTARO_LINTIAN AND NOT WIN32)
  enable_testing()
  add_test(NAME Package.DebAndTarballRunFromAScratchRoot
    COMMAND ${CMAKE_COMMAND} -DKIND=linux ${QUENTARO_PACKAGE_CHECK_ARGS} -DLINTIAN=${QUENTARO_LINTIAN}
            -DSCRATCH=${CMAKE_BINARY_DIR}/package-check/linux
            -P ${PROJECT_SOURCE_DIR}/cmake/package_check.cmake)
  set_tests_properties(Package.DebAndTarballRunFromAScratchRoot PROPERTIES LABELS "package;linux" TIMEOUT 300)
endif()
