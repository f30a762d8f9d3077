# `cmake --install BUILD [--prefix DIR]`: the app, its resources, and a
# desktop entry with its icon where a Linux desktop looks for them:
#   bin/pelorareader
#   share/pelorareader/            the resources (the bundle finds them from bin/)
#   share/applications/pelorareader.desktop
#   share/icons/hicolor/<N>x<N>/apps/pelorareader.png
set(PELORA_DESKTOP_DIR "${PELORA_RESOURCES_DIR}/desktop")

install(TARGETS pelorareader RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${PELORA_RESOURCES_DIR}/" "${PELORA_GENERATED_RESOURCES_DIR}/"
  DESTINATION "${PELORA_INSTALL_RESOURCES_DIR}"
  PATTERN "desktop" EXCLUDE
  PATTERN "README.md" EXCLUDE)
install(DIRECTORY "${PELORA_DESKTOP_DIR}/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

# The entry starts the program by its installed path, so that a prefix off
# the PATH works too; the prefix is the one of the install, not of the build.
install(CODE "
  set(PELORA_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pelorareader\")
  configure_file(\"${PELORA_DESKTOP_DIR}/pelorareader.desktop.in\"
    \"${CMAKE_BINARY_DIR}/install/pelorareader.desktop\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/install/pelorareader.desktop\"
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")
