# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
# cpack gives every file, folder and archive member in a package the time
# SOURCE_DATE_EPOCH, when that is set, and writes no time into its gzip
# headers: the time is the release's (cmake/install.cmake), unless the caller
# gives another.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_MNEM_SOURCE_DATE_EPOCH})
endif()
