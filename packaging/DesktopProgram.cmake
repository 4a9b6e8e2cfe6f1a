# Fylora as a desktop program: the executable, its menu entry and icons, its
# AppStream description and its manual page.

# The installed program finds Venloc beside it through a search path relative to
# itself, so an installation can live under any prefix or staging folder. Where the
# library lands in a folder the dynamic linker searches anyway (a Debian package
# installs below /usr), the search path is removed again: a distribution's
# binaries must not carry one.
file(RELATIVE_PATH lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(fylora PROPERTIES INSTALL_RPATH "$ORIGIN/${lib_from_bin}")
install(TARGETS fylora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
set(system_lib_dirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES} ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
install(CODE "
    set(system_lib_dirs \"${system_lib_dirs}\")
    list(FIND system_lib_dirs \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\" system_index)
    if(system_index GREATER -1)
        file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/fylora\")
    endif()
" COMPONENT runtime)

# The menu entry starts the program through the search path for commands.
set(FYLORA_EXEC fylora)
configure_file(${PROJECT_SOURCE_DIR}/app/res/fylora.desktop.in fylora.desktop @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/fylora.desktop
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT runtime)

set(icons ${PROJECT_SOURCE_DIR}/app/res/icons)
foreach(size 16 32 48 64 128 256)
    install(FILES ${icons}/fylora-${size}.png RENAME fylora.png
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps COMPONENT runtime)
endforeach()
install(FILES ${icons}/fylora.svg
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT runtime)

configure_file(org.fylora.Fylora.metainfo.xml.in org.fylora.Fylora.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.fylora.Fylora.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT runtime)

configure_file(fylora.1 fylora.1 @ONLY)
add_custom_command(OUTPUT fylora.1.gz
    COMMAND gzip -9n -c fylora.1 > fylora.1.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/fylora.1
    COMMENT "Compressing the manual page")
add_custom_target(fylora_manual ALL DEPENDS fylora.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/fylora.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
