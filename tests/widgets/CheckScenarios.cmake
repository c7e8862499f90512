# Fails when a Qt Test program has a test function that its SCENARIOS list
# leaves out: ctest would never run it.
#
#   cmake -DPROGRAM=<test program> -DLISTED=<scenario;...> -P CheckScenarios.cmake
execute_process(COMMAND ${PROGRAM} -functions
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${result}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${output}")
set(unlisted)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    list(FIND LISTED "${CMAKE_MATCH_1}" index)
    if(index EQUAL -1)
      list(APPEND unlisted "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(unlisted)
  message(FATAL_ERROR "test functions not listed as scenarios, so never run: ${unlisted}")
endif()
