#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace torva::test
{
/** True when two images have the same size and the same pixel bytes. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), static_cast<std::size_t> (da.width * da.pixelStride)) != 0)
            return false;

    return true;
}
} // namespace torva::test
