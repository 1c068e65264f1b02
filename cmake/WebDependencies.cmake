# The libraries of the WebAssembly build (emcmake; scripts/web.sh). Emscripten brings the C and
# C++ runtimes, WebGL 2 (GLES3 headers) and the browser's calls; header-only libraries come from
# their Debian packages; Bullet and Recast/Detour are compiled here from the upstream releases
# scripts/web.sh unpacks after checking them. The targets carry the desktop's names, so the
# engine's parts link the same way on both; the parts' web backends (the *Web.cpp files) stand
# in for SDL, SDL_ttf, SDL_mixer, libepoxy and libcurl.
set(QUORVEL_WEB_SOURCES "" CACHE PATH "Folder with the unpacked bullet3-3.24 and recastnavigation-1.5.1 releases")
if(NOT IS_DIRECTORY "${QUORVEL_WEB_SOURCES}/bullet3-3.24/src" OR NOT IS_DIRECTORY "${QUORVEL_WEB_SOURCES}/recastnavigation-1.5.1")
  message(FATAL_ERROR "QUORVEL_WEB_SOURCES='${QUORVEL_WEB_SOURCES}' holds no unpacked Bullet 3.24 and Recast 1.5.1 (scripts/web.sh unpacks them)")
endif()

# The code throws and catches C++ exceptions (Emscripten's JavaScript-based ones, whose runtime
# the package ships prebuilt); memory grows as the stages need it.
add_compile_options(-fexceptions)
# clang 14 finds the coroutine machinery in libc++ 13's std::experimental (engine/core/Coroutine.hpp)
# and says that this will end with LLVM 15; it is the toolchain the Debian package pins.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# Debian's header-only libraries, each seen through a folder of its own (never all of /usr/include,
# whose C library headers are not Emscripten's).
set(_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_web_include})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing (Debian packages libglm-dev, nlohmann-json3-dev, libstb-dev)")
  endif()
  if(NOT EXISTS ${_web_include}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${_web_include}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${_web_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_web_include})
add_library(web_stb STATIC ${PROJECT_SOURCE_DIR}/web/stb_library.c)
target_include_directories(web_stb SYSTEM PUBLIC ${_web_include}/stb)
target_compile_options(web_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS web_stb)
# <epoxy/gl.h> on the web is the GLES 3 header set (web/include/epoxy/gl.h).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY INTERFACE ${PROJECT_SOURCE_DIR}/web/include)
foreach(t SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer CURL::libcurl Threads::Threads)
  add_library(${t} INTERFACE IMPORTED)
endforeach()

# Third-party code is built as its authors ship it: no warnings of ours.
set(_bullet ${QUORVEL_WEB_SOURCES}/bullet3-3.24/src)
file(GLOB_RECURSE _bullet_sources CONFIGURE_DEPENDS
  ${_bullet}/LinearMath/*.cpp ${_bullet}/BulletCollision/*.cpp ${_bullet}/BulletDynamics/*.cpp)
add_library(web_bullet STATIC ${_bullet_sources})
target_include_directories(web_bullet SYSTEM PUBLIC ${_bullet})
target_compile_options(web_bullet PRIVATE -w)
add_library(PkgConfig::BULLET ALIAS web_bullet)

set(_recast ${QUORVEL_WEB_SOURCES}/recastnavigation-1.5.1)
set(_recast_includes ${_recast}/Recast/Include ${_recast}/Detour/Include ${_recast}/DetourCrowd/Include)
foreach(lib Recast Detour DetourCrowd)
  file(GLOB _sources CONFIGURE_DEPENDS ${_recast}/${lib}/Source/*.cpp)
  add_library(web_${lib} STATIC ${_sources})
  target_include_directories(web_${lib} SYSTEM PUBLIC ${_recast_includes})
  target_compile_options(web_${lib} PRIVATE -w)
  add_library(Recast::${lib} ALIAS web_${lib})
endforeach()

if(QUORVEL_BUILD_TESTS)
  # GoogleTest from Debian's source package (googletest), without death tests (no fork here).
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "/usr/src/googletest is missing (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE) # one thread: the browser's main thread
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    target_compile_options(${t} PRIVATE -w)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
endif()
