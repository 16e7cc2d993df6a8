miratos_bench(settings_io LIBS miratos_control miratos_testdoubles Qt6::Widgets)
