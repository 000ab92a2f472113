# tsl_split_debug_info(<target>): in a release build, the program's debug
# information goes beside it (<name>.exe.debug), and the stripped program
# names it by a debug link, so that a crash from a customer's machine can
# still be read. objcopy stamps the time into what it writes unless given one.
function(tsl_split_debug_info target)
  if(NOT TSL_RELEASE)
    return()
  endif()
  set(program ${target}.exe)
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${program} ${program}.debug
    COMMAND ${objcopy} --strip-all ${program}
    COMMAND ${objcopy} --add-gnu-debuglink=${program}.debug ${program}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
endfunction()
