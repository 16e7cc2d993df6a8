# The start-up benchmark, run by hand (not in CTest): bench_startup starts the board and the bare
# references startup_bare (one window; --two: two) under an Xvfb of its own and takes each window's
# first painted pixels from the X server (DAMAGE, on windows redirected with Composite).
pkg_check_modules(XCB_DAMAGE REQUIRED IMPORTED_TARGET xcb xcb-damage xcb-composite)
add_executable(startup_bare ${CMAKE_CURRENT_SOURCE_DIR}/startup_bare.cpp)
target_link_libraries(startup_bare PRIVATE Qt6::Widgets)
miratos_defaults(startup_bare)
add_executable(bench_startup ${CMAKE_CURRENT_SOURCE_DIR}/startup.cpp)
target_link_libraries(bench_startup PRIVATE PkgConfig::XCB_DAMAGE)
target_compile_definitions(bench_startup PRIVATE MIRATOS_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
miratos_defaults(bench_startup)
add_dependencies(bench_startup startup_bare miratos)
