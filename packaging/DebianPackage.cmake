# Two Debian packages from one build: fylora (the "runtime" component) and
# libvenloc-dev (the "dev" component). Build them with `cpack -G DEB` in the build
# folder; they install below /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fylora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Fylora developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FYLORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SOURCE fylora)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries each binary links come from dpkg-shlibdeps, and fylora declares
# the library it carries, so that programs built on Venloc depend on it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME fylora)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
# Beyond the linked libraries the window needs a Qt platform plugin to open at all,
# Qt's own Japanese texts for its standard buttons and dialogs, and the Japanese
# font its layout is made for. fcitx5 users need its Qt frontend to type Japanese;
# ibus works through Qt itself.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS fcitx5-frontend-qt6)
# The dynamic linker's cache is renewed through dpkg's ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Fylora")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"batch file renamer with rules and previews (Japanese interface)
Fylora lists the files of a folder tree by extension, cuts every name into
elements at delimiters and composes new names from rules: sequence numbers,
prefixes from folder names, a replaced delimiter string, an output folder
and an order of pieces, with coloured previews. It renames every listed file
in one pass without replacing an existing file, and exports the list as
name.csv.
.
The package also holds libvenloc.so.1, the library that walks its folder trees.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvenloc-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_DEV_DISPLAY_NAME "Venloc development files")
set(CPACK_COMPONENT_DEV_DESCRIPTION
"folder tree walker library of Fylora - development files
Venloc walks a folder tree and lists its folders and the files whose
extension is in a list, as an indented list of names, and answers the folder
path and the size and time of any entry.
.
This package holds the headers, the CMake package (find_package(Venloc)) and
the pkg-config file (venloc).")

include(CPack)
