# The embedded font files, compiled into the generated resource table
# (namespace BinaryData) by JUCE's juceaide. The order of the list is the
# order of BinaryData::namedResourceList, which the theme's face table follows.

set(TORVA_FONT_FILES
    Barlow-Bold.ttf
    Barlow-Regular.ttf
    Barlow-SemiBold.ttf
    BarlowCondensed-Black.ttf
    BarlowCondensed-Bold.ttf
    BarlowCondensed-Regular.ttf
    BarlowCondensed-SemiBold.ttf
    Marcellus-Regular.ttf)

set(torva_font_paths)
foreach(font IN LISTS TORVA_FONT_FILES)
    list(APPEND torva_font_paths "${CMAKE_CURRENT_SOURCE_DIR}/resources/${font}")
endforeach()

juce_add_binary_data(torva_resources
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${torva_font_paths})

# The generated sources are JUCE's, not ours: no warning flags, but the same
# position-independent code as the library that links them into the plug-ins.
set_target_properties(torva_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
