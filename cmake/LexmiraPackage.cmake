# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh) builds
# lexmira_<version>_<arch>.deb from the install rules, its dependencies computed from the
# binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexmira)
set(CPACK_PACKAGE_VENDOR Lexmira)
set(CPACK_PACKAGE_CONTACT "Lexmira developers <dev@lexm.test>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://lexm.test/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for Russian explanatory dictionaries")
# The long description as Debian shows it: lines within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Three dictionaries, each a program of its own with a menu entry. Type a word
and, on every keystroke, the viewer selects the first headword that begins with
it and shows its article; double-click a word in an article to look that word
up. The package holds a sample of each dictionary, and the tools that compile
a dictionary source into a viewer's data and look words up from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The viewer's layout is drawn for Arial's metrics, and the toolkit's own texts are Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
