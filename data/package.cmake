# What the Debian package carries besides the programs and the demo data: PNG icons of the usual
# sizes rendered from the SVG, manual pages made from the programs' --help (help2man, checked by
# debian/manpage.cmake), the changelog and the machine-readable copyright file.
set(MIRATOS_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(miratos_render_icons ${CMAKE_CURRENT_SOURCE_DIR}/desktop/render_icons.cpp)
target_link_libraries(miratos_render_icons PRIVATE Qt6::Gui)
miratos_defaults(miratos_render_icons)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_outputs)
foreach(size ${MIRATOS_ICON_SIZES})
  list(APPEND icon_outputs ${icon_dir}/${size}x${size}/apps/${MIRATOS_APP_ID}.png)
  install(FILES ${icon_dir}/${size}x${size}/apps/${MIRATOS_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(
  OUTPUT ${icon_outputs}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:miratos_render_icons>
          ${CMAKE_CURRENT_SOURCE_DIR}/desktop/icon.svg ${icon_dir} ${MIRATOS_APP_ID} ${MIRATOS_ICON_SIZES}
  DEPENDS miratos_render_icons ${CMAKE_CURRENT_SOURCE_DIR}/desktop/icon.svg
  COMMENT "Rendering the icon at ${MIRATOS_ICON_SIZES} px"
  VERBATIM)

# Compressed as Debian wants them: gzip -9 without a name or time stamp.
set(doc_dir ${CMAKE_BINARY_DIR}/doc)
set(man_summary_miratos "simulate the fare board of a Japanese route bus")
set(man_summary_hy3 "make, check and convert the route files of the Miratos fare board")
set(package_outputs ${doc_dir}/changelog.gz)
foreach(program miratos hy3)
  add_custom_command(
    OUTPUT ${doc_dir}/${program}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_dir}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DNAME=${man_summary_${program}}"
            -DOUTPUT=${doc_dir}/${program}.1 -P ${CMAKE_CURRENT_SOURCE_DIR}/debian/manpage.cmake
    COMMAND sh -c "gzip -9n -c '${doc_dir}/${program}.1' > '${doc_dir}/${program}.1.gz'"
    DEPENDS ${program} ${CMAKE_CURRENT_SOURCE_DIR}/debian/manpage.cmake
    COMMENT "Manual page of ${program} from its --help"
    VERBATIM)
  list(APPEND package_outputs ${doc_dir}/${program}.1.gz)
  install(FILES ${doc_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_command(
  OUTPUT ${doc_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_dir}
  COMMAND sh -c "gzip -9n -c '${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog' > '${doc_dir}/changelog.gz'"
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog
  VERBATIM)
add_custom_target(miratos_package_files ALL DEPENDS ${icon_outputs} ${package_outputs})
install(FILES ${doc_dir}/changelog.gz ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
