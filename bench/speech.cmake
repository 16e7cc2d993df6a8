miratos_bench(speech LIBS miratos_speech Qt6::Widgets)
