# Qt Test executables for the ZorvIDE windows.
#
#   zorv_add_qt_test(<name> SOURCES <files...> [LIBRARIES <libs...>] [SCENARIOS <functions...>]
#                    [RUSSIAN_SCENARIOS <functions...>]
#                    [UNTRUSTED_INPUT] [UNTRUSTED_INPUT_SCENARIOS <functions...>])
#
# Builds one Qt Test executable linked with the GUI test harness. Without
# SCENARIOS it is one ctest entry. With SCENARIOS every listed test function
# runs in a process of its own (ctest entry <name>.<function>), for tests of
# process-wide state such as the icon set or the dark-theme flag. Each of the
# RUSSIAN_SCENARIOS (picture scenarios, also listed in SCENARIOS) runs once
# more with the Russian catalogues installed (ctest entry <name>.<function>.ru),
# its pictures going to gallery/ru-<look>. Tests run on the offscreen
# platform; Gallery pictures go to <build folder>/gallery; in sanitizer builds
# the platform plugin's own leaks at exit are suppressed.
#
# Window tests wait on timers, child processes and the event loop, which the
# sanitizers only slow down; the readers they drive are tested below the
# windows, and those tests run in every build. So the sanitized build
# (ZORV_SANITIZE) builds and runs a window test only where it feeds a reader
# input from outside (hostile archives, damaged documents, a device's bad
# replies): UNTRUSTED_INPUT marks the whole test, UNTRUSTED_INPUT_SCENARIOS
# the scenarios that do; the Russian pictures are left to the normal build.
# Every window test runs in the normal build, where a check fails when a test
# function is missing from SCENARIOS.
find_package(Qt5 REQUIRED COMPONENTS Test Widgets)
set(ZORV_QT_TEST_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/qt-offscreen.supp CACHE INTERNAL
    "LeakSanitizer suppressions of the Qt offscreen platform, for every Qt test folder")

function(zorv_add_qt_test name)
  cmake_parse_arguments(ARG "UNTRUSTED_INPUT" ""
                        "SOURCES;LIBRARIES;SCENARIOS;RUSSIAN_SCENARIOS;UNTRUSTED_INPUT_SCENARIOS" ${ARGN})
  if(ARG_UNTRUSTED_INPUT_SCENARIOS)
    set(missing ${ARG_UNTRUSTED_INPUT_SCENARIOS})
    list(REMOVE_ITEM missing ${ARG_SCENARIOS})
    if(missing)
      message(FATAL_ERROR "${name}: UNTRUSTED_INPUT_SCENARIOS names scenarios it does not list: ${missing}")
    endif()
  endif()
  set(scenarios ${ARG_SCENARIOS})
  set(russian_scenarios ${ARG_RUSSIAN_SCENARIOS})
  set(registered ON)
  if(ZORV_SANITIZE)
    set(russian_scenarios)
    if(NOT ARG_UNTRUSTED_INPUT)
      set(scenarios ${ARG_UNTRUSTED_INPUT_SCENARIOS})
      if(NOT scenarios)
        set(registered OFF)
      endif()
    endif()
  endif()
  if(registered)
    add_executable(${name} ${ARG_SOURCES})
  else()
    # Still a target, so that the callers' settings apply; never built here.
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE zorv_qttest_harness Qt5::Test ${ARG_LIBRARIES})
  set(environment
    "QT_QPA_PLATFORM=offscreen"
    "ZORV_GALLERY_DIR=${CMAKE_CURRENT_BINARY_DIR}/gallery"
    "LSAN_OPTIONS=suppressions=${ZORV_QT_TEST_LSAN_SUPPRESSIONS}:print_suppressions=0")
  if(NOT registered)
    return()
  endif()
  if(scenarios)
    foreach(scenario IN LISTS scenarios)
      add_test(NAME ${name}.${scenario} COMMAND ${name} ${scenario})
      set_tests_properties(${name}.${scenario} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 60)
    endforeach()
    foreach(scenario IN LISTS russian_scenarios)
      add_test(NAME ${name}.${scenario}.ru COMMAND ${name} ${scenario})
      set_tests_properties(${name}.${scenario}.ru PROPERTIES TIMEOUT 60 ENVIRONMENT
        "${environment};ZORV_GALLERY_LANGUAGE=ru;ZORV_TRANSLATIONS_DIR=${CMAKE_BINARY_DIR}/shell/lang")
    endforeach()
    if(russian_scenarios)
      add_dependencies(${name} zorv_shell_translations)
    endif()
    if(NOT ZORV_SANITIZE)
      # A test function left out of the list would never run.
      add_test(NAME ${name}.scenarios_listed
               COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> "-DLISTED=${scenarios}"
                       -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckScenarios.cmake)
      set_tests_properties(${name}.scenarios_listed PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 60)
    endif()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 120)
  endif()
endfunction()
