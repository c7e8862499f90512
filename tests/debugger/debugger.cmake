# Tests of the debugger page and its models.
if(NOT TARGET zorv_debugger)
  return()
endif()

find_package(Qt5 REQUIRED COMPONENTS Test Widgets Network)
include(${CMAKE_SOURCE_DIR}/tests/widgets/ZorvQtTest.cmake)

# Model tests: GoogleTest on an offscreen application object.
add_executable(debugger_models_test
  ${CMAKE_CURRENT_LIST_DIR}/GuiTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableModelsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListingModelTest.cpp)
set_target_properties(debugger_models_test PROPERTIES AUTOMOC ON)
target_link_libraries(debugger_models_test PRIVATE zorv_debugger Qt5::Test GTest::gtest)
gtest_discover_tests(debugger_models_test DISCOVERY_TIMEOUT 30 TEST_PREFIX "debugger_models."
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The disassembly fixture: a script compiled with debug sections by the real
# compiler and disassembled by the real velmora-zdb when the tests are built.
set(debugger_data ${CMAKE_CURRENT_LIST_DIR}/data/debugger)
set(debugger_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
set(debugger_fixture_image ${debugger_fixture_dir}/stepping.zcs)
set(debugger_fixture_json ${debugger_fixture_dir}/stepping.json)
add_custom_command(
  OUTPUT ${debugger_fixture_image} ${debugger_fixture_json}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${debugger_fixture_dir}
  COMMAND ${CMAKE_COMMAND} -DZORVC=$<TARGET_FILE:zorvc> -DZDB=$<TARGET_FILE:velmora-zdb>
          -DSOURCE=${debugger_data}/stepping.zos -DIMAGE=${debugger_fixture_image}
          -DOUTPUT=${debugger_fixture_json} -P ${debugger_data}/disassemble.cmake
  DEPENDS zorvc velmora-zdb ${debugger_data}/stepping.zos ${debugger_data}/disassemble.cmake
  COMMENT "Compiling and disassembling the debugger test script")
add_custom_target(debugger_fixtures DEPENDS ${debugger_fixture_image} ${debugger_fixture_json})

set(debugger_fixture_definitions
  DEBUGGER_DATA_DIR="${debugger_data}"
  DEBUGGER_FIXTURE_IMAGE="${debugger_fixture_image}"
  DEBUGGER_FIXTURE_JSON="${debugger_fixture_json}"
  ZDB_PROGRAM="$<TARGET_FILE:velmora-zdb>"
  ZORVC_PROGRAM="$<TARGET_FILE:zorvc>"
  ZORV_DENSE_SCRIPT="${CMAKE_SOURCE_DIR}/tests/compiler/data/passes/dense.zos")

zorv_add_qt_test(debugger_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_debuggerpage.cpp ${CMAKE_CURRENT_LIST_DIR}/TestProject.h
          ${CMAKE_CURRENT_LIST_DIR}/ZdbDebugServer.cpp ${CMAKE_CURRENT_LIST_DIR}/ZdbDebugServer.h
  LIBRARIES zorv_debugger Qt5::Network)
target_compile_definitions(debugger_page_test PRIVATE ${debugger_fixture_definitions})
add_dependencies(debugger_page_test debugger_fixtures)

zorv_add_qt_test(debugger_gallery_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_debuggergallery.cpp ${CMAKE_CURRENT_LIST_DIR}/TestProject.h
  LIBRARIES zorv_debugger
  SCENARIOS lightLook darkLook RUSSIAN_SCENARIOS lightLook darkLook)
target_compile_definitions(debugger_gallery_test PRIVATE ${debugger_fixture_definitions})
add_dependencies(debugger_gallery_test debugger_fixtures)

# Not a test: the debugger page on the largest image, timed (bench/debugger/).
if(ZORV_BENCHMARKS)
  add_executable(debugger_listing_bench ${CMAKE_SOURCE_DIR}/bench/debugger/ListingLoadBench.cpp)
  target_link_libraries(debugger_listing_bench PRIVATE zorv_debugger)
endif()
