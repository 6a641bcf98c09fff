// Test entry point: every test process gets its own temporary home folder (so
// nothing touches the real user folders, and process-wide statics start
// fresh) and a JUCE message manager for timers, async calls and broadcasts.

#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

int main (int argc, char** argv)
{
    // JUCE's Linux message queue wakes its loop by writing to a socket pair,
    // and its destructor closes the reading end first: a background thread
    // (an update check, a timer) that posts while the process shuts down can
    // then raise SIGPIPE and end a test process whose tests have passed.
    // A failed write to a closed socket is harmless here; ignore the signal.
    std::signal (SIGPIPE, SIG_IGN);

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
