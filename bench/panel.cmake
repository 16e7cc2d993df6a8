miratos_bench(panel LIBS miratos_panel Qt6::Widgets)
