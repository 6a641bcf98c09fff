# JUCE's module targets are interface libraries that add the module sources to
# every target linking them, which would compile the whole framework once per
# executable. Instead the modules are compiled once, here, into one static
# library; everything else gets only the headers, the configuration macros and
# the system libraries.

set(TORVA_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats
    juce_audio_processors juce_audio_utils juce_dsp juce_cryptography)

# The configuration must be identical in every translation unit that includes
# a JUCE header, so it travels as a PUBLIC definition of the library.
set(TORVA_JUCE_CONFIG
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_JACK_CLIENT_NAME="TORVA-52"
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

foreach(module IN LISTS TORVA_JUCE_MODULES)
    list(APPEND TORVA_JUCE_CONFIG JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# The framework's faults that we mend: patched copies of the modules they are
# in replace Debian's (see TorvaJucePatches.cmake).
include(TorvaJucePatches)

# The signature of the framework library: everything its objects depend on
# apart from the optimisation level and the debug information, which do not
# change what one object expects of another. The patch set is part of it, so
# that no build links a library patched differently.
string(TOUPPER "${CMAKE_BUILD_TYPE}" torva_build_type)
if(" ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${torva_build_type}} " MATCHES " -DNDEBUG ")
    set(torva_juce_assertions off)
else()
    set(torva_juce_assertions on)
endif()
# ThreadSanitizer sees a race only where both sides are instrumented: the
# framework's threads, locks and atomics must be compiled with it too. The
# other sanitizers check our code and need nothing of the framework's.
if(TORVA_SANITIZE MATCHES "thread")
    set(torva_juce_instrumentation thread)
else()
    set(torva_juce_instrumentation none)
endif()
get_target_property(torva_juce_module_path juce::juce_core INTERFACE_JUCE_MODULE_PATH)
string(JOIN "\n" torva_juce_signature
    "compiler: ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_CXX_COMPILER}"
    "framework: ${JUCE_VERSION} ${torva_juce_module_path}"
    "patches: ${torva_patch_set}"
    "configuration: ${TORVA_JUCE_CONFIG}"
    "flags: ${CMAKE_CXX_FLAGS}"
    "assertions: ${torva_juce_assertions}"
    "instrumentation: ${torva_juce_instrumentation}"
    "")

# Compiling the framework is the largest single step of a build. A build
# whose framework library would come out the same as another build's links
# that one instead: TORVA_SHARED_JUCE_FROM names the other build's directory.
# Each build records its library's signature beside it once the library is
# built; a build that asks to share compiles its own unless the signatures
# match.
set(TORVA_SHARED_JUCE_FROM "" CACHE PATH
    "Build directory whose framework library this build links when compiled alike")
set(torva_juce_library_name
    "${CMAKE_STATIC_LIBRARY_PREFIX}torva_juce${CMAKE_STATIC_LIBRARY_SUFFIX}")
set(torva_juce_shared_library "")
if(TORVA_SHARED_JUCE_FROM)
    set(their_signature "${TORVA_SHARED_JUCE_FROM}/torva_juce.signature")
    set(their_library "${TORVA_SHARED_JUCE_FROM}/${torva_juce_library_name}")
    if(NOT EXISTS "${their_signature}" OR NOT EXISTS "${their_library}")
        message(STATUS "Framework library: compiled here (${TORVA_SHARED_JUCE_FROM} has not built one)")
    else()
        file(READ "${their_signature}" their_text)
        if(their_text STREQUAL torva_juce_signature)
            set(torva_juce_shared_library "${their_library}")
            message(STATUS "Framework library: shared with ${TORVA_SHARED_JUCE_FROM}")
        else()
            message(STATUS "Framework library: compiled here (${TORVA_SHARED_JUCE_FROM} compiled it differently)")
        endif()
    endif()
endif()

if(torva_juce_shared_library)
    add_library(torva_juce STATIC IMPORTED GLOBAL)
    set_target_properties(torva_juce PROPERTIES IMPORTED_LOCATION "${torva_juce_shared_library}")
    set(torva_juce_scope INTERFACE)
else()
    add_library(torva_juce STATIC)
    set(torva_juce_scope PUBLIC)
    target_link_libraries(torva_juce PRIVATE
        juce::juce_audio_utils juce::juce_dsp juce::juce_cryptography
        juce::juce_recommended_config_flags)
    target_compile_options(torva_juce PRIVATE -ffp-contract=off -w)
    if(torva_juce_instrumentation STREQUAL "thread")
        target_link_libraries(torva_juce PRIVATE torva_sanitize)
    endif()
    # In the sanitizer builds line tables are enough for the framework's
    # frames in a report; full debug information would double its compile
    # time.
    if(TORVA_SANITIZE)
        target_compile_options(torva_juce PRIVATE -g1)
    endif()
    set_target_properties(torva_juce PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

    # The signature is recorded only once a library built with it exists, and
    # a stale one is removed at once, so that no other build shares a library
    # compiled differently.
    set(torva_juce_signature_file "${CMAKE_BINARY_DIR}/torva_juce.signature")
    set(torva_juce_signature_next "${CMAKE_BINARY_DIR}/torva_juce.signature.next")
    file(WRITE "${torva_juce_signature_next}" "${torva_juce_signature}")
    if(EXISTS "${torva_juce_signature_file}")
        file(READ "${torva_juce_signature_file}" torva_juce_recorded)
        if(NOT torva_juce_recorded STREQUAL torva_juce_signature)
            file(REMOVE "${torva_juce_signature_file}")
        endif()
    endif()
    add_custom_command(TARGET torva_juce POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different
            "${torva_juce_signature_next}" "${torva_juce_signature_file}"
        VERBATIM)
endif()

# The patched modules' folder comes before Debian's on every include path: in
# the library's own compile as a plain folder, since the module targets add
# Debian's as one, and for everything that includes the framework's headers.
# The patch set is a definition as well: a compiler cache keyed on the headers
# a source saw before would otherwise miss one that a new patch places ahead.
target_compile_definitions(torva_juce ${torva_juce_scope} ${TORVA_JUCE_CONFIG}
    TORVA_JUCE_PATCH_SET="${torva_patch_set}")
target_include_directories(torva_juce SYSTEM BEFORE INTERFACE "${torva_patched_modules}")
if(NOT torva_juce_shared_library)
    target_include_directories(torva_juce BEFORE PRIVATE "${torva_patched_modules}")
endif()
target_include_directories(torva_juce SYSTEM ${torva_juce_scope} "${torva_juce_module_path}")

find_package(PkgConfig REQUIRED)
pkg_check_modules(TORVA_SYSLIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig alsa libcurl libpng libjpeg)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
target_link_libraries(torva_juce ${torva_juce_scope}
    PkgConfig::TORVA_SYSLIBS ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)
