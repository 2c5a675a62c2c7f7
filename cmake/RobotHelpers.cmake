# robot_add_subdirectories(): add every direct sub-folder of the current
# source folder that has a CMakeLists.txt, in name order.
function(robot_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# robot_gtest(NAME SOURCES... LIBS ... ENV "A=1;B=2" WORKING_DIRECTORY dir):
# a GoogleTest executable registered with CTest, one CTest entry per test
# case. The environment is applied through `cmake -E env` around the
# executable, both when the cases are listed and when they run, because a
# list-valued ENVIRONMENT property does not survive test discovery.
# A parameterised case is named by its suite's name generator (or its
# index), never by the printed bytes of its parameter, so that names stay
# the same from run to run.
function(robot_gtest name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(ARG_ENV)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env ${ARG_ENV})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()
