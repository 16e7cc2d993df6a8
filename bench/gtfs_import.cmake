miratos_bench(gtfs_import LIBS miratos_gtfs PkgConfig::LIBZIP)
