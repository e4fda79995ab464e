# Manual pages written at build time from a program's command tree
# (src/cli/manual.h), by a small program of its own linked with the tree.
#
#   mnem_manual(TARGET GENERATOR program FOLDER dir PAGES page... [FRAGMENTS file.roff...]
#               [COMPRESS])
#
# runs GENERATOR into FOLDER, emptied first so that a command taken out
# leaves no page behind; PAGES are the pages the build waits for (there may
# be more). The date is the release's and the version the project's, so the
# same source writes the same pages. With COMPRESS, every page is also
# gzipped beside itself (gzip -n: no name, no time), as Debian ships them.
function(mnem_manual target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "COMPRESS" "GENERATOR;FOLDER" "PAGES;FRAGMENTS")
  set(outputs "")
  foreach(page IN LISTS arg_PAGES)
    list(APPEND outputs ${arg_FOLDER}/${page}.1)
    if(arg_COMPRESS)
      list(APPEND outputs ${arg_FOLDER}/${page}.1.gz)
    endif()
  endforeach()
  set(compress "")
  if(arg_COMPRESS)
    set(compress COMMAND sh -c "gzip -9 -n -k -f \"$0\"/*.1" ${arg_FOLDER})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${arg_FOLDER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_FOLDER}
    COMMAND ${arg_GENERATOR} ${arg_FOLDER} ${PROJECT_VERSION} ${MNEM_RELEASE_DATE} ${arg_FRAGMENTS}
    ${compress}
    DEPENDS ${arg_GENERATOR} ${arg_FRAGMENTS}
    COMMENT "Writing the manual pages of ${arg_GENERATOR}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
