# Compiler settings shared by every target of our own.
#
# Results must not depend on the compiler's choice of fused multiply-add or on
# the build machine's vector unit, so no fast-math, no -march=native, and
# contraction off. SSE2 is the x86-64 baseline and needs no flag.

add_library(torva_flags INTERFACE)
target_compile_options(torva_flags INTERFACE -ffp-contract=off)

# Warnings are errors in our own code only: JUCE's headers come in as system
# headers (see TorvaJuce.cmake) so that they never trip these.
add_library(torva_warnings INTERFACE)
target_compile_options(torva_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Wunused -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion
    -Wformat=2 -Wimplicit-fallthrough -Werror)

if(TORVA_SANITIZE)
    list(JOIN TORVA_SANITIZE "," torva_sanitizers)
    add_library(torva_sanitize INTERFACE)
    target_compile_options(torva_sanitize INTERFACE
        -fsanitize=${torva_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    # -O1, as the sanitizers' own guides advise: with their instrumentation
    # -O2 takes half as long again to compile and finds nothing more. A
    # report needs file and line of each frame, which line tables give; full
    # debug information would add a third to the compile time. (These come
    # after the build type's flags, so they win.)
    target_compile_options(torva_sanitize INTERFACE -O1 -g1)
    target_link_options(torva_sanitize INTERFACE -fsanitize=${torva_sanitizers})
    target_link_libraries(torva_flags INTERFACE torva_sanitize)
endif()
