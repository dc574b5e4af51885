# cpack -G DEB: one Debian package per install component, "norrik" for players and
# "norrik-server" for whoever runs the game server. The libraries they need are read off the
# executables by dpkg-shlibdeps, so the dependencies follow whatever the build linked.
set(CPACK_PACKAGE_NAME norrik)
set(CPACK_PACKAGE_VENDOR "The Norrik developers")
set(CPACK_PACKAGE_CONTACT "The Norrik developers <norrik@example.org>" CACHE STRING
    "Maintainer of the Debian packages")
set(CPACK_PACKAGE_HOMEPAGE_URL ${NORRIK_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME norrik)
# The first line of each description is the package's one-line summary.
set(CPACK_DEBIAN_GAME_DESCRIPTION "Christmas-night platformer of runs, jumps and wall kicks
Norrik, a round young Santa, runs, jumps, slides down walls and kicks off them
through fourteen rounds laid out on a scrolling winter trail. Keyboard, game pad,
mouse or touch; optional ranking boards on a game server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME norrik-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "Game server and account service for Norrik
The reference server of the Norrik platformer: the framed game protocol, the web
API with ranking boards and the account service over HTTPS, on SQLite or PostgreSQL.")

include(CPack)
cpack_add_component(game DISPLAY_NAME "Norrik" DESCRIPTION "The game")
cpack_add_component(server DISPLAY_NAME "Norrik server" DESCRIPTION "The reference game server")
