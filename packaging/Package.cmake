# What the program installs beside its two executables.

# ombrel_install_manual(PAGE SECTION): the manual page, compressed as Debian wants it.
function(ombrel_install_manual page section)
    get_filename_component(name ${page} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND gzip -9nc ${page} > ${compressed}
        DEPENDS ${page} VERBATIM)
    add_custom_target(man-${name} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

ombrel_install_manual(${PROJECT_SOURCE_DIR}/ui/ombrel.1 1)
ombrel_install_manual(${PROJECT_SOURCE_DIR}/cli/ombrel-cli.1 1)

install(FILES ${PROJECT_SOURCE_DIR}/ui/ombrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/ui/org.ombrel.Ombrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/ombrel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ombrel.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/ombrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
