# What is installed beside the binary (completion scripts, man page), and the
# Debian package made of it all with `cpack -G DEB`.

# Where each shell finds them without configuration. bash-completion looks
# in every folder of XDG_DATA_DIRS (by default /usr/local/share and
# /usr/share); fish too, but only in /usr/share when XDG_DATA_DIRS is unset.
install(FILES completions/mnem.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mnem)
install(FILES completions/mnem.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# Debian's zsh reads /usr/share/zsh/vendor-completions for packages and
# /usr/local/share/zsh/site-functions for local installs, but not
# /usr/share/zsh/site-functions. The prefix is only known when installing:
# cpack installs with /usr.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(mnem_zsh_folder vendor-completions)
  else()
    set(mnem_zsh_folder site-functions)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${mnem_zsh_folder}\"
    TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/completions/_mnem\")
")

# --- elvish and nushell ----------------------------------------------------
# elvish finds modules in elvish/lib under each data folder (XDG_DATA_HOME,
# XDG_DATA_DIRS, by default /usr/local/share and /usr/share); `use mnem` in
# rc.elv loads this one. nushell runs every file of nushell/vendor/autoload
# under the same folders at start-up, after config.nu.
install(FILES completions/mnem.elv
  DESTINATION ${CMAKE_INSTALL_DATADIR}/elvish/lib)
install(FILES completions/mnem.nu
  DESTINATION ${CMAKE_INSTALL_DATADIR}/nushell/vendor/autoload)
# ---------------------------------------------------------------------------

# Man pages are installed compressed, as Debian ships them.
set(mnem_man_page ${PROJECT_BINARY_DIR}/man/mnem.1)
add_custom_command(OUTPUT ${mnem_man_page}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/mnem.1 ${mnem_man_page}
  COMMAND gzip -9 -n -f ${mnem_man_page}
  DEPENDS man/mnem.1
  COMMENT "Compressing the man page"
  VERBATIM)
add_custom_target(mnem_man_page ALL DEPENDS ${mnem_man_page}.gz)
install(FILES ${mnem_man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(MNEM_PACKAGE_MAINTAINER "mnem developers <mnem@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mnem)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "mnem searches and manages the notes of a personal knowledge base, with\n"
  "knowledge-graph search. This package holds the command, its manual page\n"
  "and its completion for bash, zsh and fish.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# Installing into DESTDIR with the real prefix, /usr, rather than into a
# staging prefix lets the install(CODE) rule above see it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MNEM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A static binary depends on nothing; a dynamic one on what it links.
if(NOT MNEM_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
