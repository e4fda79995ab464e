# The programs of generated command trees that bench/tree.sh and the perf
# tests compare: mnem-tree-COUNT is mnem's root with COUNT generated commands
# under it (bench/gen_tree.cmake), in the build folder's bench/.
#
#   include(${PROJECT_SOURCE_DIR}/bench/tree.cmake)
#   mnem_tree_program(1000)

# mnem_tree_program(COUNT [EXCLUDE_FROM_ALL]): the target mnem-tree-COUNT,
# compiled and linked as mnem is (the same options, libraries and linker);
# defined once however many folders ask for it, and built by default when
# one of them asks without EXCLUDE_FROM_ALL.
function(mnem_tree_program count)
  set(target mnem-tree-${count})
  set(excluded FALSE)
  if(ARGV1 STREQUAL "EXCLUDE_FROM_ALL")
    set(excluded TRUE)
  endif()
  if(TARGET ${target})
    if(NOT excluded)
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL FALSE)
    endif()
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/mnem-tree-${count}.cpp)
  set(generator ${PROJECT_SOURCE_DIR}/bench/gen_tree.cmake)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DCOUNT=${count} -DOUTPUT=${source} -P ${generator}
    DEPENDS ${generator}
    COMMENT "Generating the source of ${target}")
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/main.cpp ${source})
  foreach(property COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES)
    get_target_property(value mnem ${property})
    if(value)
      set_property(TARGET ${target} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench
                                             EXCLUDE_FROM_ALL ${excluded})
endfunction()
