# The project model, its file and the Build.
if(TARGET zorv_project)
  find_package(Qt5 REQUIRED COMPONENTS Test)
  add_executable(project_tests
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProjectModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProjectBuildTest.cpp)
  # The model test's resolver is a QObject.
  set_target_properties(project_tests PROPERTIES AUTOMOC ON)
  target_include_directories(project_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(project_tests PRIVATE zorv_project Qt5::Test GTest::gtest)
  target_compile_definitions(project_tests PRIVATE
    ZORV_PROJECT_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data/project"
    ZORV_DENSE_SCRIPT="${CMAKE_SOURCE_DIR}/tests/compiler/data/passes/dense.zos"
    ZORV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  if(TARGET velmora-zdb)
    add_dependencies(project_tests velmora-zdb)
  endif()
  gtest_discover_tests(project_tests DISCOVERY_TIMEOUT 30 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# The project page offscreen; the two looks each need a process of their own.
if(TARGET zorv_project AND COMMAND zorv_add_qt_test)
  zorv_add_qt_test(project_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_projectwindow.cpp
    LIBRARIES zorv_project
    SCENARIOS attachShowsTheProject unsavedChangesQuestions whitespaceOnlyTextIsSaved saveProjectAndClose
              ctrlBBuildsIntoLogLines
              buildWithoutProjectEnds invalidPackageWarns addAndNewFiles newFileNeverCutsAProjectFile
              removeHonoursCancel failedSaveKeepsTheEdits unreadableFileStaysChosen readOnlyEditorTakesNoText
              samePackageNameIsAsked configureShowsTheNewPackage modifiedProjectOffersSave mainScriptStaysInTheProject specialFilesAreRefused
              findAndReplace revealUsesALocalFileUrl
              escapeAndShortcuts projectWindowsOpenFromTheMenu
              lightLook darkLook
    RUSSIAN_SCENARIOS lightLook darkLook
    UNTRUSTED_INPUT_SCENARIOS invalidPackageWarns)
endif()

# Not a test: the IDE's Build of a project, timed by bench/run.sh.
if(TARGET zorv_project AND ZORV_BENCHMARKS)
  add_executable(project_build_bench ${CMAKE_SOURCE_DIR}/bench/project/ProjectBuildBench.cpp)
  target_link_libraries(project_build_bench PRIVATE zorv_project)
  set_target_properties(project_build_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
