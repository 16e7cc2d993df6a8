miratos_bench(chimei LIBS miratos_widgets Qt6::Widgets)
