# Where `cmake --install` puts the game: the program, the headless runner and the rooms server
# among the distribution's games, the desktop entry, icons, AppStream metadata and its
# screenshots, the manual pages and copyright, the server's systemd unit and, when
# ORVAN_INSTALL_SITE names it, the page built by scripts/web.sh.
set(ORVAN_APP_ID cz.kolvarorvan.Orvan)
# The release of the project's version: set anew with each version (metadata, changelog, manual).
set(ORVAN_RELEASE_DATE 2026-12-22)
set(ORVAN_RELEASE_TIME "Tue, 22 Dec 2026 12:00:00 +0000")
set(ORVAN_MAINTAINER "The Kolvar Orvan developers <orvan@kolvarorvan.cz>")
set(ORVAN_HOMEPAGE "https://kolvarorvan.cz/")
# AppStream takes screenshots only as web addresses, so the metadata names the release's images
# where the project publishes them; the package carries the very same files beside the game.
set(ORVAN_SCREENSHOT_URL "${ORVAN_HOMEPAGE}screenshots/${PROJECT_VERSION}" CACHE STRING
    "The web folder the metadata's screenshots are published in")
set(ORVAN_INSTALL_SCREENSHOTSDIR share/orvan/screenshots)
set(ORVAN_INSTALL_GAMESDIR games CACHE PATH "Where the program goes, under the prefix")
set(ORVAN_ICON_SIZES 16 32 48 64 128 256)
set(ORVAN_INSTALL_SITE "" CACHE PATH "The page's built folder (build-web/site) to install")
# The page goes where the server looks by default once the prefix is /usr, as in the package.
file(RELATIVE_PATH ORVAN_INSTALL_SITEDIR /usr "${ORVAN_INSTALLED_SITE_DIR}")
set(ORVAN_INSTALL_UNITDIR lib/systemd/system)

set(ORVAN_DATA_OUT "${CMAKE_BINARY_DIR}/data")
configure_file(data/${ORVAN_APP_ID}.metainfo.xml.in "${ORVAN_DATA_OUT}/${ORVAN_APP_ID}.metainfo.xml"
               @ONLY)
configure_file(data/orvan.6.in "${ORVAN_DATA_OUT}/orvan.6" @ONLY)
configure_file(data/orvan-headless.6.in "${ORVAN_DATA_OUT}/orvan-headless.6" @ONLY)
configure_file(data/orvan-server.6.in "${ORVAN_DATA_OUT}/orvan-server.6" @ONLY)
configure_file(data/changelog.in "${ORVAN_DATA_OUT}/changelog" @ONLY)

# Manual pages and changelogs are installed compressed, without a time stamp in the gzip header.
set(ORVAN_GZIPPED)
foreach(name orvan.6 orvan-headless.6 orvan-server.6 changelog)
  add_custom_command(OUTPUT "${ORVAN_DATA_OUT}/${name}.gz"
    COMMAND gzip -9nkf "${ORVAN_DATA_OUT}/${name}"
    DEPENDS "${ORVAN_DATA_OUT}/${name}" VERBATIM)
  list(APPEND ORVAN_GZIPPED "${ORVAN_DATA_OUT}/${name}.gz")
endforeach()

set(ORVAN_ICONS)
foreach(size IN LISTS ORVAN_ICON_SIZES)
  set(icon "${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/${ORVAN_APP_ID}.png")
  add_custom_command(OUTPUT "${icon}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps"
    COMMAND orvan-icon ${size} "${icon}"
    DEPENDS orvan-icon VERBATIM)
  list(APPEND ORVAN_ICONS "${icon}")
endforeach()

# The screenshots, drawn at build time by orvan-headless from committed key scripts: each name
# with its script and the runner's options. The result is the game's own end, after the
# last key, where the program waits for Enter.
set(ORVAN_SCREENSHOTS game result menu)
set(ORVAN_SCREENSHOT_game game.keys --until 11000)
set(ORVAN_SCREENSHOT_result game.keys)
set(ORVAN_SCREENSHOT_menu menu.keys)
set(ORVAN_SCREENSHOT_FILES)
foreach(name IN LISTS ORVAN_SCREENSHOTS)
  set(shot "${CMAKE_BINARY_DIR}/screenshots/${name}.png")
  list(POP_FRONT ORVAN_SCREENSHOT_${name} script)
  set(script "${CMAKE_SOURCE_DIR}/data/screenshots/${script}")
  add_custom_command(OUTPUT "${shot}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/screenshots"
    COMMAND orvan-headless ${ORVAN_SCREENSHOT_${name}} --png "${shot}" "${script}"
    DEPENDS orvan-headless "${script}" VERBATIM)
  list(APPEND ORVAN_SCREENSHOT_FILES "${shot}")
endforeach()
add_custom_target(orvan_desktop_files ALL
  DEPENDS ${ORVAN_GZIPPED} ${ORVAN_ICONS} ${ORVAN_SCREENSHOT_FILES})

install(TARGETS orvan orvan-headless orvan-server RUNTIME DESTINATION "${ORVAN_INSTALL_GAMESDIR}")
# The desktop entry names the program by its full path, so it is written at install time, when
# the prefix is known (`cmake --install --prefix`, or /usr for the package).
install(CODE "
  set(ORVAN_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${ORVAN_INSTALL_GAMESDIR}/orvan\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/${ORVAN_APP_ID}.desktop.in\"
                 \"${ORVAN_DATA_OUT}/installed/${ORVAN_APP_ID}.desktop\" @ONLY)")
install(FILES "${ORVAN_DATA_OUT}/installed/${ORVAN_APP_ID}.desktop" DESTINATION share/applications)
# The unit names the server and its page by their installed paths too.
install(CODE "
  set(ORVAN_INSTALLED_SERVER \"\${CMAKE_INSTALL_PREFIX}/${ORVAN_INSTALL_GAMESDIR}/orvan-server\")
  set(ORVAN_INSTALLED_SITE \"\${CMAKE_INSTALL_PREFIX}/${ORVAN_INSTALL_SITEDIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/orvan-server.service.in\"
                 \"${ORVAN_DATA_OUT}/installed/orvan-server.service\" @ONLY)
  configure_file(\"${CMAKE_SOURCE_DIR}/data/orvan-server@.service.in\"
                 \"${ORVAN_DATA_OUT}/installed/orvan-server@.service\" @ONLY)")
install(FILES "${ORVAN_DATA_OUT}/installed/orvan-server.service"
        "${ORVAN_DATA_OUT}/installed/orvan-server@.service" DESTINATION "${ORVAN_INSTALL_UNITDIR}")
# HAProxy in front of several of them, and coturn for their pages, for a site to copy
# (docs/online.md).
install(FILES data/haproxy.cfg data/turnserver.conf DESTINATION share/doc/orvan/examples)
if(ORVAN_INSTALL_SITE)
  install(DIRECTORY "${ORVAN_INSTALL_SITE}/" DESTINATION "${ORVAN_INSTALL_SITEDIR}")
endif()
install(FILES "${ORVAN_DATA_OUT}/${ORVAN_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(DIRECTORY "${CMAKE_BINARY_DIR}/icons/" DESTINATION share/icons/hicolor)
install(FILES ${ORVAN_SCREENSHOT_FILES} DESTINATION "${ORVAN_INSTALL_SCREENSHOTSDIR}")
install(FILES "${ORVAN_DATA_OUT}/orvan.6.gz" "${ORVAN_DATA_OUT}/orvan-headless.6.gz"
        "${ORVAN_DATA_OUT}/orvan-server.6.gz" DESTINATION share/man/man6)
install(FILES data/copyright "${ORVAN_DATA_OUT}/changelog.gz" DESTINATION share/doc/orvan)
