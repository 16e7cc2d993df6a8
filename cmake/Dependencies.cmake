# Every library comes from Debian 12; ./run.sh and ./test.sh install them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Test)
find_package(PkgConfig REQUIRED)
find_package(Iconv REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(ESPEAKNG REQUIRED IMPORTED_TARGET espeak-ng)

# MeCab has no pkg-config file; ask mecab-config.
find_program(MECAB_CONFIG mecab-config REQUIRED)
execute_process(COMMAND ${MECAB_CONFIG} --libs OUTPUT_VARIABLE MECAB_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${MECAB_CONFIG} --inc-dir OUTPUT_VARIABLE MECAB_INC OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${MECAB_CONFIG} --dicdir OUTPUT_VARIABLE MECAB_DICDIR OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(MECAB_LIBS UNIX_COMMAND "${MECAB_LIBS}")
add_library(miratos_mecab INTERFACE)
target_include_directories(miratos_mecab SYSTEM INTERFACE ${MECAB_INC})
target_link_libraries(miratos_mecab INTERFACE ${MECAB_LIBS})

# zint and libcsv ship headers and a library only.
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
add_library(miratos_zint INTERFACE)
target_include_directories(miratos_zint SYSTEM INTERFACE ${ZINT_INCLUDE_DIR})
target_link_libraries(miratos_zint INTERFACE ${ZINT_LIBRARY})

find_path(CSV_INCLUDE_DIR csv.h REQUIRED)
find_library(CSV_LIBRARY csv REQUIRED)
add_library(miratos_csv INTERFACE)
target_include_directories(miratos_csv SYSTEM INTERFACE ${CSV_INCLUDE_DIR})
target_link_libraries(miratos_csv INTERFACE ${CSV_LIBRARY})

if(MIRATOS_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MIRATOS_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
