# Warnings, hardening and, when SANITIZE is on, the sanitizers, as one
# interface target that every target of the project links privately.
add_library(metaballs_options INTERFACE)
target_compile_options(metaballs_options INTERFACE -Wall -Wextra -Wpedantic)

# Hardened as Debian's defaults build programs: a strong stack protector,
# fortified C library calls where the build optimises, position-independent
# executables, and relocations resolved at start and then made read-only.
# Off only to measure what it costs (bench/hardening.sh).
option(HARDENING "Build hardened as Debian builds programs" ON)
if(HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  target_compile_options(metaballs_options INTERFACE -fstack-protector-strong -Wformat -Werror=format-security)
  target_link_options(metaballs_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()

if(SANITIZE)
  # The sanitizers check the calls themselves; fortified ones would hide them.
  target_compile_options(metaballs_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_definitions(metaballs_options INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(metaballs_options INTERFACE -fsanitize=address,undefined)
elseif(HARDENING)
  target_compile_definitions(metaballs_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
