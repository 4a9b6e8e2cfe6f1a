# What every installed program of the package shares: the executable with its
# search path for Venloc, and a manual page.

file(RELATIVE_PATH lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(system_lib_dirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES} ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})

# The installed program finds Venloc beside it through a search path relative to
# itself, so an installation can live under any prefix or staging folder. Where the
# library lands in a folder the dynamic linker searches anyway (a Debian package
# installs below /usr), the search path is removed again: a distribution's
# binaries must not carry one.
function(fylora_install_program target)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${lib_from_bin}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    install(CODE "
        set(system_lib_dirs \"${system_lib_dirs}\")
        list(FIND system_lib_dirs \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\" system_index)
        if(system_index GREATER -1)
            file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\")
        endif()
    " COMPONENT runtime)
endfunction()

# A manual page of section 1 from page (a file here, its version filled in),
# compressed as Debian asks.
function(fylora_install_manual page)
    configure_file(${page} ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND gzip -9n -c ${page} > ${page}.gz
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}
        COMMENT "Compressing the manual page ${page}")
    string(REPLACE "." "_" manual_target "${page}")
    add_custom_target(${manual_target}_manual ALL DEPENDS ${page}.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endfunction()
