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

  zorv_add_dialogs_test(project_dialogs_creator_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_creator.cpp)
  zorv_add_dialogs_test(project_dialogs_config_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_config.cpp)
  zorv_add_dialogs_test(project_dialogs_bspview_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_bspview.cpp)
  zorv_add_dialogs_test(project_dialogs_gpio_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_gpio.cpp)
  zorv_add_dialogs_test(project_dialogs_hexview_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_hexview.cpp)
  zorv_add_dialogs_test(project_dialogs_gallery_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs_gallery.cpp
                        SCENARIOS lightLook darkLook)
endif()
