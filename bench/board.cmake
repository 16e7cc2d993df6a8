miratos_bench(board LIBS miratos_control miratos_testdoubles Qt6::Widgets)
