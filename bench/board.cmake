miratos_bench(board LIBS miratos_control Qt6::Widgets)
