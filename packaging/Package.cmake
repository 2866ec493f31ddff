# SPDX-License-Identifier: GPL-3.0-or-later
# What the program installs beside its two executables, and the Debian package CPack makes
# of it (scripts/package.sh): stripped, its dependencies found by dpkg-shlibdeps.

# ombrel_install_gzipped(FILE DESTINATION): the file compressed as Debian wants its manual
# pages and changelog (gzip -9n: no name or time inside, so the package builds the same).
function(ombrel_install_gzipped file destination)
    get_filename_component(name ${file} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/gzipped/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gzipped
        COMMAND gzip -9nc ${file} > ${compressed}
        DEPENDS ${file} VERBATIM)
    add_custom_target(gzip-${name} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()

ombrel_install_gzipped(${PROJECT_SOURCE_DIR}/ui/ombrel.1 ${CMAKE_INSTALL_MANDIR}/man1)
ombrel_install_gzipped(${PROJECT_SOURCE_DIR}/cli/ombrel-cli.1 ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/ui/ombrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/ui/org.ombrel.Ombrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/ombrel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ombrel.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/ombrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# A native package: its changelog is changelog.gz, beside the copyright file.
ombrel_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DATADIR}/doc/ombrel)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ombrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# No address of its own: a neutral one of the names kept for examples (RFC 2606), which
# lintian takes, where a contact without one is malformed.
set(CPACK_PACKAGE_CONTACT "Ombrel developers <ombrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "re-encode text and web-page files in place, in batches")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ombrel converts plain-text and web-page files between UTF-8 (with or without\n"
    "the byte-order mark), GB2312 (code page 936) and UTF-16, in place and in\n"
    "batches, from a window with a Simplified Chinese interface (ombrel) or from\n"
    "scripts (ombrel-cli). Each file is classified from its first bytes, left alone\n"
    "when it already has the target encoding, and otherwise replaced safely; the\n"
    "charset declaration of web pages can be rewritten to match.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program reads at run time that dpkg-shlibdeps cannot see, needed where the package
# is installed without its recommendations: a font for the Chinese captions (without one
# they are empty boxes) and Qt's own Chinese texts for the buttons of its dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei | fonts-arphic-ukai, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
