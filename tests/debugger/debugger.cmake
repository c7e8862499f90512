# Tests of the debugger page and its models.
if(NOT TARGET zorv_debugger)
  return()
endif()

find_package(Qt5 REQUIRED COMPONENTS Test Widgets)
include(${CMAKE_SOURCE_DIR}/tests/widgets/ZorvQtTest.cmake)

# Model tests: GoogleTest on an offscreen application object.
add_executable(debugger_models_test
  ${CMAKE_CURRENT_LIST_DIR}/GuiTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableModelsTest.cpp)
set_target_properties(debugger_models_test PROPERTIES AUTOMOC ON)
target_link_libraries(debugger_models_test PRIVATE zorv_debugger Qt5::Test GTest::gtest)
gtest_discover_tests(debugger_models_test DISCOVERY_TIMEOUT 30 TEST_PREFIX "debugger_models."
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
