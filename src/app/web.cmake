# The browser build of the game, and the same code for Node, which plays the replays.
set(WEB_PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/app/web)

# Shared by both. The four background pictures decode on threads of their own from start-up; a
# page can only start a thread while it waits for nothing, so they are there from the start.
set(WEB_LINK_OPTIONS
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=128MB
    -sPTHREAD_POOL_SIZE=4
    -sFETCH=1
    # The game socket's browser side calls back into the game with bytes it copies in.
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    # SDL 2.26's audio and its callbacks need both from Emscripten's library.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']")

add_executable(norrik app/web_main.cpp)
target_link_libraries(norrik PRIVATE game)
set_target_properties(norrik PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX .html
                                        LINK_DEPENDS "${WEB_PAGE_DIR}/norrik.html;${WEB_PAGE_DIR}/page.js")
target_link_options(norrik PRIVATE ${WEB_LINK_OPTIONS}
    -sENVIRONMENT=web,worker
    -sMINIFY_HTML=0
    -lidbfs.js
    --shell-file ${WEB_PAGE_DIR}/norrik.html
    --pre-js ${WEB_PAGE_DIR}/page.js
    --preload-file ${NORRIK_WEB_ASSETS}@/assets
    # The settings file of a native build folder is the developer's, not the page's.
    --exclude-file ${NORRIK_WEB_ASSETS}/settings.ini)

# Node reads the machine's files directly: the assets of the native build, the replays, the traces.
add_executable(norrik_node app/web_main.cpp)
target_link_libraries(norrik_node PRIVATE game)
set_target_properties(norrik_node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_NAME norrik-node)
target_link_options(norrik_node PRIVATE ${WEB_LINK_OPTIONS} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    --pre-js ${WEB_PAGE_DIR}/node.js)
set_target_properties(norrik_node PROPERTIES LINK_DEPENDS ${WEB_PAGE_DIR}/node.js)
