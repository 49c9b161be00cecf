# The .deb that scripts/package.sh builds: CPack's DEB generator, the dependencies computed from
# the program by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvan)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ORVAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "worms that leave trails, for one to three players")
# Follows the summary line, each line indented by CPack.
set(CPACK_PACKAGE_DESCRIPTION
  "Kolvar Orvan is an action game for one to three players sharing one
keyboard, on a 16-colour PC screen. Every player steers a worm that moves
one pixel per tick in one of eight directions and leaves a permanent trail.
Running into the edge of the screen or into any trail ends the worm's game;
the last one left wins. All texts on screen are in Czech.
.
orvan-headless, also in the package, replays a recording or runs a script
of keys without a display, and writes the last screen as an image.
.
orvan-server serves the game's web page and holds the rooms for online
play; its systemd unit, orvan-server.service, is off until enabled.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVAN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only to tell systemd of the server's unit and to stop it on removal: nothing is enabled.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/data/package/postinst"
    "${CMAKE_SOURCE_DIR}/data/package/prerm" "${CMAKE_SOURCE_DIR}/data/package/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
# scripts/package.sh builds what the package holds; installing then builds nothing more, so the
# benchmarks and fuzz targets are neither built into nor needed for the package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
