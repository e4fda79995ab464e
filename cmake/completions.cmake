# The completion scripts of a program built on the frame, from the templates
# under completions/: the program's name goes where they say @PROG@, in the
# names of their functions and variables as in the command they ask.
#
#   mnem_completion_scripts(NAME FOLDER)
#
# writes FOLDER/NAME.bash, FOLDER/_NAME (zsh), FOLDER/NAME.fish,
# FOLDER/NAME.elv and FOLDER/NAME.nu when CMake configures, and again when a
# template changes. NAME must be a word that every shell takes as part of a
# function's or variable's name, and that no shell reads specially in a
# pattern: a letter, then letters, digits and underscores.
set(MNEM_COMPLETION_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/../completions)

function(mnem_completion_scripts name folder)
  if(NOT name MATCHES "^[A-Za-z][A-Za-z0-9_]*$")
    message(FATAL_ERROR "mnem_completion_scripts: '${name}' is not a program name the scripts "
      "can carry (a letter, then letters, digits and underscores)")
  endif()
  set(PROG ${name})
  foreach(pair IN ITEMS bash:${name}.bash zsh:_${name} fish:${name}.fish elv:${name}.elv nu:${name}.nu)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 shell)
    list(GET pair 1 script)
    configure_file(${MNEM_COMPLETION_TEMPLATES}/template.${shell} ${folder}/${script} @ONLY)
  endforeach()
endfunction()
