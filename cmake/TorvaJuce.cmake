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

add_library(torva_juce STATIC)
target_link_libraries(torva_juce PRIVATE
    juce::juce_audio_utils juce::juce_dsp juce::juce_cryptography
    juce::juce_recommended_config_flags)
target_compile_definitions(torva_juce PUBLIC ${TORVA_JUCE_CONFIG})
target_compile_options(torva_juce PRIVATE -ffp-contract=off -w)

# ThreadSanitizer sees a race only where both sides are instrumented: the
# framework's threads, locks and atomics must be compiled with it too.
if(TORVA_SANITIZE MATCHES "thread")
    target_link_libraries(torva_juce PRIVATE torva_sanitize)
endif()

# In the sanitizer builds line tables are enough for the framework's frames
# in a report; full debug information would double its compile time.
if(TORVA_SANITIZE)
    target_compile_options(torva_juce PRIVATE -g1)
endif()
target_include_directories(torva_juce SYSTEM PUBLIC
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_JUCE_MODULE_PATH>)
set_target_properties(torva_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

find_package(PkgConfig REQUIRED)
pkg_check_modules(TORVA_SYSLIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig alsa libcurl libpng libjpeg)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
target_link_libraries(torva_juce PUBLIC
    PkgConfig::TORVA_SYSLIBS ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)
