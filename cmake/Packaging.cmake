# A Debian package of the installation: `cpack` in the build folder writes
# postlyne_<version>_<arch>.deb, which installs under /usr whatever prefix the build was
# configured with (the programs find their files relative to themselves). The libraries
# it needs are found by dpkg-shlibdeps; what Qt loads as plugins is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME postlyne)
set(CPACK_PACKAGE_VENDOR "The Postlyne developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "off-line mail companion for the WAOL desktop client")
# One line of the description to a list item, so that none is longer than Debian's 80.
set(postlyne_description
  "Postlyne lets you write letters off line and hands them to the desktop client"
  "of the WAOL online service when you log on: it types every queued letter into"
  "the client, copies the letters you read on line back into its own windows,"
  "archives sent and received mail and keeps address lists. Several screen names"
  "with their own preferences share one installation.")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION ${postlyne_description})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Postlyne developers <developers@postlyne.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://postlyne.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help engine keeps its index in SQLite through a Qt plugin, which no linker sees.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
# The client is a Windows program.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
