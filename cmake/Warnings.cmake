# Warnings for the project's own code. JUCE's module sources are compiled into the same
# targets, so the JUCE-facing targets take these per source file instead of per target.
set(TARNWICK_WARNING_FLAGS
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wimplicit-fallthrough)

add_library(tarnwick_warnings INTERFACE)
target_compile_options(tarnwick_warnings INTERFACE ${TARNWICK_WARNING_FLAGS})

# Adds sources of our own to a target that also compiles JUCE, with our warnings on them only.
function(tarnwick_add_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${TARNWICK_WARNING_FLAGS}")
endfunction()
