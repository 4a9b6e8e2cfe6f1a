# Three Debian packages from one build: libvenloc1 (the "library" component),
# fylora (the "runtime" component) and libvenloc-dev (the "dev" component). Build
# them with `cpack -G DEB` in the build folder; they install below /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fylora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Fylora developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library runtime dev)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FYLORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SOURCE fylora)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries each binary links come from dpkg-shlibdeps, and libvenloc1
# declares the library it carries, so that programs built on Venloc depend on it.
# While the packages are made, libvenloc1 is not installed, so dpkg-shlibdeps
# finds the library in that package's staging folder (named relative to the
# folder it runs in, which is the staging folder of the package being made) and
# has no package for it there; fylora's dependency on libvenloc1 comes from the
# component dependency instead, pinned to this very build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../library${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# The package is named after the library's soname, as Debian asks of a shared
# library, so that a libvenloc.so.2 can one day be installed beside it.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvenloc${VENLOC_SOVERSION})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The dynamic linker's cache is renewed through dpkg's ldconfig trigger. CPack
# also writes a postinst and a postrm that call ldconfig for any library below
# /usr/lib and has no setting to leave them out; they only repeat the trigger's
# work, and lintian warns of them (maintscript-calls-ldconfig).
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)
set(CPACK_COMPONENT_LIBRARY_DISPLAY_NAME "Venloc")
# Both Venloc packages open their description with what the library does.
set(venloc_about
"Venloc walks a folder tree and lists its folders and the files whose
extension is in a list, as an indented list of names, and answers the folder
path and the size and time of any entry.")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
"folder tree walker library of Fylora
${venloc_about}
.
This package holds the shared library libvenloc.so.${VENLOC_SOVERSION}.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME fylora)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
# Beyond the linked libraries the window needs a Qt platform plugin to open at all,
# Qt's own Japanese texts for its standard buttons and dialogs, and the Japanese
# font its layout is made for. fcitx5 users need its Qt frontend to type Japanese;
# ibus works through Qt itself.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS fcitx5-frontend-qt6)
set(CPACK_COMPONENT_RUNTIME_DEPENDS library)
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Fylora")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"batch file renamer with rules and previews (Japanese interface)
Fylora lists the files of a folder tree by extension, cuts every name into
elements at delimiters and composes new names from rules: sequence numbers,
prefixes from folder names, a replaced delimiter string, an output folder
and an order of pieces, with coloured previews. It renames every listed file
in one pass without replacing an existing file, and exports the list as
name.csv.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvenloc-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS library)
set(CPACK_COMPONENT_DEV_DISPLAY_NAME "Venloc development files")
set(CPACK_COMPONENT_DEV_DESCRIPTION
"folder tree walker library of Fylora - development files
${venloc_about}
.
This package holds the headers, the CMake package (find_package(Venloc)) and
the pkg-config file (venloc).")

include(CPack)
