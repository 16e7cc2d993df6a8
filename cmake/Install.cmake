# The install tree (FHS): the programs in bin/, the demo data, sample plug-ins and sounds in
# share/miratos/, where the installed program looks for them (<bin>/../share/miratos), and the
# desktop entry, icon and AppStream metainfo. CPack packs the same tree into a .deb.
set(MIRATOS_SHARE share/miratos)

install(TARGETS hy3 RUNTIME DESTINATION bin)
install(FILES ${MIRATOS_DEMO_MADE_DIR}/1.hy3 ${MIRATOS_DEMO_MADE_DIR}/1tp.csv ${MIRATOS_DEMO_MADE_DIR}/57.hy3
              ${MIRATOS_DEMO_MADE_DIR}/57tp.csv ${PROJECT_SOURCE_DIR}/data/demo/miratos.yomi
        DESTINATION ${MIRATOS_SHARE})
# Route 57 is made from the sample feed of 川崎鶴見臨港バス; its licence goes with it.
install(FILES ${PROJECT_SOURCE_DIR}/data/gtfs/kawasaki-sample/LICENSE DESTINATION ${MIRATOS_SHARE}
        RENAME LICENSE.kawasaki-sample)
install(DIRECTORY ${MIRATOS_DEMO_DIR}/sounds ${MIRATOS_DEMO_DIR}/plugins DESTINATION ${MIRATOS_SHARE})

configure_file(${PROJECT_SOURCE_DIR}/data/desktop/miratos.desktop.in
               ${CMAKE_BINARY_DIR}/desktop/${MIRATOS_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/desktop/miratos.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${MIRATOS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${MIRATOS_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${MIRATOS_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/icon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${MIRATOS_APP_ID}.svg)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/miratos)
# The icons of other sizes, the manual pages, the changelog and the copyright file: data/package.cmake.

# The Debian package: the libraries the programs link (found by dpkg-shlibdeps) and what they load
# at run time (Qt's platform and SVG plug-ins, fonts, the soundfont, the speech and reading data).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME miratos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop simulator of the fare board at the front of a Japanese route bus.\n\
It shows the fares of the current stop for every ticket number in\n\
segment-style cells and the next stop's name in dot style, as the operator\n\
sets a route and steps along it stop by stop from the control panel. It plays\n\
the chimes, speaks the route's announcements (espeak-ng and MeCab) and\n\
previews the boarding ticket.\n\
.\n\
The package also holds hy3, which makes route files from CSV tables or\n\
GTFS-JP feeds and checks them, demo routes, sounds and ticket plug-ins.")
# A packager who signs the package names the address to write to; the default says there is none.
set(MIRATOS_MAINTAINER "Miratos maintainers <maintainers@miratos.invalid>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${MIRATOS_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound, speech and barcode libraries are opened at their first use, not linked, so
# dpkg-shlibdeps does not see them: their packages are named (cmake/Dependencies.cmake).
list(JOIN MIRATOS_LAZY_PACKAGES ", " lazy_packages)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, timgm6mb-soundfont, espeak-ng-data, mecab-ipadic-utf8, fonts-dseg, fonts-ipafont-gothic, fonts-ipafont-mincho, ${lazy_packages}")
include(CPack)
