// Test entry point: every test process gets its own temporary home folder (so
// nothing touches the real user folders, and process-wide statics start
// fresh) and a JUCE message manager for timers, async calls and broadcasts.

#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    torva::test::installTemporaryHome();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    torva::test::removeTemporaryHome();
    return result;
}
