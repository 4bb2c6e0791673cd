# quentaro_check_tool() for cmake/tool_checks.cmake: runs TOOL from
# ${TOOL_DIR} (through ${LAUNCHER}, such as Wine, when it is set) in the empty
# folder ${EMPTY_DIR} and fails unless its status and output are as given.
# Fails as well for a tool of ${TOOLS} that tool_checks.cmake does not run.
cmake_minimum_required(VERSION 3.25)

function(quentaro_check_tool tool)
  cmake_parse_arguments(PARSE_ARGV 1 expect "" "STATUS;STDOUT;STDERR" "ARGS")
  if(NOT DEFINED expect_STATUS)
    set(expect_STATUS 0)
  endif()
  file(REMOVE_RECURSE "${EMPTY_DIR}")
  file(MAKE_DIRECTORY "${EMPTY_DIR}")
  execute_process(COMMAND ${LAUNCHER} "${TOOL_DIR}/${tool}${TOOL_SUFFIX}" ${expect_ARGS}
                  WORKING_DIRECTORY "${EMPTY_DIR}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT status STREQUAL expect_STATUS OR NOT out STREQUAL "${expect_STDOUT}"
     OR NOT err STREQUAL "${expect_STDERR}")
    message(FATAL_ERROR "${tool} ${expect_ARGS}: status ${status}, stdout '${out}', stderr '${err}'; "
                        "expected status ${expect_STATUS}, stdout '${expect_STDOUT}', "
                        "stderr '${expect_STDERR}'")
  endif()
  set_property(GLOBAL APPEND PROPERTY quentaro_checked_tools ${tool})
endfunction()

function(quentaro_check_tools)
  include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tool_checks.cmake)
  get_property(checked GLOBAL PROPERTY quentaro_checked_tools)
  string(REPLACE "," ";" tools "${TOOLS}")
  foreach(tool IN LISTS tools)
    if(NOT tool IN_LIST checked)
      message(FATAL_ERROR "cmake/tool_checks.cmake does not run ${tool}")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${EMPTY_DIR}")
endfunction()
