# Makes the one self-contained page: the template with its style sheet, its
# scripts and the module (as hex digits) written in place.
#   cmake -DTEMPLATE=.. -DSTYLE=.. -DSCRIPT=.. -DZIP=.. -DEDIT=.. -DWORKER=.. -DMODULE=.. -DOUT=.. -P inline.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var TEMPLATE STYLE SCRIPT ZIP EDIT WORKER MODULE OUT)
  if(NOT ${var})
    message(FATAL_ERROR "inline.cmake: ${var} is not set")
  endif()
endforeach()

file(READ ${TEMPLATE} page)
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
file(READ ${ZIP} zip)
file(READ ${EDIT} edit)
file(READ ${WORKER} worker)
file(READ ${MODULE} module HEX)

# Plain text replacement, in this order, so that nothing inserted is read as
# a placeholder again.
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@WORKER@" "${worker}" page "${page}")
string(REPLACE "@MODULE@" "${module}" page "${page}")
string(REPLACE "@ZIP@" "${zip}" page "${page}")
string(REPLACE "@EDIT@" "${edit}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
