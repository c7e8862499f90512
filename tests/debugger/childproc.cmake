# velmora-zdb as a child of the IDE: the tool-process runner, the disassembler
# driver and the local emulator driver, all against real child processes.
if(NOT TARGET zorv_debugger)
  return()
endif()
include(${CMAKE_SOURCE_DIR}/tests/widgets/ZorvQtTest.cmake)

# The image to disassemble is compiled by zorvc when the tests are built.
set(childproc_image_dir ${CMAKE_CURRENT_BINARY_DIR}/childproc)
set(childproc_image ${childproc_image_dir}/counter.zcs)
set(childproc_source ${CMAKE_CURRENT_SOURCE_DIR}/data/childproc/counter.zos)
add_custom_command(OUTPUT ${childproc_image}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${childproc_image_dir}
  COMMAND $<TARGET_FILE:zorvc> -g -o ${childproc_image} ${childproc_source}
  DEPENDS zorvc ${childproc_source}
  COMMENT "Compiling the child-process test image")
add_custom_target(childproc_test_image DEPENDS ${childproc_image})

set(childproc_definitions
  ZORV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
  CHILDPROC_IMAGE="${childproc_image}")
# The bounded event-loop wait of the device tests (TestSupport.h).
set(childproc_includes ${CMAKE_SOURCE_DIR}/tests/device)

add_executable(childproc_tests
  ChildProcTestMain.cpp
  ChildProcTestSupport.h
  StreamLineSplitterTest.cpp
  CompilerControllerTest.cpp
  ZorvLocalDebuggerTest.cpp)
set_target_properties(childproc_tests PROPERTIES AUTOMOC ON)
target_link_libraries(childproc_tests PRIVATE zorv_debugger zorv_device Qt5::Network Qt5::Test GTest::gtest)
target_compile_definitions(childproc_tests PRIVATE ${childproc_definitions})
target_include_directories(childproc_tests PRIVATE ${childproc_includes})
add_dependencies(childproc_tests velmora-zdb childproc_test_image)
gtest_discover_tests(childproc_tests
  TEST_PREFIX "childproc."
  DISCOVERY_TIMEOUT 30
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)

# Boxes need a widget application: Qt Test.
zorv_add_qt_test(childproc_disassembler_test
  SOURCES tst_childproc_disassembler.cpp ChildProcTestSupport.h
  LIBRARIES zorv_debugger Qt5::Network)
target_compile_definitions(childproc_disassembler_test PRIVATE ${childproc_definitions})
target_include_directories(childproc_disassembler_test PRIVATE ${childproc_includes})
add_dependencies(childproc_disassembler_test velmora-zdb childproc_test_image)
