// Creating the editor: the moment the update check and the first-run guide
// hang on.

#include "processor/PluginProcessor.h"

#include "editor/QuitOnTerminate.h"
#include "editor/TorvaEditor.h"
#include "processor/OnlineChecker.h"

juce::AudioProcessorEditor* TorvaProcessor::createEditor()
{
    auto* editor = new TorvaEditor (*this);

    // The editor may start anything the timer picks up, and a sleeping
    // timer would not answer it at all.
    wakeTimer();

    // At most one automatic check per process, however many editors open;
    // the checker keeps its own daily limit as well.
    torva::online::UpdateChecker::instance().checkIfDue();

    editor->maybeShowFirstRunGuide();

    if (wrapperType == wrapperType_Standalone)
        torva::editor::quitOnTerminationSignal();

    return editor;
}

bool TorvaProcessor::hasEditor() const
{
    return true;
}
