# Demo sounds, written by tools/gensounds at build time.
set(MIRATOS_DEMO_SOUNDS
    ${MIRATOS_DEMO_DIR}/sounds/chime_route.wav
    ${MIRATOS_DEMO_DIR}/sounds/click.wav
    ${MIRATOS_DEMO_DIR}/sounds/chime_step.wav
    ${MIRATOS_DEMO_DIR}/sounds/melody.mid)
add_custom_command(OUTPUT ${MIRATOS_DEMO_SOUNDS}
                   COMMAND gensounds ${MIRATOS_DEMO_DIR}/sounds
                   DEPENDS gensounds
                   COMMENT "Writing the demo sounds")
add_custom_target(demo_sounds ALL DEPENDS ${MIRATOS_DEMO_SOUNDS})
