miratos_bench(render LIBS miratos_record miratos_testdoubles Qt6::Widgets)
add_dependencies(bench_render demo_settings gensounds)
