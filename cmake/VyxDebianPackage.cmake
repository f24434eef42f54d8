# Debian packages from the install rules (cmake/VyxInstall.cmake), one per install component:
# zyntra-terminal (the program, component "terminal") and zyntra-sim (the simulator, component
# "sim"), which the program's package suggests. Built by scripts/package.sh, or in a configured
# build folder with `cpack -G DEB`. The runtime dependencies are computed from the programs'
# shared libraries (dpkg-shlibdeps), so a package built on Debian 12 is for Debian 12 and one built
# on Debian 13 for Debian 13.
if(NOT TARGET zyntra-terminal OR NOT TARGET zyntra-sim)
    return()
endif()

set(VYX_PACKAGE_MAINTAINER "Zyntra Terminal maintainers <maintainers@users.noreply.c-seed-ea0495ae.example>"
    CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zyntra-terminal)
set(CPACK_PACKAGE_VENDOR "Zyntra Terminal")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VYX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VYX_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL terminal sim)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VYX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The first line of each description is the package's summary.
set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME zyntra-terminal)
set(CPACK_DEBIAN_TERMINAL_PACKAGE_SUGGESTS zyntra-sim)
set(CPACK_DEBIAN_TERMINAL_DESCRIPTION
"desktop terminal for the Zyntra USB programmer for AVR microcontrollers
Zyntra Terminal finds the Zyntra, a USB programmer for AVR microcontrollers
that shows up as a serial port, checks its firmware, switches its modes,
sends command lines and command lists in the device's text mode (Dexmode)
and shows the answers, measures and sets the SPI programming speed, drives
the Vexo add-on modules on the device's TWI bus (clock, temperature sensor,
EEPROM), and keeps command lists as script files, in German or English.
.
`zyntra-terminal --run` runs a command list from a file without a window,
for scripts, CI jobs and production lines. The user needs to be in the
dialout group to open the device.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME zyntra-sim)
set(CPACK_DEBIAN_SIM_DESCRIPTION
"simulated Zyntra USB programmer on a pseudo-terminal
zyntra-sim stands in for the Zyntra programmer so that every function of
Zyntra Terminal can be used and tested without hardware. It serves a
pseudo-terminal and speaks the device's serial protocol: framed device
commands in every mode, Dexmode command lines, the two SPI speed settings
with a simulated AVR target, and the three Vexo chips on the TWI bus. On
request it misbehaves.")

include(CPack)

# The packages as a user gets them: built with CPack from this build folder and checked with
# dpkg-deb, desktop-file-validate and appstreamcli. Sanitizer and fuzz builds are not shipped.
if(NOT VYX_SANITIZE_ADDRESS AND NOT VYX_SANITIZE_THREAD AND NOT VYX_FUZZ)
    add_test(NAME DebianPackage
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/check_deb.sh ${CMAKE_BINARY_DIR}
                     ${PROJECT_VERSION} ${VYX_APPSTREAM_ID})
    set_tests_properties(DebianPackage PROPERTIES TIMEOUT 600 LABELS packaging)
endif()
