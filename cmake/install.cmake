# What is installed beside the binary (completion scripts, man page), and the
# Debian package made of it all with `cpack -G DEB`.

# Folders created by the installation are 0755 whatever the umask of whoever
# installs or packages: one that others may write into would let them add,
# say, a script that nushell runs at every start-up.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The release's time, which gives the man page its date and the package all
# its times, so that the same source makes the same package whenever it is
# built: SOURCE_DATE_EPOCH if the caller sets it, else the time of the
# changelog's latest entry (as Debian's package builds take it).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/changelog)
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]*$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '$ENV{SOURCE_DATE_EPOCH}', not a number of seconds")
elseif("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  # The trailer line: " -- name <address>  date".
  file(STRINGS packaging/changelog mnem_release_given REGEX "^ -- .*>  ." LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" mnem_release_given "${mnem_release_given}")
else()
  set(mnem_release_given "@$ENV{SOURCE_DATE_EPOCH}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d "${mnem_release_given}" "+%s %F"
  OUTPUT_VARIABLE mnem_release OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(mnem_release_given STREQUAL "" OR NOT mnem_release MATCHES "^([0-9]+) ([0-9]+-[0-9]+-[0-9]+)$")
  message(FATAL_ERROR "No release time in '${mnem_release_given}' (the date of the latest entry "
    "of packaging/changelog, or @SOURCE_DATE_EPOCH)")
endif()
set(MNEM_SOURCE_DATE_EPOCH ${CMAKE_MATCH_1})
set(MNEM_RELEASE_DATE ${CMAKE_MATCH_2})

# Where each shell finds them without configuration. bash-completion looks
# in every folder of XDG_DATA_DIRS (by default /usr/local/share and
# /usr/share); fish too, but only in /usr/share when XDG_DATA_DIRS is unset.
install(FILES ${PROJECT_BINARY_DIR}/completions/mnem.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mnem)
install(FILES ${PROJECT_BINARY_DIR}/completions/mnem.fish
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
    TYPE FILE FILES \"${PROJECT_BINARY_DIR}/completions/_mnem\")
")

# elvish finds modules in elvish/lib under each data folder (XDG_DATA_HOME,
# XDG_DATA_DIRS, by default /usr/local/share and /usr/share); `use mnem` in
# rc.elv loads this one. nushell runs every file of nushell/vendor/autoload
# under the same folders at start-up, after config.nu.
install(FILES ${PROJECT_BINARY_DIR}/completions/mnem.elv
  DESTINATION ${CMAKE_INSTALL_DATADIR}/elvish/lib)
install(FILES ${PROJECT_BINARY_DIR}/completions/mnem.nu
  DESTINATION ${CMAKE_INSTALL_DATADIR}/nushell/vendor/autoload)

# --- Manual page and package documentation ---------------------------------
# Both are installed compressed, as Debian ships them; gzip -n leaves out the
# name and time, so that the same text makes the same file.
function(mnem_gzip target source)
  get_filename_component(name "${source}" NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzip/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${copy}.gz)
  set(${target}_file ${copy}.gz PARENT_SCOPE)
endfunction()

# The pages are written from mnem's tree by mnem_manual_pages
# (src/manual_main.cpp), mnem(1) with the hand-written sections of
# man/mnem.roff; a page for each command it has, all installed. The header
# has the date of the release; the footer names the version of the project.
include(cmake/manual.cmake)
add_executable(mnem_manual_pages src/manual_main.cpp)
target_link_libraries(mnem_manual_pages PRIVATE mnem_cmd mnem_cli_manual mnem_warnings)
mnem_manual(mnem_man_pages GENERATOR mnem_manual_pages FOLDER ${PROJECT_BINARY_DIR}/man
  PAGES mnem FRAGMENTS ${PROJECT_SOURCE_DIR}/man/mnem.roff COMPRESS)
install(DIRECTORY ${PROJECT_BINARY_DIR}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  FILES_MATCHING PATTERN "*.1.gz")

# Debian's changelog format (the package is native: its version is the
# project's) and a machine-readable copyright file.
mnem_gzip(mnem_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
install(FILES ${mnem_changelog_file} packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- The executable, as packaged ---------------------------------------------
# Stripping (cpack strips; so does `cmake --install --strip`) also drops the
# .comment and .note sections, which nothing reads at run time.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/mnem\" COMMAND_ERROR_IS_FATAL ANY)
  endif()
")
# The package of a static executable says why it is one
# (packaging/lintian-overrides).
if(MNEM_STATIC)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
        TYPE FILE RENAME mnem FILES \"${PROJECT_SOURCE_DIR}/packaging/lintian-overrides\")
    endif()
  ")
endif()

# --- Debian package ------------------------------------------------------------
set(MNEM_PACKAGE_MAINTAINER "mnem developers <mnem@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mnem)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "mnem searches and manages the notes of a personal knowledge base, with\n"
  "knowledge-graph search. This package holds the command, its manual page\n"
  "and its completion for bash, zsh, fish, elvish and nushell.")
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
# The same source makes the same package, whoever builds it, wherever and
# whenever: cpack names root as the owner, adds files and folders in the
# order of their names and takes every time from SOURCE_DATE_EPOCH, which
# cmake/cpack-project.cmake sets to the release's time when the caller does
# not; cmake/deb-members.cmake sets the modes of the .deb's own members.
set(CPACK_MNEM_SOURCE_DATE_EPOCH ${MNEM_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-project.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-members.cmake)
# A static binary depends on nothing; a dynamic one on what it links.
if(NOT MNEM_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
