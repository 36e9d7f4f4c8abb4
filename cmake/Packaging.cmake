# `make package`: a Debian package of the desktop app, made by CPack from the
# install rules (the program, its git lookup helper, its desktop entry, its
# icons and its AppStream metainfo; see src/shell/CMakeLists.txt and
# src/gitlookup/CMakeLists.txt).

# Only the desktop app is packaged: without it there is nothing to install.
if(NOT TARGET tessary)
  return()
endif()

# Local builds carry a stand-in address; a published package sets its own.
set(TESSARY_PACKAGE_MAINTAINER "Tessary developers <tessary@localhost>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TESSARY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Find and edit the .env files of your projects")
# Debian shows the long description as written: lines kept under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tessary finds every .env file under a folder and shows them grouped by"
  "project. It edits one file at a time, in a table whose values stay hidden"
  "until shown or as raw text, lists the variables changed since the file was"
  "read, and saves atomically, optionally keeping a time-stamped backup.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build carries debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tessary_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is computed by dpkg-shlibdeps from the libraries the programs link,
# so it follows the build machine's GTK, WebKitGTK, libgcrypt, libgit2 and
# Brotli.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
