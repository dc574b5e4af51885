# Where an installed Norrik keeps its files: the executables in bin/, the assets in the data
# folder, and the menu entry, icons and software-centre description where freedesktop
# desktops look for them. Two components: "game" (what a player installs) and "server" (the
# reference game server, which a player never needs and which pulls in database libraries).
include(GNUInstallDirs)

set(NORRIK_HOMEPAGE "https://example.org/norrik" CACHE STRING
    "The game's home page; the software centre's screenshots are published under it")
set(NORRIK_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING
    "SPDX expression of the game's licence, as the software centre shows it")
# Reverse DNS of the home page: the name of the menu entry, the icons and the description.
set(NORRIK_APP_ID org.example.norrik)
set(NORRIK_RELEASE_DATE 2026-12-25)

set(NORRIK_INSTALL_ASSET_DIR ${CMAKE_INSTALL_DATADIR}/norrik/assets)
# The game reaches its assets from its own location, so the path from bin/ to them is compiled
# in rather than the prefix: an install moved or made under another prefix still finds them.
cmake_path(ABSOLUTE_PATH NORRIK_INSTALL_ASSET_DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
           OUTPUT_VARIABLE installed_asset_dir)
file(RELATIVE_PATH NORRIK_INSTALLED_ASSET_DIR ${CMAKE_INSTALL_FULL_BINDIR} ${installed_asset_dir})
target_compile_definitions(engine PRIVATE NORRIK_INSTALLED_ASSET_DIR="${NORRIK_INSTALLED_ASSET_DIR}")

# The menu entry and the description, named after the application id as desktops expect.
set(NORRIK_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(NORRIK_DESKTOP_FILE ${NORRIK_PACKAGING_DIR}/${NORRIK_APP_ID}.desktop)
set(NORRIK_METAINFO_FILE ${NORRIK_PACKAGING_DIR}/${NORRIK_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/norrik.desktop.in ${NORRIK_DESKTOP_FILE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/norrik.metainfo.xml.in ${NORRIK_METAINFO_FILE} @ONLY)

# Icons: one drawing, rendered at the sizes menus and software centres ask for.
set(NORRIK_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icons/norrik.svg)
set(NORRIK_ICON_SIZES 48 128 256)
set(icon_outputs)
foreach(size IN LISTS NORRIK_ICON_SIZES)
  set(out ${NORRIK_PACKAGING_DIR}/icons/${size}x${size}/${NORRIK_APP_ID}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NORRIK_PACKAGING_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${out} ${NORRIK_ICON_SVG}
    DEPENDS ${NORRIK_ICON_SVG}
    COMMENT "Rendering the ${size} px icon" VERBATIM)
  list(APPEND icon_outputs ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${icon_outputs})

install(TARGETS norrik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
# The asset folder is also the assets subproject's build folder, whose CMake files stay behind.
install(DIRECTORY ${NORRIK_ASSET_DIR}/ DESTINATION ${NORRIK_INSTALL_ASSET_DIR} COMPONENT game
        PATTERN CMakeFiles EXCLUDE PATTERN *.cmake EXCLUDE)
install(FILES ${NORRIK_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${NORRIK_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${NORRIK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${NORRIK_APP_ID}.svg COMPONENT game)

install(TARGETS norrik-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
