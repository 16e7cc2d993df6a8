# The functions that make our targets: the warning flags and common settings of every target, the
# subsystem libraries and their public headers, the GoogleTest programs and their CTest cases, the
# benchmarks.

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

# A static library per subsystem: every .cpp/.h in the folder unless SOURCES names them. Its own
# headers, and only those, are public by folder name (#include "platform/Failure.h"): each library
# gets an include folder in the build tree holding links to its headers, so a library sees another
# one's headers only when it links that library.
function(miratos_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(miratos_${name} STATIC ${sources})
  miratos_public_headers(miratos_${name} ${sources})
  target_link_libraries(miratos_${name} PUBLIC ${ARG_DEPS})
  miratos_defaults(miratos_${name})
  miratos_link_manifest(miratos_${name})
endfunction()

# Manifests of libraries renamed or removed since the last configure must not linger.
file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/links)

# Writes build/links/<target>.txt, what scripts/check-links.sh compares: the library's sources
# ("source <path>") and everything it links ("link <name>"), as the generator finally sees them.
function(miratos_link_manifest target)
  set(nl "\n")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/links/${target}.txt
       CONTENT "root ${CMAKE_SOURCE_DIR}${nl}binary ${CMAKE_BINARY_DIR}${nl}source $<JOIN:$<TARGET_PROPERTY:${target},SOURCES>,${nl}source >${nl}link $<JOIN:$<TARGET_PROPERTY:${target},LINK_LIBRARIES>,${nl}link >${nl}")
endfunction()

# Makes the headers among files public for target as "<folder>/<header>", <folder> being the name
# of the folder they are in, through links in the build tree.
function(miratos_public_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(file ${ARGN})
    if(file MATCHES "\\.h$")
      get_filename_component(folder ${file} DIRECTORY)
      get_filename_component(folder ${folder} NAME)
      get_filename_component(header ${file} NAME)
      file(MAKE_DIRECTORY ${root}/${folder})
      file(CREATE_LINK ${file} ${root}/${folder}/${header} SYMBOLIC COPY_ON_ERROR)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

include(GoogleTest)

# Each GoogleTest case of a test program as its own CTest test <prefix>.<Suite>.<Case>, so cases
# run in parallel and a failure names its case. The cases are listed when CTest starts
# (PRE_TEST), not at build time; listing creates no window, so it needs no display. Parameter
# values stay out of the names (NO_PRETTY_VALUES): they would print pointers, a new name each run.
# The remaining arguments are test properties (LABELS, ENVIRONMENT, TIMEOUT, ...); a property's
# value cannot be a list here (it would be split on the way), so a second variable goes in
# ENVIRONMENT_MODIFICATION.
# TEST_FILTER takes a --gtest_filter expression when only some of the program's cases belong here.
function(miratos_discover_tests target prefix)
  cmake_parse_arguments(ARG "" "TEST_FILTER" "" ${ARGN})
  set(filter)
  if(ARG_TEST_FILTER)
    set(filter TEST_FILTER ${ARG_TEST_FILTER})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${prefix}." NO_PRETTY_VALUES ${filter}
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${ARG_UNPARSED_ARGUMENTS})
endfunction()

# One GoogleTest executable per subsystem, with the shared offscreen main; its cases are the CTest
# tests <name>.<Suite>.<Case>, labelled <name>.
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
  miratos_discover_tests(test_${name} ${name} LABELS ${name}
                         ENVIRONMENT QT_QPA_PLATFORM=offscreen
                         ENVIRONMENT_MODIFICATION SDL_AUDIODRIVER=set:dummy TIMEOUT 600)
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
