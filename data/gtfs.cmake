# The sample feed's route 川57 (route_id 21000-0) imported by hy3 as route 57 into ${MIRATOS_DEMO_DIR}:
# 57.hy3 and its announcements 57tp.csv. Made in ${MIRATOS_DEMO_MADE_DIR} first: a route a user put
# into the demo folder under that name is never replaced (build/place_demo_file.cmake).
set(MIRATOS_SAMPLE_FEED ${CMAKE_CURRENT_SOURCE_DIR}/gtfs/kawasaki-sample)
file(GLOB MIRATOS_SAMPLE_FEED_TABLES CONFIGURE_DEPENDS ${MIRATOS_SAMPLE_FEED}/*.txt)
set(MIRATOS_DEMO_GTFS_ROUTE ${MIRATOS_DEMO_MADE_DIR}/57.hy3 ${MIRATOS_DEMO_MADE_DIR}/57tp.csv)
add_custom_command(
  OUTPUT ${MIRATOS_DEMO_GTFS_ROUTE} ${MIRATOS_DEMO_MADE_DIR}/placed/57.hy3 ${MIRATOS_DEMO_MADE_DIR}/placed/57tp.csv
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MIRATOS_DEMO_MADE_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:hy3> gtfs import ${MIRATOS_SAMPLE_FEED} --route 21000-0 --pattern 1 --number 57
          -o ${MIRATOS_DEMO_MADE_DIR} --force
  COMMAND ${CMAKE_COMMAND} -DMADE=${MIRATOS_DEMO_MADE_DIR}/57.hy3 -DTARGET=${MIRATOS_DEMO_DIR}/57.hy3
          -DRECORD=${MIRATOS_DEMO_MADE_DIR}/placed/57.hy3 -P ${MIRATOS_PLACE_DEMO_FILE}
  COMMAND ${CMAKE_COMMAND} -DMADE=${MIRATOS_DEMO_MADE_DIR}/57tp.csv -DTARGET=${MIRATOS_DEMO_DIR}/57tp.csv
          -DRECORD=${MIRATOS_DEMO_MADE_DIR}/placed/57tp.csv -P ${MIRATOS_PLACE_DEMO_FILE}
  DEPENDS hy3 ${MIRATOS_SAMPLE_FEED_TABLES} ${MIRATOS_PLACE_DEMO_FILE}
  COMMENT "Importing route 川57 of the sample feed as route 57"
  VERBATIM)
add_custom_target(demo_gtfs_route ALL DEPENDS ${MIRATOS_DEMO_GTFS_ROUTE})
