miratos_bench(settings_io LIBS miratos_control Qt6::Widgets)
