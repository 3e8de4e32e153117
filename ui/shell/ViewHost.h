#pragma once

#include "processor/EditorControl.h"
#include "processor/ZorAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What a view, a panel or a page asks of the editor that shows it: the panels that lie over
// the view shown (program browser, settings, program comment) and full screen. The editor
// (ui/app) implements it; the views reach it through their processor, so nothing below the
// editor includes it. Message thread only.
class ViewHost : public ZorEditorControl
{
public:
    // The processor's open editor when it shows the instrument's views; null otherwise (no
    // editor open, or a test that shows a view on its own).
    static ViewHost* of (ZorAudioProcessor& processor)
    {
        return dynamic_cast<ViewHost*> (processor.getActiveEditor());
    }

    // Opens (show) or closes the program browser of the view shown. Opening while one is
    // open does nothing.
    virtual void showProgramList (bool show, bool writeMode) = 0;
    // Opens the settings panel (replacing an open one) or closes it.
    virtual void showSettings (bool show) = 0;
    // Opens the program comment panel (an open one stays) or closes it.
    virtual void showInfo (bool show) = 0;
    // Closes `panel` when it is the settings or the comment panel the editor has open; any
    // other component is left alone. The panel is deleted: the caller touches nothing of it
    // afterwards.
    virtual void dismissPanel (juce::Component& panel) = 0;

    // Kiosk-mode full screen; only in the standalone application.
    virtual void setFullScreen (bool on) = 0;
    virtual bool isFullScreen() const = 0;
};
