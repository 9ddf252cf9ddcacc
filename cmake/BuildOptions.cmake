# Warnings and, when SANITIZE is on, the sanitizers, as one interface target
# that every target of the project links privately.
add_library(metaballs_options INTERFACE)
target_compile_options(metaballs_options INTERFACE -Wall -Wextra -Wpedantic)
if(SANITIZE)
  target_compile_options(metaballs_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_definitions(metaballs_options INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(metaballs_options INTERFACE -fsanitize=address,undefined)
endif()
