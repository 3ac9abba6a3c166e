# Shared target settings: warnings on for our code, no fast-math (determinism).
function(airtime_target_defaults target)
  # -Wshadow=local is GCC's; clang (the fuzz preset) has no such option.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                                           -Wnon-virtual-dtor -ffp-contract=off)
  if(AIRTIME_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# airtime_library(name SOURCES ... DEPS ...): one library target per layer.
function(airtime_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  airtime_target_defaults(${name})
endfunction()

# airtime_test(name SOURCES ... DEPS ... [LABELS ...] [TIMEOUT s])
function(airtime_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} airtime_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  airtime_target_defaults(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}"
                       DISCOVERY_TIMEOUT 60)
endfunction()
