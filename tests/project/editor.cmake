# The code editor, its highlighting, completion, find and replace, and the SVG viewer.
if(TARGET zorv_project)
  find_package(Qt5 REQUIRED COMPONENTS Test Widgets Svg)
  set(editor_test_data ${CMAKE_CURRENT_SOURCE_DIR}/data/editor)
  # The suppression file is set where the test function is defined, out of this scope.
  set(ZORV_QT_TEST_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/widgets/qt-offscreen.supp)

  # The language definition is the one the program ships (the project
  # library's resources), never a copy of the tests' own.
  function(zorv_add_editor_test name)
    zorv_add_qt_test(${name} ${ARGN} LIBRARIES zorv_project)
    target_compile_definitions(${name} PRIVATE
      ZORV_EXAMPLES_DIR="${CMAKE_SOURCE_DIR}/examples"
      ZORV_EDITOR_TEST_DATA="${editor_test_data}"
      ZORV_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
  endfunction()

  zorv_add_editor_test(project_codeeditor_test SOURCES tst_codeeditor.cpp)
  zorv_add_editor_test(project_editor_highlighter_test SOURCES tst_editor_highlighter.cpp)
  zorv_add_editor_test(project_editor_completer_test SOURCES tst_editor_completer.cpp)
  zorv_add_editor_test(project_editor_keys_test SOURCES tst_editor_keys.cpp)
  zorv_add_editor_test(project_editor_find_test SOURCES tst_editor_find.cpp)
  zorv_add_editor_test(project_editor_svgviewer_test SOURCES tst_editor_svgviewer.cpp)
endif()

# The editor's benchmark (bench/editor): built with the tests, never run by ctest.
if(TARGET zorv_project AND ZORV_BENCHMARKS)
  add_executable(editor_bench ${CMAKE_SOURCE_DIR}/bench/editor/editor_bench.cpp)
  set_target_properties(editor_bench PROPERTIES AUTOMOC ON
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(editor_bench PRIVATE zorv_project)
endif()
