// The knob's drawing: the cached cap picture and the pointer over it.

#include "ui/Knob.h"

#include "model/NearlyEqual.h"
#include "ui/KnobArt.h"
#include "ui/Realism.h"

namespace torva::ui
{
void Knob::paint (juce::Graphics& g)
{
    const auto rs = knobart::renderScale (g.getInternalContext().getPhysicalPixelScaleFactor());
    // Without a callback the cap uses era 1, which applies no grading.
    const auto era = currentEra ? currentEra() : 1;

    // Radius, light and id aren't compared, so changing them alone keeps the old picture.
    const auto upToDate = capImage.isValid() && model::nearlyEqual (capImageScale, rs) && capImageEra == era;

    if (! upToDate)
    {
        capImageScale = rs;
        capImageEra = era;

        const auto lighting = knobart::capLighting (lightPos);
        // Knobs with equal keys share one picture; copying a juce::Image shares its pixels.
        const auto key = realism::cacheKey (era, rs, knobart::capName (radius, lighting, knobId));
        auto& cache = realism::imageCache();

        if (const auto found = cache.find (key); found != cache.end())
        {
            capImage = found->second;
        }
        else
        {
            // Computed once per key and process; later paints only draw it.
            const auto picture = knobart::renderCap (radius, rs, lighting, knobId, era);
            realism::cacheStore (key, picture);
            capImage = picture;
        }
    }

    const auto centre = getLocalBounds().toFloat().getCentre();

    if (capImage.isValid() && capImage.getWidth() > 0)
    {
        // Divides by the real width because the side was rounded up, so the cap keeps its exact
        // size: radius 20 with 114 pixels gives 76 / 114 = 0.667.
        const auto k = 3.8f * radius / static_cast<float> (capImage.getWidth());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (capImage, juce::AffineTransform::scale (k).translated (centre.x - 1.9f * radius,
                                                                                        centre.y - 1.9f * radius));
    }

    // Kept out of the cached picture, so turning the knob never renders a new cap.
    knobart::drawPointer (g, centre, radius, knobart::pointerAngle (currentTravel()));
}
} // namespace torva::ui
