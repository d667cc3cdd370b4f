# Warnings for our own targets only; Qt's headers are system headers.
function(kv_warnings target)
  # -Winvalid-pch: a precompiled header that silently goes unused only slows the build.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Winvalid-pch)
  if(KV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
