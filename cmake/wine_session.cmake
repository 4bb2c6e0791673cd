# Starts (ACTION=start) or ends (ACTION=stop) the Wine session of the tests:
# a persistent wineserver and the prefix's own services, started with their
# output sent to files, so that nothing of theirs holds a pipe of the caller.
# WINEPREFIX and the rest come from the environment; SETARCH, when set, starts
# Wine without address space randomization (see tests/support/run_tool.cpp).
if(NOT WINE OR NOT WINESERVER OR NOT ACTION)
  message(FATAL_ERROR "usage: cmake -DWINE=... -DWINESERVER=... [-DSETARCH=...] -DACTION=start|stop "
                      "-P wine_session.cmake")
endif()
if(SETARCH)
  set(WINE "${SETARCH}" -R "${WINE}")
endif()
set(log "$ENV{WINEPREFIX}.log")
if(ACTION STREQUAL "start")
  file(MAKE_DIRECTORY "$ENV{WINEPREFIX}")  # the server starts in it; wineboot fills it
  execute_process(COMMAND "${WINESERVER}" -p
                  INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
                  RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wineserver -p failed: ${result}")
  endif()
  # Creates the prefix the first time, and starts its services.
  execute_process(COMMAND ${WINE} wineboot --init
                  INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
                  RESULT_VARIABLE result TIMEOUT 240)
  if(NOT result EQUAL 0)
    file(READ "${log}" said)
    message(FATAL_ERROR "wineboot failed: ${result}\n${said}")
  endif()
elseif(ACTION STREQUAL "stop")
  execute_process(COMMAND "${WINESERVER}" -k
                  INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}" TIMEOUT 30)
  # Waits until the server and every program of the session have ended.
  execute_process(COMMAND "${WINESERVER}" -w
                  INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
                  RESULT_VARIABLE result TIMEOUT 30)
endif()
