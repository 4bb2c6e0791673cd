# The layout of the source, checked: each folder of src/ includes only its
# own headers and those of the folders below it, as docs/development.md
# draws them. A tool's run and its entry point (*_run.*, main.cpp,
# *_main.cpp) take the platform and the tools' layer too. Run as a test,
# or alone: cmake -DSOURCE_DIR=. -P cmake/layout_check.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

# Each folder and the folders it may use, a line each.
set(below_common "")
set(below_format common)
set(below_config common format)
set(below_image common format config)
set(below_pack common format config image)
set(below_list common format config)
set(below_unpack common format config)
set(below_notes common format config)
set(below_web common format config image pack list unpack notes)
set(below_platform common)
set(below_tool common format config platform notes)
# A run takes the tools' layer and what it stands on.
set(host_parts platform tool notes)

set(wrong "")
file(GLOB folders RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${folder} OR folder STREQUAL "windows")
    continue()
  endif()
  if(NOT DEFINED below_${folder})
    string(APPEND wrong "src/${folder}/ is a folder the layout does not place\n")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp
       ${SOURCE_DIR}/src/${folder}/*.in)
  foreach(source IN LISTS sources)
    set(allowed ${folder} ${below_${folder}})
    get_filename_component(name ${source} NAME_WE)
    if(name MATCHES "_run$|^main$|_main$")
      list(APPEND allowed ${host_parts})
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"/]+)/.*" "\\1" used "${line}")
      if(NOT used IN_LIST allowed)
        string(APPEND wrong "${source} uses ${used}/, which is not below ${folder}/\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  message(FATAL_ERROR "The layout of src/ is broken:\n${wrong}")
endif()
message(STATUS "Each folder of src/ uses only those below it")
