# Qt Test executables for the ZorvIDE windows.
#
#   zorv_add_qt_test(<name> SOURCES <files...> [LIBRARIES <libs...>] [SCENARIOS <functions...>]
#                    [RUSSIAN_SCENARIOS <functions...>])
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
find_package(Qt5 REQUIRED COMPONENTS Test Widgets)
set(ZORV_QT_TEST_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/qt-offscreen.supp CACHE INTERNAL
    "LeakSanitizer suppressions of the Qt offscreen platform, for every Qt test folder")

function(zorv_add_qt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;SCENARIOS;RUSSIAN_SCENARIOS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE zorv_qttest_harness Qt5::Test ${ARG_LIBRARIES})
  set(environment
    "QT_QPA_PLATFORM=offscreen"
    "ZORV_GALLERY_DIR=${CMAKE_CURRENT_BINARY_DIR}/gallery"
    "LSAN_OPTIONS=suppressions=${ZORV_QT_TEST_LSAN_SUPPRESSIONS}:print_suppressions=0")
  if(ARG_SCENARIOS)
    foreach(scenario IN LISTS ARG_SCENARIOS)
      add_test(NAME ${name}.${scenario} COMMAND ${name} ${scenario})
      set_tests_properties(${name}.${scenario} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 60)
    endforeach()
    foreach(scenario IN LISTS ARG_RUSSIAN_SCENARIOS)
      add_test(NAME ${name}.${scenario}.ru COMMAND ${name} ${scenario})
      set_tests_properties(${name}.${scenario}.ru PROPERTIES TIMEOUT 60 ENVIRONMENT
        "${environment};ZORV_GALLERY_LANGUAGE=ru;ZORV_TRANSLATIONS_DIR=${CMAKE_BINARY_DIR}/shell/lang")
    endforeach()
    if(ARG_RUSSIAN_SCENARIOS)
      add_dependencies(${name} zorv_shell_translations)
    endif()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 120)
  endif()
endfunction()
