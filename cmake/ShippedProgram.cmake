# tsl_mark_shipped_program(<target>): the header flags that Microsoft's
# checks of desktop programs (BinSkim's binary rules) read: relocatable and
# randomised (ASLR), no execution of data (NX), aware of terminal servers,
# and, for i686, marked as registering no SEH handler at all. GCC cannot
# write SafeSEH tables; the mark is true only because nothing in the image
# registers a handler (docs/libraries.md says how that is known, and
# scripts/check-release.sh checks it on every release build).
function(tsl_mark_shipped_program target)
  target_link_options(${target} PRIVATE -Wl,--dynamicbase -Wl,--nxcompat -Wl,--tsaware)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${target} PRIVATE -Wl,--no-seh)
  endif()
endfunction()
