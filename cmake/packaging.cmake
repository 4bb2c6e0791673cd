# What an install puts where, and the packages CPack makes of it: a .tar.gz
# and a .deb on Linux, a .zip on Windows. Package names carry the version.
if(WIN32)
  # One folder, ready to use: both programs, the documents, and the demo with
  # its inputs, to be packed where it stands.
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
  install(TARGETS quentaro-pack quentaro-list quentaro-unpack RUNTIME DESTINATION .)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
  install(FILES ${demo_outputs} DESTINATION demo)
else()
  include(GNUInstallDirs)
  install(TARGETS quentaro-pack quentaro-list quentaro-unpack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/quentaro-pack.1 man/quentaro-list.1 man/quentaro-unpack.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME quentaro-pack)
set(CPACK_PACKAGE_VENDOR "quentaro-pack maintainers")
set(CPACK_PACKAGE_CONTACT "quentaro-pack maintainers <maintainers@quentaro-pack.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Packs cassette-tape titles into a cartridge image for a handheld emulator")
set(CPACK_PACKAGE_DESCRIPTION
    "quentaro-pack joins an emulator core, an IPL ROM image and up to 16 titles of tape images into one cartridge image, QUENTARO.GBA, with the directory through which the core finds each title's tapes and the key each console button stands for. quentaro-list lists an image.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
string(REPLACE "amd64" "x86_64" CPACK_SYSTEM_NAME "${CPACK_SYSTEM_NAME}")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(QUENTARO_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages
    CACHE PATH "Where CPack puts the packages")
set(CPACK_PACKAGE_DIRECTORY ${QUENTARO_PACKAGE_DIRECTORY})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quentaro-pack_1.0.0_amd64.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

# The packages as a user gets them, tested after the package step.
option(QUENTARO_PACKAGE_CHECK "Test the packages that the package step makes" OFF)
set(QUENTARO_PACKAGE_CHECK_ARGS
    -DPACKAGES=${QUENTARO_PACKAGE_DIRECTORY} -DVERSION=${PROJECT_VERSION}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR})
if(QUENTARO_PACKAGE_CHECK AND NOT WIN32)
  enable_testing()
  add_test(NAME Package.DebAndTarballRunFromAScratchRoot
    COMMAND ${CMAKE_COMMAND} -DKIND=linux ${QUENTARO_PACKAGE_CHECK_ARGS}
            -DSCRATCH=${CMAKE_BINARY_DIR}/package-check/linux
            -P ${PROJECT_SOURCE_DIR}/cmake/package_check.cmake)
  set_tests_properties(Package.DebAndTarballRunFromAScratchRoot PROPERTIES LABELS package)
endif()
