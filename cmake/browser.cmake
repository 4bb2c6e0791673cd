# What drives the page in a browser, for its tests and the package checks:
# node, Debian's chromium and playwright-core from tests/web/node_modules.
# Sets QUENTARO_NODE and QUENTARO_CHROMIUM, and QUENTARO_BROWSER_MISSING to
# how to install what is not there (empty when all is).
find_program(QUENTARO_NODE NAMES node nodejs DOC "node, to drive the page in a browser")
find_program(QUENTARO_CHROMIUM NAMES chromium chromium-browser
  DOC "The Chromium that drives the page")

set(QUENTARO_BROWSER_MISSING)
if(NOT QUENTARO_NODE OR NOT EXISTS "${QUENTARO_NODE}")
  list(APPEND QUENTARO_BROWSER_MISSING "apt-get install nodejs npm")
endif()
if(NOT QUENTARO_CHROMIUM OR NOT EXISTS "${QUENTARO_CHROMIUM}")
  list(APPEND QUENTARO_BROWSER_MISSING "apt-get install chromium")
endif()
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/tests/web/node_modules/playwright-core/package.json)
  list(APPEND QUENTARO_BROWSER_MISSING "npm ci --prefix tests/web")
endif()
list(JOIN QUENTARO_BROWSER_MISSING ", then " QUENTARO_BROWSER_MISSING)
