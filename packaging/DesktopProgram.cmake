# Fylora as a desktop program: the executable, its menu entry and icons, its
# AppStream description and its manual page.

fylora_install_program(fylora)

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

fylora_install_manual(fylora.1)
