# Windows: each tool gets the application manifest (the UTF-8 code page,
# long paths) and a version resource, compiled by windres into an object that
# is linked like any other.
set(QUENTARO_RESOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR}/resources)
set(MANIFEST ${QUENTARO_RESOURCE_DIR}/quentaro.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/windows/quentaro.manifest ${MANIFEST} @ONLY)
find_program(QUENTARO_WINDRES NAMES ${CMAKE_RC_COMPILER} x86_64-w64-mingw32-windres windres REQUIRED)

function(quentaro_windows_resources tool description)
  set(TOOL ${tool})
  set(DESCRIPTION "${description}")
  set(rc ${QUENTARO_RESOURCE_DIR}/${tool}.rc)
  set(object ${QUENTARO_RESOURCE_DIR}/${tool}-resources.o)
  configure_file(${PROJECT_SOURCE_DIR}/src/windows/tool.rc.in ${rc} @ONLY)
  add_custom_command(OUTPUT ${object}
    COMMAND ${QUENTARO_WINDRES} -O coff -i ${rc} -o ${object}
    DEPENDS ${rc} ${MANIFEST}
    VERBATIM)
  target_sources(${tool} PRIVATE ${object})
endfunction()

quentaro_windows_resources(quentaro-pack "Packs a cartridge image from a configuration")
quentaro_windows_resources(quentaro-list "Lists the titles of a cartridge image")
quentaro_windows_resources(quentaro-unpack "Makes a folder that packs a cartridge image again")

# A helper of the Windows tests, built with the tools and never installed: a
# program that holds a file open.
add_executable(quentaro-hold ${PROJECT_SOURCE_DIR}/tests/windows/hold_file.cpp)
