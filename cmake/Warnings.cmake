# Warning flags and common settings for every target of ours.
function(miratos_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor)
  if(MIRATOS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
                             MIRATOS_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
                             MIRATOS_VERSION_MINOR=${PROJECT_VERSION_MINOR}
                             MIRATOS_VERSION_PATCH=${PROJECT_VERSION_PATCH})
endfunction()

# A static library per subsystem: every .cpp/.h in the folder, public headers by folder name
# (#include "platform/Failure.h").
function(miratos_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(miratos_${name} STATIC ${sources})
  target_include_directories(miratos_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(miratos_${name} PUBLIC ${ARG_DEPS})
  miratos_defaults(miratos_${name})
endfunction()

# One GoogleTest executable per subsystem, with the shared offscreen main.
function(miratos_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE miratos_testmain ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
      MIRATOS_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
      MIRATOS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      MIRATOS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  miratos_defaults(test_${name})
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy" TIMEOUT 600)
endfunction()

# One Google Benchmark program per source file in bench/<name>.cpp.
function(miratos_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(bench_${name} PRIVATE MIRATOS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             MIRATOS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  miratos_defaults(bench_${name})
endfunction()
