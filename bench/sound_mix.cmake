miratos_bench(sound_mix LIBS miratos_sound)
