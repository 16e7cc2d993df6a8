miratos_bench(gtfs_import LIBS miratos_gtfs PkgConfig::LIBZIP)
add_dependencies(bench_gtfs_import hy3) # EveryLimit/* runs it
