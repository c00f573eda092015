# qelvan_set_warnings(TARGET): the project's warnings on one of its own
# targets (foreign code compiled into the tree keeps its own). CI builds turn
# them into errors with QELVAN_WERROR (the presets do).
option(QELVAN_WERROR "Treat compiler warnings as errors" OFF)

function(qelvan_set_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
      $<$<BOOL:${QELVAN_WERROR}>:-Werror>)
  endif()
endfunction()
