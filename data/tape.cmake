# The demo announcements: data/demo/1tp.csv (UTF-8 in the repository) written as code page 932,
# the announcement files' encoding, into ${MIRATOS_DEMO_DIR}/1tp.csv.
find_program(ICONV_EXE iconv REQUIRED)
set(MIRATOS_DEMO_TAPE ${MIRATOS_DEMO_MADE_DIR}/1tp.csv)
add_custom_command(
  OUTPUT ${MIRATOS_DEMO_TAPE} ${MIRATOS_DEMO_MADE_DIR}/placed/1tp.csv
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MIRATOS_DEMO_MADE_DIR}
  COMMAND ${ICONV_EXE} -f UTF-8 -t CP932 -o ${MIRATOS_DEMO_TAPE} ${CMAKE_CURRENT_SOURCE_DIR}/demo/1tp.csv
  COMMAND ${CMAKE_COMMAND} -DMADE=${MIRATOS_DEMO_TAPE} -DTARGET=${MIRATOS_DEMO_DIR}/1tp.csv
          -DRECORD=${MIRATOS_DEMO_MADE_DIR}/placed/1tp.csv -P ${MIRATOS_PLACE_DEMO_FILE}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/demo/1tp.csv ${MIRATOS_PLACE_DEMO_FILE}
  COMMENT "Writing the demo announcements 1tp.csv in code page 932"
  VERBATIM)
add_custom_target(demo_tape ALL DEPENDS ${MIRATOS_DEMO_TAPE})
