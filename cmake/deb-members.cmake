# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# A .deb is an ar archive of debian-binary, control.tar.gz and data.tar.gz;
# cpack gives each member the mode of the file it wrote it from, which is the
# builder's umask's. They are made 0644, as dpkg-deb makes them, so that the
# package does not depend on the umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  file(SIZE "${package}" size)
  # After the magic, each member: a 60-byte header (name 16, time 12, owner 6,
  # group 6, mode 8, size 10, then "`\n"), and its data, padded to an even
  # length.
  set(header 8)
  while(header LESS size)
    file(READ "${package}" fields OFFSET ${header} LIMIT 60)
    string(LENGTH "${fields}" length)
    string(SUBSTRING "${fields}" 48 12 tail)
    if(NOT length EQUAL 60 OR NOT tail MATCHES "^([0-9]+) *`\n$")
      message(FATAL_ERROR "${package}: no member header at byte ${header}")
    endif()
    set(member_size ${CMAKE_MATCH_1})
    math(EXPR mode "${header} + 40")
    execute_process(COMMAND printf "100644  "
      COMMAND dd "of=${package}" bs=1 seek=${mode} conv=notrunc status=none
      COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + (${member_size} + 1) / 2 * 2")
  endwhile()
endforeach()
