# The demo route: data/demo/1.csv converted by hy3 into ${MIRATOS_DEMO_DIR}/1.hy3.
set(MIRATOS_DEMO_ROUTE ${MIRATOS_DEMO_MADE_DIR}/1.hy3)
add_custom_command(
  OUTPUT ${MIRATOS_DEMO_ROUTE} ${MIRATOS_DEMO_MADE_DIR}/placed/1.hy3
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MIRATOS_DEMO_MADE_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:hy3> import ${CMAKE_CURRENT_SOURCE_DIR}/demo/1.csv -o ${MIRATOS_DEMO_ROUTE}
  COMMAND ${CMAKE_COMMAND} -DMADE=${MIRATOS_DEMO_ROUTE} -DTARGET=${MIRATOS_DEMO_DIR}/1.hy3
          -DRECORD=${MIRATOS_DEMO_MADE_DIR}/placed/1.hy3 -P ${MIRATOS_PLACE_DEMO_FILE}
  DEPENDS hy3 ${CMAKE_CURRENT_SOURCE_DIR}/demo/1.csv ${MIRATOS_PLACE_DEMO_FILE}
  COMMENT "Converting the demo route 1.csv into 1.hy3"
  VERBATIM)
add_custom_target(demo_route ALL DEPENDS ${MIRATOS_DEMO_ROUTE})
