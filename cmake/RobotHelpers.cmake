# robot_add_subdirectories([EXCLUDE name...]): add every direct sub-folder of
# the current source folder that has a CMakeLists.txt, in name order, except
# the ones named.
function(robot_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(NOT child IN_LIST ARG_EXCLUDE AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# robot_gtest(NAME SOURCES... LIBS ... ENV "A=1;B=2" WORKING_DIRECTORY dir
# [SUFFIX text]): a GoogleTest executable registered with CTest, one CTest
# entry per test case, each case's name followed by SUFFIX when given. The environment is applied through `cmake -E env` around the
# executable, both when the cases are listed and when they run, because a
# list-valued ENVIRONMENT property does not survive test discovery.
# A parameterised case is named by its suite's name generator (or its
# index), never by the printed bytes of its parameter, so that names stay
# the same from run to run.
function(robot_gtest name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;SUFFIX" "SOURCES;LIBS;ENV" ${ARGN})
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
    TEST_SUFFIX "${ARG_SUFFIX}"
    NO_PRETTY_VALUES)
endfunction()

# The AddressSanitizer runtime, which a preloaded library has to follow.
if(ROBOT_SANITIZE)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE ROBOT_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

# robot_e2e_test(NAME SCRIPT [TIMEOUT seconds] [ENV "A=1;B=2"]): an end-to-end
# test of the robot binary written in Python with tests/e2e/harness, named
# NAME.<graphics library> (ROBOT_LVGL_NAME). The harness is told where the
# robot, the tools, the servers and runtime/ are; PNGs the test keeps go
# into the current build folder. Every redirect setting points at loopback
# or the build tree; the harness sets its own for each run. On the real
# library the robot runs with tests/e2e/devices preloaded (after the
# AddressSanitizer runtime, which has to come first).
function(robot_e2e_test name script)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENV" ${ARGN})
  if(NOT TARGET robot OR NOT TARGET touch_tool)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(fb2png "")
  if(TARGET fb2png)
    set(fb2png $<TARGET_FILE:fb2png>)
  endif()
  set(preload "")
  if(ROBOT_LVGL_DIR AND TARGET e2e_device_preload)
    set(preload $<TARGET_FILE:e2e_device_preload>)
    if(ROBOT_SANITIZE)
      set(preload "${ROBOT_ASAN_RUNTIME}:${preload}")
    endif()
  endif()
  set(unused ${CMAKE_CURRENT_BINARY_DIR}/unused)
  add_test(NAME ${name}.${ROBOT_LVGL_NAME}
    COMMAND ${CMAKE_COMMAND} -E env
      PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/e2e/harness
      ROBOT_E2E_ROBOT=$<TARGET_FILE:robot>
      ROBOT_E2E_TOUCH=$<TARGET_FILE:touch_tool>
      ROBOT_E2E_FB2PNG=${fb2png}
      ROBOT_E2E_PRELOAD=${preload}
      ROBOT_E2E_SERVERS=${PROJECT_SOURCE_DIR}/tests/servers
      ROBOT_E2E_RUNTIME=${PROJECT_SOURCE_DIR}/runtime
      ROBOT_E2E_PNG_DIR=${CMAKE_CURRENT_BINARY_DIR}
      ROBOT_FS_ROOT=${unused}/fsroot
      ROBOT_CLOCK_FILE=${unused}/clock
      ROBOT_NTP_SERVER=127.0.0.1:9
      ROBOT_PROBE_ADDR=127.0.0.1:9
      ROBOT_MAP_BASE_URL=https://127.0.0.1:9
      LV_LINUX_FBDEV_DEVICE=${unused}/fb
      LV_LINUX_EVDEV_POINTER_DEVICE=${unused}/touch
      ${ARG_ENV}
      /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  set_tests_properties(${name}.${ROBOT_LVGL_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# robot_page_test(NAME SOURCES... LIBS ...): an in-process desktop page test
# with tests/gui/support's fixture, every redirect setting pointing at
# loopback or the build tree, each case named Suite.Case.<graphics library>. LIBS gives the chat client: gui_app_robot (the
# real one) or a double. PNGs the test keeps go into the current build folder.
function(robot_page_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(unused ${CMAKE_CURRENT_BINARY_DIR}/unused)
  robot_gtest(${name} SOURCES ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS}
    LIBS gui_page_fixture ${ARG_LIBS}
    SUFFIX ".${ROBOT_LVGL_NAME}"
    ENV "ROBOT_FS_ROOT=${unused}/fsroot;ROBOT_CLOCK_FILE=${unused}/clock;ROBOT_NTP_SERVER=127.0.0.1:9;ROBOT_PROBE_ADDR=127.0.0.1:9;ROBOT_MAP_BASE_URL=https://127.0.0.1:9;LV_LINUX_FBDEV_DEVICE=${unused}/fb;LV_LINUX_EVDEV_POINTER_DEVICE=${unused}/touch")
endfunction()
