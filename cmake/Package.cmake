# The Debian package of both viewers, made by cpack -G DEB in the build
# directory: programs stripped as Debian strips them, their runtime
# libraries found by dpkg-shlibdeps, the Wayland platform recommended beside
# the X11 one that Qt's GUI library carries, a screensaver framework
# suggested, and the copyright and changelog Debian expects.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME metaballs)
set(CPACK_PACKAGE_VENDOR "Metaballs developers")
set(CPACK_PACKAGE_CONTACT "Metaballs developers <metaballs@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated metaballs in two desktop viewers")
set(CPACK_PACKAGE_DESCRIPTION
    "Two small viewers animate metaballs: moving blobs whose fields of influence\n"
    "add up, so that the blobs merge smoothly where they come close.\n"
    "\n"
    "orlume draws eight blobs of their own radii as concentric grey bands, as\n"
    "fast as the machine allows. quellet draws eight point blobs in black and\n"
    "white, as outlines or filled shapes, enlarged four times at up to ten\n"
    "frames a second.\n"
    "\n"
    "Both also run as X11 screensaver programs: XScreenSaver and MATE's\n"
    "screensaver can show them in place of the desktop. They can draw as the\n"
    "desktop's live background, below every window, and as an idle-time\n"
    "overlay over every window until the first input, which a screen locker\n"
    "started after it always shows over, on X11 and on Wayland.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/metaballs)
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES packaging/copyright ${changelog} DESTINATION ${doc_dir})
# The same tree makes the same package, byte for byte: every date in it is
# the changelog's, which cpack takes from SOURCE_DATE_EPOCH.
set(changelog_source ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_source})
execute_process(COMMAND dpkg-parsechangelog -l ${changelog_source} -S Timestamp
                OUTPUT_VARIABLE changelog_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE parsed ERROR_QUIET)
if(parsed EQUAL 0)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/PackageDates.cmake)
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "set(ENV{SOURCE_DATE_EPOCH} ${changelog_time})\n")
else()
  message(STATUS "dpkg-parsechangelog is missing: the package's dates are the build's")
endif()
include(CPack)
