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

# The other browsers the page's tests run in: Debian's Firefox ESR, driven
# over WebDriver BiDi, and WebKitGTK's MiniBrowser, driven by WebKitWebDriver
# on a virtual display (xvfb-run); both from the tests' npm packages. Sets
# QUENTARO_FIREFOX, QUENTARO_WEBKIT_DRIVER, QUENTARO_MINIBROWSER and
# QUENTARO_XVFB_RUN, and QUENTARO_FIREFOX_MISSING and QUENTARO_WEBKIT_MISSING
# to how to install what each lacks.
find_program(QUENTARO_FIREFOX NAMES firefox-esr firefox DOC "The Firefox that drives the page")
find_program(QUENTARO_WEBKIT_DRIVER NAMES WebKitWebDriver DOC "WebKitGTK's WebDriver, which drives the page")
file(GLOB quentaro_minibrowsers /usr/lib/*/webkit2gtk-4.*/MiniBrowser /usr/libexec/webkit2gtk-4.*/MiniBrowser)
list(SORT quentaro_minibrowsers ORDER DESCENDING)
list(GET quentaro_minibrowsers 0 quentaro_minibrowser)
set(QUENTARO_MINIBROWSER "${quentaro_minibrowser}" CACHE FILEPATH "WebKitGTK's MiniBrowser, which WebKitWebDriver starts")
find_program(QUENTARO_XVFB_RUN NAMES xvfb-run DOC "xvfb-run, the virtual display the MiniBrowser runs on")
find_program(QUENTARO_XAUTH NAMES xauth DOC "xauth, which xvfb-run needs")

set(QUENTARO_FIREFOX_MISSING)
if(NOT QUENTARO_FIREFOX OR NOT EXISTS "${QUENTARO_FIREFOX}")
  set(QUENTARO_FIREFOX_MISSING "apt-get install firefox-esr")
endif()
set(quentaro_webkit_packages)
if(NOT QUENTARO_WEBKIT_DRIVER OR NOT EXISTS "${QUENTARO_WEBKIT_DRIVER}"
    OR NOT QUENTARO_MINIBROWSER OR NOT EXISTS "${QUENTARO_MINIBROWSER}")
  list(APPEND quentaro_webkit_packages webkit2gtk-driver)
endif()
if(NOT QUENTARO_XVFB_RUN OR NOT EXISTS "${QUENTARO_XVFB_RUN}")
  list(APPEND quentaro_webkit_packages xvfb)
endif()
if(NOT QUENTARO_XAUTH OR NOT EXISTS "${QUENTARO_XAUTH}")
  list(APPEND quentaro_webkit_packages xauth)
endif()
set(QUENTARO_WEBKIT_MISSING)
if(quentaro_webkit_packages)
  list(JOIN quentaro_webkit_packages " " quentaro_webkit_packages)
  set(QUENTARO_WEBKIT_MISSING "apt-get install ${quentaro_webkit_packages}")
endif()
foreach(package puppeteer-core selenium-webdriver)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/tests/web/node_modules/${package}/package.json)
    set(QUENTARO_FIREFOX_MISSING "npm ci --prefix tests/web")
    set(QUENTARO_WEBKIT_MISSING "npm ci --prefix tests/web")
  endif()
endforeach()
