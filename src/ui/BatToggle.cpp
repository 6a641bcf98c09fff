#include "ui/BatToggle.h"

#include "ui/PopupClick.h"
#include "ui/Realism.h"
#include "ui/ToggleArt.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace torva::ui
{
BatToggle::BatToggle() : juce::Button (juce::String()) {}

void BatToggle::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e.mods))
        return;

    juce::Button::mouseDown (e);
}

void BatToggle::mouseUp (const juce::MouseEvent& e)
{
    if (isPopupClick (e.mods))
        return;

    juce::Button::mouseUp (e);
}

float BatToggle::renderScale (float p) noexcept
{
    // The 0.01 keeps a scale a hair above a quarter (from float arithmetic)
    // from jumping to the next quarter. NaN fails the comparison below and
    // comes out as 1.
    const auto s = std::ceil (4.0f * p - 0.01f) / 4.0f;
    return s >= 1.0f ? std::min (s, 8.0f) : 1.0f;
}

juce::String BatToggle::cacheKey (bool on, float scale)
{
    return juce::String ("toggle/") + (on ? "up@" : "down@") + juce::String (scale);
}

void BatToggle::paintButton (juce::Graphics& g, bool, bool)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto on = getToggleState();
    const auto s = renderScale (g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto key = cacheKey (on, s);
    auto& cache = realism::imageCache();

    juce::Image image;

    if (const auto found = cache.find (key); found != cache.end())
        image = found->second;

    if (image.isNull())
    {
        // The 30 × 58 art fills the 34-pixel width at the render scale.
        const auto k = s * 34.0f / 30.0f;
        image = realism::blankImage (static_cast<int> (std::lround (30.0f * k)),
                                     static_cast<int> (std::lround (58.0f * k)));
        {
            juce::Graphics art (image);
            art.addTransform (juce::AffineTransform::scale (k));
            drawToggleArt (art, on);
        }

        // One scale per state: drop this state's pictures at other scales.
        const auto stem = key.upToFirstOccurrenceOf ("@", true, false);
        for (auto it = cache.begin(); it != cache.end();)
            it = it->first.startsWith (stem) ? cache.erase (it) : std::next (it);

        cache[key] = image;
    }

    g.drawImageTransformed (image, juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (image.getWidth()),
                                                                 static_cast<float> (getHeight()) / static_cast<float> (image.getHeight())));
}
} // namespace torva::ui
