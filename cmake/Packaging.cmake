# The Debian package: `cpack -G DEB` in the build folder writes tarnvale_VERSION_ARCH.deb.
# Its dependencies are computed from the binaries (dpkg-shlibdeps); the Qt plugins the
# programs load at run time are named here, since no binary links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarnvale team")
set(CPACK_PACKAGE_CONTACT "The Tarnvale team <team@tarnvale.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "authoring kit of the Tarnvale dungeon role-playing game")
# Debian shows the description in 80 columns: each line stays within them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "zq7editor edits the element library, levels, parameters and ZQ7Lang event\n"
  "scripts of Tarnvale projects; Tarnvale finds a Java runtime and starts the\n"
  "game; zq7tool checks, renders and resaves game data from the command line.\n"
  "Comes with a sample game and the designer's manual.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Tools that make games, not a game: the launcher starts a game the package does not ship.
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tarnvale.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SVG pictures of the windows (image format plugin).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# The launcher starts the game with a Java runtime.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "default-jre | java-runtime")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
