# `cmake --install` of the game (component "game"): the program, its assets, a desktop entry,
# the icon in several sizes (drawn by tools/make_icon.cpp at build time), the manual page; and
# CPack's Debian package of the same files (scripts/package.sh).
set(QUORVEL_ICON_SIZES 16 24 32 48 64 128 256 CACHE STRING "Sizes of the installed icon")

add_executable(make_icon ${PROJECT_SOURCE_DIR}/tools/make_icon.cpp)
target_link_libraries(make_icon PRIVATE PkgConfig::STB)
quorvel_target(make_icon)

set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files)
foreach(n ${QUORVEL_ICON_SIZES})
  list(APPEND icon_files ${icon_dir}/${n}x${n}/wallbreak.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND make_icon ${icon_dir} ${QUORVEL_ICON_SIZES}
  DEPENDS make_icon
  COMMENT "Drawing the icon")

# The manual page with this build's version and assets folder, compressed as Debian keeps them.
configure_file(${PROJECT_SOURCE_DIR}/app/desktop/wallbreak.6 ${CMAKE_BINARY_DIR}/man/wallbreak.6 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/wallbreak.6.gz
  COMMAND gzip -9nfk ${CMAKE_BINARY_DIR}/man/wallbreak.6
  DEPENDS ${CMAKE_BINARY_DIR}/man/wallbreak.6
  COMMENT "Compressing the manual page")
# The package's changelog (Debian's format, compressed as Debian keeps it); its newest entry
# must name this version.
file(STRINGS ${PROJECT_SOURCE_DIR}/app/desktop/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^wallbreak \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "app/desktop/changelog: the newest entry is '${changelog_top}', not version ${PROJECT_VERSION}")
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/app/desktop/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/app/desktop/changelog
  COMMENT "Compressing the changelog")
add_custom_target(install_files ALL DEPENDS ${icon_files} ${CMAKE_BINARY_DIR}/man/wallbreak.6.gz
  ${CMAKE_BINARY_DIR}/doc/changelog.gz)

install(TARGETS wallbreak RUNTIME DESTINATION ${QUORVEL_INSTALL_BINDIR} COMPONENT game)
# A stripped install (`cmake --install --strip`, the package) also drops the compiler's notes, as
# Debian's dh_strip does: the .comment and .note sections say nothing at run time.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUORVEL_INSTALL_BINDIR}/$<TARGET_FILE_NAME:wallbreak>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${QUORVEL_INSTALL_DATADIR}/assets COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/wallbreak.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
foreach(n ${QUORVEL_ICON_SIZES})
  install(FILES ${icon_dir}/${n}x${n}/wallbreak.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${n}x${n}/apps COMPONENT game)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/man/wallbreak.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
# Debian's places for a package's licence (machine-readable) and changelog.
install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wallbreak COMPONENT game)
# lintian's overrides, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME wallbreak COMPONENT game)

# The Debian package: only the game's files, with the library packages dpkg-shlibdeps finds for
# what the program links, and what it opens at run time: the font, and the GL and EGL loaders
# that SDL and epoxy open for the window (the Mesa drivers behind them are recommended).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wallbreak)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvel <games@quorvel.invalid>")
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-screen 3D puzzle game: draw one wall")
# Lines of at most 80 characters (Debian's limit for the extended description).
set(CPACK_PACKAGE_DESCRIPTION "Draw one stroke across the ground of a small 3D stage; the stroke
becomes a wall. When the stroke ends, the walkers set off for the nearest
fragile target. A target breaks at its first contact and the stage is lost;
when every walker has come to rest the stage is won.")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};game;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl1, libgles2, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0, libglx-mesa0")
include(CPack)
