# The project dialogs and tools offscreen: new project, configuration with
# the defines editor, the board package browser, the GPIO helper with its pin
# map and the hex view; pictures of each in the light and the dark look.
if(TARGET zorv_project AND COMMAND zorv_add_qt_test)
  function(zorv_add_dialogs_test name)
    zorv_add_qt_test(${name} ${ARGN} LIBRARIES zorv_project)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_compile_definitions(${name} PRIVATE
      ZORV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      ZORV_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
    if(TARGET velmora-zdb)
      add_dependencies(${name} velmora-zdb)
    endif()
  endfunction()

  zorv_add_dialogs_test(project_dialogs_answers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_projectdialogs.cpp)
  zorv_add_dialogs_test(project_dialogs_creator_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_creator.cpp)
  zorv_add_dialogs_test(project_dialogs_config_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_config.cpp)
  zorv_add_dialogs_test(project_dialogs_bspview_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_bspview.cpp)
  zorv_add_dialogs_test(project_dialogs_gpio_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_gpio.cpp)
  zorv_add_dialogs_test(project_dialogs_hexview_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_hexview.cpp)
  zorv_add_dialogs_test(project_dialogs_gallery_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_gallery.cpp
                        SCENARIOS lightLook darkLook RUSSIAN_SCENARIOS lightLook darkLook)
endif()

# The package browser's speed on the largest built-in package; a benchmark,
# not a test: ctest does not run it (bench/gui/README.md).
if(TARGET zorv_project AND ZORV_BENCHMARKS)
  add_executable(bench_bsp_browser ${CMAKE_SOURCE_DIR}/bench/gui/bsp_browser_bench.cpp)
  target_link_libraries(bench_bsp_browser PRIVATE zorv_project)
  set_target_properties(bench_bsp_browser PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
