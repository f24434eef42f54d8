# cmake --install: the program with its language files in <prefix>/lib/zyntra-terminal (the program
# looks for them in VYX-Resourcen beside its own file), a symbolic link in <prefix>/bin, the desktop
# entry, the icons (PNGs made from the page's icon files, larger ones rendered from the page's logo,
# and the logo itself as the scalable one), the AppStream metainfo and the man page: component
# "terminal". The simulator and its man page are component "sim" (the package zyntra-sim). The
# program is copied as it is: its resource archive is appended to the file, so the install step must
# not rewrite it (no RPATH editing, no stripping).
include(GNUInstallDirs)
# The AppStream component id (reverse-DNS, as software centres want it); the desktop entry keeps its
# file name and is named in the metainfo as the launchable.
set(VYX_APPSTREAM_ID org.zyntra.terminal)
# The project's web page, named in the metainfo and the Debian package.
set(VYX_HOMEPAGE "https://zyntra.example/terminal" CACHE STRING "The project's web page")
set(_vyx_packaging_src ${CMAKE_SOURCE_DIR}/packaging)
set(_vyx_packaging_out ${CMAKE_BINARY_DIR}/packaging)

# Man pages carry the project's version; they are installed compressed, as Debian keeps them.
function(vyx_man_page name component)
    configure_file(${_vyx_packaging_src}/${name}.1.in ${_vyx_packaging_out}/${name}.1 @ONLY)
    add_custom_command(OUTPUT ${_vyx_packaging_out}/${name}.1.gz
        COMMAND gzip -9nkf ${_vyx_packaging_out}/${name}.1
        DEPENDS ${_vyx_packaging_out}/${name}.1 ${_vyx_packaging_src}/${name}.1.in
        VERBATIM)
    add_custom_target(${name}-man ALL DEPENDS ${_vyx_packaging_out}/${name}.1.gz)
    install(FILES ${_vyx_packaging_out}/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${component})
endfunction()

if(TARGET zyntra-terminal)
    set(_vyx_libdir ${CMAKE_INSTALL_LIBDIR}/zyntra-terminal)
    install(PROGRAMS $<TARGET_FILE:zyntra-terminal> DESTINATION ${_vyx_libdir} COMPONENT terminal)
    file(GLOB _vyx_install_lng CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/page/*.lng)
    install(FILES ${_vyx_install_lng} DESTINATION ${_vyx_libdir}/VYX-Resourcen COMPONENT terminal)
    # A relative link, so a staged install (DESTDIR) and a moved prefix keep working.
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(RELATIVE_PATH _target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
             \"\${CMAKE_INSTALL_PREFIX}/${_vyx_libdir}/zyntra-terminal\")
        message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zyntra-terminal -> \${_target}\")
        file(CREATE_LINK \"\${_target}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zyntra-terminal\" SYMBOLIC)
    " COMPONENT terminal)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/zyntra-terminal.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT terminal)
    foreach(size 16 32 48)
        install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/zyntra-terminal-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME zyntra-terminal.png COMPONENT terminal)
    endforeach()
    # Menus and software centres ask for larger icons than the page's icon files hold.
    find_program(VYX_RSVG_CONVERT rsvg-convert REQUIRED)
    set(_vyx_large_icons)
    foreach(size 64 128 256)
        set(_png ${_vyx_packaging_out}/icons/zyntra-terminal-${size}.png)
        add_custom_command(OUTPUT ${_png}
            COMMAND ${VYX_RSVG_CONVERT} --width ${size} --height ${size} --output ${_png}
                    ${CMAKE_SOURCE_DIR}/resources/page/logo.svg
            DEPENDS ${CMAKE_SOURCE_DIR}/resources/page/logo.svg
            VERBATIM)
        list(APPEND _vyx_large_icons ${_png})
        install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME zyntra-terminal.png COMPONENT terminal)
    endforeach()
    file(MAKE_DIRECTORY ${_vyx_packaging_out}/icons)
    add_custom_target(zyntra-terminal-icons ALL DEPENDS ${_vyx_large_icons})
    install(FILES ${CMAKE_SOURCE_DIR}/resources/page/logo.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME zyntra-terminal.svg
            COMPONENT terminal)
    configure_file(${_vyx_packaging_src}/zyntra-terminal.metainfo.xml.in
                   ${_vyx_packaging_out}/${VYX_APPSTREAM_ID}.metainfo.xml @ONLY)
    install(FILES ${_vyx_packaging_out}/${VYX_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT terminal)
    vyx_man_page(zyntra-terminal terminal)
endif()

if(TARGET zyntra-sim)
    install(TARGETS zyntra-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT sim)
    vyx_man_page(zyntra-sim sim)
endif()
