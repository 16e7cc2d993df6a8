# The sample ticket plug-ins go to the demo folder's "plugins".
file(GLOB MIRATOS_SAMPLE_PLUGINS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/demo/plugins/*.4SP)
foreach(plugin ${MIRATOS_SAMPLE_PLUGINS})
  get_filename_component(name ${plugin} NAME)
  configure_file(${plugin} ${MIRATOS_DEMO_DIR}/plugins/${name} COPYONLY)
endforeach()
