# Windows: each tool gets the application manifest (the UTF-8 code page,
# long paths) and a version resource, compiled as a source of the RC
# language (windres with MinGW-w64).
enable_language(RC)
set(QUENTARO_RESOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR}/resources)
set(MANIFEST ${QUENTARO_RESOURCE_DIR}/quentaro.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/windows/quentaro.manifest ${MANIFEST} @ONLY)

function(quentaro_windows_resources tool description)
  set(TOOL ${tool})
  set(DESCRIPTION "${description}")
  set(rc ${QUENTARO_RESOURCE_DIR}/${tool}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/windows/tool.rc.in ${rc} @ONLY)
  # The manifest is read by the resource compiler, not included.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${MANIFEST})
  target_sources(${tool} PRIVATE ${rc})
endfunction()

quentaro_windows_resources(quentaro-pack "Packs a cartridge image from a configuration")
quentaro_windows_resources(quentaro-list "Lists the titles of a cartridge image")
quentaro_windows_resources(quentaro-unpack "Makes a folder that packs a cartridge image again")

# A helper of the Windows tests, built with the tools and never installed: a
# program that holds a file open.
add_executable(quentaro-hold ${PROJECT_SOURCE_DIR}/tests/windows/hold_file.cpp)
