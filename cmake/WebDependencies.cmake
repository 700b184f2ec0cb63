# The browser build's libraries: the same target names as cmake/Dependencies.cmake, from the prefix
# that scripts/web-libs.sh builds with Emscripten (HOP_WEB_PREFIX). Nothing comes from the host's
# /usr: its headers are for another machine.
set(HOP_WEB_PREFIX "" CACHE PATH "prefix of the Emscripten-built libraries (scripts/web-libs.sh)")
if(NOT HOP_WEB_PREFIX OR NOT EXISTS ${HOP_WEB_PREFIX}/.complete)
  message(FATAL_ERROR "HOP_WEB_PREFIX must name a prefix built by scripts/web-libs.sh (got '${HOP_WEB_PREFIX}')")
endif()
set(web ${HOP_WEB_PREFIX})

# hop_web_library(<target> [LIB <file under lib/>] [INCLUDE <dirs under the prefix>...] [OPTIONS ...])
function(hop_web_library target)
  cmake_parse_arguments(W "" "LIB" "INCLUDE;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(dirs ${web}/include)
  foreach(dir ${W_INCLUDE})
    list(APPEND dirs ${web}/${dir})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
  if(W_LIB)
    # By path: -lSDL2_mixer and friends would be turned into Emscripten's ports.
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${web}/lib/${W_LIB})
  endif()
  if(W_OPTIONS)
    set_property(TARGET ${target} PROPERTY INTERFACE_COMPILE_OPTIONS ${W_OPTIONS})
  endif()
endfunction()

hop_web_library(glm::glm)
hop_web_library(SQLite::SQLite3 LIB libsqlite3.a)
hop_web_library(ZLIB::ZLIB LIB libz.a)
hop_web_library(PkgConfig::PUGIXML LIB libpugixml.a)
hop_web_library(SDL2::SDL2 LIB libSDL2.a INCLUDE include/SDL2)
hop_web_library(SDL2_mixer::SDL2_mixer LIB libSDL2_mixer.a INCLUDE include/SDL2)
hop_web_library(TinyGLTF::TinyGLTF LIB libtinygltf.a)
hop_web_library(hop_stb LIB libstb.a INCLUDE include/stb)
hop_web_library(hop_rapidjson)
# WebGL is Emscripten's GLES 2 (its own headers and library); EGL comes with SDL's video.
hop_web_library(PkgConfig::GLES)
hop_web_library(PkgConfig::EGL)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The model loader catches what tinygltf throws: exceptions on in every object and at the link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# hop_web_page(<target> <resources folder>): links <target> as the browser's game (index.js,
# .wasm, .data with the resources under /Resources) next to the page in web/.
function(hop_web_page target resources)
  set(flags
    -sUSE_SDL=0 -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sENVIRONMENT=web
    -sEXIT_RUNTIME=0
    # Our own libSDL2.a opens audio through JavaScript functions it does not pull in by itself
    # (their names start with '$', so they are listed in a file the shell does not touch).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.json
    "-sEXPORTED_FUNCTIONS=_main,_hop_store_get,_hop_frame_count,_hop_elapsed_seconds,_hop_sound_enabled"
    "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,cwrap,UTF8ToString,addRunDependency,removeRunDependency"
    --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js
    --preload-file ${resources}@/Resources)
  target_link_options(${target} PRIVATE ${flags})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".js"
    LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js")
  # The page and its script beside the build's output.
  set(copies)
  foreach(file index.html page.js page.css)
    set(out ${CMAKE_BINARY_DIR}/${file})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${file} ${out}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${file} VERBATIM)
    list(APPEND copies ${out})
  endforeach()
  add_custom_target(${target}_page DEPENDS ${copies})
  add_dependencies(${target} ${target}_page)
endfunction()
