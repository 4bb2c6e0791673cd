# Installs the build into a fresh prefix and checks that the three executables
# and their manual pages are there. Run by CTest with BUILD_DIR and PREFIX set.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/quentaro-pack bin/quentaro-list bin/quentaro-unpack share/man/man1/quentaro-pack.1
             share/man/man1/quentaro-list.1 share/man/man1/quentaro-unpack.1)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(program quentaro-pack quentaro-list quentaro-unpack)
  execute_process(COMMAND "${PREFIX}/bin/${program}" --help RESULT_VARIABLE ran
                  OUTPUT_QUIET ERROR_QUIET WORKING_DIRECTORY "${PREFIX}")
  if(ran STREQUAL "")
    message(FATAL_ERROR "${program} does not run")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
