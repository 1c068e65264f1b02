# Finds the system libraries under the engine layer. Every one comes from a Debian package
# that scripts/setup.sh installs. The WebAssembly build has its own (cmake/WebDependencies.cmake).
if(EMSCRIPTEN)
  include(WebDependencies)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Debian's BulletConfig.cmake gives relative paths; pkg-config gives the right ones.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)

# Recast/Detour ship neither pkg-config nor CMake files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  add_library(Recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(Recast::${lib} PROPERTIES
    IMPORTED_LOCATION ${${lib}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
endforeach()

if(QUORVEL_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(QUORVEL_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
# The JDK: javac from the path (FindJava); its real location tells FindJNI where the JDK is
# when JAVA_HOME is not set (Debian's JDK is not on FindJNI's default search path).
find_package(Java COMPONENTS Development)
if(Java_JAVAC_EXECUTABLE AND NOT DEFINED ENV{JAVA_HOME} AND NOT JAVA_HOME)
  file(REAL_PATH ${Java_JAVAC_EXECUTABLE} _quorvel_javac)
  get_filename_component(_quorvel_jdk_bin ${_quorvel_javac} DIRECTORY)
  get_filename_component(JAVA_HOME ${_quorvel_jdk_bin} DIRECTORY)
endif()
find_package(JNI)
