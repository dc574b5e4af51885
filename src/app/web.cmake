# The browser build of the game, and the same code for Node, which plays the replays.
# The socket's header keeps the desktop's wake-up pipe, which a page's socket has no use for.
set_source_files_properties(net/web_socket_client.cpp PROPERTIES COMPILE_OPTIONS -Wno-unused-private-field)
set(WEB_PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/app/web)

# Shared by both. A page can only start a thread while its main thread waits for nothing, and the
# game's main thread does wait for some: so the threads are all there from the start, one for each
# level background decoded from start-up (thirteen), the one that writes the opened level's local
# copy and the game socket's reader and sender. A thread more than the pool holds, while the main
# thread waits for it, would hang the game.
set(WEB_LINK_OPTIONS
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=128MB
    -sPTHREAD_POOL_SIZE=16
    -sFETCH=1
    # The game socket's browser side calls back into the game with bytes it copies in.
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    # SDL 2.26's audio and its callbacks need two functions of Emscripten's library; their names
    # begin with a $, which the build's shell would take for its own, hence the file.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_PAGE_DIR}/library_functions.json)

# The asset package is made as the page links: a change of an asset links it again.
file(GLOB_RECURSE WEB_ASSET_FILES CONFIGURE_DEPENDS ${NORRIK_WEB_ASSETS}/*)
list(FILTER WEB_ASSET_FILES EXCLUDE REGEX "/(CMakeFiles/|cmake_install\\.cmake$|settings\\.ini$)")
add_executable(norrik app/web_main.cpp)
target_link_libraries(norrik PRIVATE game)
set_target_properties(norrik PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX .html
                                        LINK_DEPENDS "${WEB_PAGE_DIR}/norrik.html;${WEB_PAGE_DIR}/page.js;${WEB_ASSET_FILES}")
# Each option with its value in one piece: CMake would drop an option that repeats.
target_link_options(norrik PRIVATE ${WEB_LINK_OPTIONS}
    -sENVIRONMENT=web,worker
    -sMINIFY_HTML=0
    -lidbfs.js
    "SHELL:--shell-file ${WEB_PAGE_DIR}/norrik.html"
    "SHELL:--pre-js ${WEB_PAGE_DIR}/page.js"
    "SHELL:--preload-file ${NORRIK_WEB_ASSETS}@/assets"
    # The native build's own files are not assets, nor is a developer's settings file there.
    "SHELL:--exclude-file ${NORRIK_WEB_ASSETS}/settings.ini"
    "SHELL:--exclude-file ${NORRIK_WEB_ASSETS}/CMakeFiles"
    "SHELL:--exclude-file ${NORRIK_WEB_ASSETS}/cmake_install.cmake")

# Node reads the machine's files directly: the assets of the native build, the replays, the traces.
add_executable(norrik_node app/web_main.cpp)
target_link_libraries(norrik_node PRIVATE game)
set_target_properties(norrik_node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_NAME norrik-node)
target_link_options(norrik_node PRIVATE ${WEB_LINK_OPTIONS} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    "SHELL:--pre-js ${WEB_PAGE_DIR}/node.js")
set_target_properties(norrik_node PROPERTIES LINK_DEPENDS ${WEB_PAGE_DIR}/node.js)
