miratos_bench(degit_draw LIBS miratos_widgets)
