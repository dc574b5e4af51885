# Where an installed Norrik keeps its files: the executables in bin/, the assets in the data
# folder, and the menu entry, icons and software-centre description where freedesktop
# desktops look for them.
include(GNUInstallDirs)

set(NORRIK_INSTALL_ASSET_DIR ${CMAKE_INSTALL_DATADIR}/norrik/assets)
# The game reaches its assets from its own location, so the path from bin/ to them is compiled
# in rather than the prefix: an install moved or made under another prefix still finds them.
file(RELATIVE_PATH NORRIK_INSTALLED_ASSET_DIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/norrik/assets)
target_compile_definitions(engine PRIVATE NORRIK_INSTALLED_ASSET_DIR="${NORRIK_INSTALLED_ASSET_DIR}")
if(TARGET engine_tests)
  target_compile_definitions(engine_tests PRIVATE NORRIK_INSTALLED_ASSET_DIR="${NORRIK_INSTALLED_ASSET_DIR}")
endif()
