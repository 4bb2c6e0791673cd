# Installs the build into a fresh prefix, checks that each tool and its
# manual page are there, and runs each installed tool as cmake/tool_checks.cmake
# says. Run by CTest with BUILD_DIR, PREFIX, VERSION and TOOLS (comma-separated).
foreach(var BUILD_DIR PREFIX VERSION TOOLS)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/tool_runs.cmake)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
string(REPLACE "," ";" tools "${TOOLS}")
foreach(tool IN LISTS tools)
  foreach(file bin/${tool} share/man/man1/${tool}.1.gz)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
endforeach()
set(TOOL_DIR "${PREFIX}/bin")
set(EMPTY_DIR "${PREFIX}/empty")
quentaro_check_tools()
file(REMOVE_RECURSE "${PREFIX}")
