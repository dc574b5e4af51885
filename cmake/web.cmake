# The browser build's libraries, from the cache scripts/web-dependencies fills, under the names the
# desktop build finds them by. Every one is linked by its full path: this Emscripten takes some
# plain -l names (-lSDL2_mixer) for its own ports, which it would download.
set(NORRIK_WEB_PREFIX "" CACHE PATH "The prefix/ folder of the web dependency cache")
set(NORRIK_WEB_ASSETS "" CACHE PATH "A native build's asset folder, packaged for the browser")
if(NOT IS_DIRECTORY "${NORRIK_WEB_PREFIX}/lib" OR NOT IS_DIRECTORY "${NORRIK_WEB_ASSETS}")
  message(FATAL_ERROR "The web build needs NORRIK_WEB_PREFIX and NORRIK_WEB_ASSETS: run scripts/web")
endif()

function(web_library target)
  set(paths)
  foreach(name IN LISTS ARGN)
    set(path ${NORRIK_WEB_PREFIX}/lib/lib${name}.a)
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "The web dependency cache has no ${path}: run scripts/web-dependencies")
    endif()
    list(APPEND paths ${path})
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${NORRIK_WEB_PREFIX}/include"
                                             INTERFACE_LINK_LIBRARIES "${paths}")
endfunction()

web_library(PkgConfig::SDL2 SDL2_mixer SDL2_ttf SDL2_image freetype png16 SDL2 z)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${NORRIK_WEB_PREFIX}/include/SDL2)
web_library(PkgConfig::JANSSON jansson)
web_library(PkgConfig::TINYXML2 tinyxml2)
web_library(CURL::libcurl curl)
web_library(OpenSSL::Crypto crypto)
web_library(ZLIB::ZLIB z)
# RapidJSON is headers only: the machine's own serve.
add_library(Threads::Threads INTERFACE IMPORTED)
set_target_properties(Threads::Threads PROPERTIES INTERFACE_COMPILE_OPTIONS -pthread INTERFACE_LINK_OPTIONS -pthread)
# Every object of a module with threads must be built for shared memory, the libraries' too.
add_compile_options(-pthread)
add_link_options(-pthread)
