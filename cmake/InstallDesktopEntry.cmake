# Run by `cmake --install` (and CPack): writes the desktop entry for the prefix being installed
# into and installs it. Its Exec and TryExec name the program by its full path, since a prefix
# such as ~/.local puts the program in a folder that is not on PATH.
# Set by the caller: QUORVEL_DESKTOP_TEMPLATE, QUORVEL_DESKTOP_ENTRY (the written copy),
# QUORVEL_PROGRAM_DIR and QUORVEL_APPLICATIONS_DIR (both under the prefix, or absolute).
if(IS_ABSOLUTE "${QUORVEL_PROGRAM_DIR}")
  set(program "${QUORVEL_PROGRAM_DIR}/wallbreak")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${QUORVEL_PROGRAM_DIR}/wallbreak")
endif()
if(IS_ABSOLUTE "${QUORVEL_APPLICATIONS_DIR}")
  set(applications "${QUORVEL_APPLICATIONS_DIR}")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${QUORVEL_APPLICATIONS_DIR}")
endif()
# TryExec is a plain string: only a backslash is escaped. Exec's argument is quoted when it holds
# anything but plain path characters, with the characters that are special inside quotes escaped,
# then (as every string value) its backslashes doubled.
string(REPLACE "\\" "\\\\" QUORVEL_TRY_EXEC "${program}")
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(QUORVEL_EXEC "${program}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(QUORVEL_EXEC "\"${quoted}\"")
endif()
configure_file("${QUORVEL_DESKTOP_TEMPLATE}" "${QUORVEL_DESKTOP_ENTRY}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${QUORVEL_DESKTOP_ENTRY}")
