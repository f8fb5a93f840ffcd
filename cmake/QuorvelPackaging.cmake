# The Debian package that `make package` builds: install rules for the program, its desktop entry,
# icons, metainfo, manual page, user unit and Debian documents, and CPack's DEB settings.

set(QUORVEL_APPLICATION_ID "com.tessmark.Quorvel")
set(QUORVEL_PACKAGE_MAINTAINER "Tessmark <quorvel@tessmark.com>" CACHE STRING "Maintainer field of the Debian package")
set(QUORVEL_PACKAGE_HOMEPAGE "https://tessmark.com/quorvel" CACHE STRING "Homepage field of the Debian package")
set(QUORVEL_ICON_SIZES 16 22 24 32 48 64 128 256)

set(quorvel_packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(quorvel_packaging_binary ${PROJECT_BINARY_DIR}/packaging)
set(quorvel_application_icon ${PROJECT_SOURCE_DIR}/src/ui/symbols/QuorvelAppIcon.svg)

# The newest changelog entry names the package's version; it must be this build's, so the Debian
# revision is read from it rather than kept in a second place. The revision is a vendor's
# (0tessmark1): the package is not built for Debian's archive, and sorting below Debian's own "-1"
# lets an official package of the same version replace it.
file(STRINGS ${quorvel_packaging_source}/changelog quorvel_changelog_head LIMIT_COUNT 1)
if(NOT quorvel_changelog_head MATCHES "^quorvel \\(([^)]+)-([^)-]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line is not 'quorvel (VERSION-REVISION) …'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog describes ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
                      "add an entry for ${PROJECT_VERSION}")
endif()
set(QUORVEL_DEBIAN_REVISION ${CMAKE_MATCH_2})

# Generated files: PNG icons drawn from the SVG, and the documents Debian wants compressed with
# gzip -9n (no name or time inside, so the same input gives the same bytes).
set(quorvel_package_files)
foreach(size IN LISTS QUORVEL_ICON_SIZES)
  set(png ${quorvel_packaging_binary}/icons/${size}x${size}/${QUORVEL_APPLICATION_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${quorvel_packaging_binary}/icons/${size}x${size}
    COMMAND quorvel_icon_renderer ${quorvel_application_icon} ${png} ${size}
    DEPENDS quorvel_icon_renderer ${quorvel_application_icon}
    COMMENT "Drawing the ${size}×${size} application icon"
    VERBATIM)
  list(APPEND quorvel_package_files ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

function(quorvel_gzip_document source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
quorvel_gzip_document(${quorvel_packaging_source}/changelog ${quorvel_packaging_binary}/changelog.Debian.gz)
quorvel_gzip_document(${quorvel_packaging_source}/quorvel.1 ${quorvel_packaging_binary}/quorvel.1.gz)
list(APPEND quorvel_package_files
  ${quorvel_packaging_binary}/changelog.Debian.gz ${quorvel_packaging_binary}/quorvel.1.gz)

# Resolve every symbol at start so the relocation table can be read-only for the whole run.
target_link_options(quorvel PRIVATE LINKER:-z,relro,-z,now)

# Not part of the ordinary build: `make package` builds it with the program before CPack runs.
add_custom_target(quorvel_package_files DEPENDS ${quorvel_package_files})

# A stripped install (CPack's) also drops the compiler's notes, as Debian's own packages do; the
# program's install rule has run by now.
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND objcopy --remove-section=.comment "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/quorvel"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
]])
install(FILES ${quorvel_packaging_source}/quorvel.desktop
  DESTINATION share/applications RENAME ${QUORVEL_APPLICATION_ID}.desktop)
install(FILES ${quorvel_application_icon}
  DESTINATION share/icons/hicolor/scalable/apps RENAME ${QUORVEL_APPLICATION_ID}.svg)
install(FILES ${quorvel_packaging_source}/${QUORVEL_APPLICATION_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${quorvel_packaging_binary}/quorvel.1.gz DESTINATION share/man/man1)
# Not the multiarch library folder: systemd looks for user units in lib/systemd/user only.
install(FILES ${quorvel_packaging_source}/quorvel.service DESTINATION lib/systemd/user)
install(FILES ${quorvel_packaging_source}/copyright ${quorvel_packaging_binary}/changelog.Debian.gz
  DESTINATION share/doc/quorvel)

# CPack builds the package from the targets above; building everything first would build the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR Tessmark)
set(CPACK_PACKAGE_CONTACT ${QUORVEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVEL_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVEL_PACKAGE_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "files each download into a folder for the day it arrived")
# Lines of the extended description as Debian wants them: under 80 columns, joined by newlines.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorvel keeps the Downloads folder in order. It waits until each new"
  "download is complete and files it into a folder for the day it arrived,"
  "and moves older days into month and year folders as they age. A file is"
  "never overwritten, folders extracted from archives are filed whole, and"
  "every filing is kept in a searchable history."
  "It runs with a tray icon on a desktop, or headless as a systemd user"
  "service.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SVG plugin draws the icons, the
# platform plugins show the tray application, and the days of local time come from the time zone
# database (without it a minimal system has no valid local date); xdg-open is the file manager
# fallback.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins, tzdata")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
