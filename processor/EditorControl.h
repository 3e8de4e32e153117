#pragma once

namespace juce
{
class Component;
}

// What the processor asks of the instrument's own editor. The editor lives in the interface
// library, which the processor does not link: the editor implements this interface, the
// processor finds it on its active editor, and the editor itself comes from the factory that
// the plug-in and standalone targets install (ZorAudioProcessor::setEditorFactory).
// All calls are made on the message thread.
class ZorEditorControl
{
public:
    virtual ~ZorEditorControl() = default;

    // Shows the desktop view (true) or the mobile view (false).
    virtual void switchView (bool desktop) = 0;
    // Sizes the editor for desktop size 1..5 or mobile size 1..2.
    virtual void applyDesktopViewSize (int size) = 0;
    virtual void applyMobileViewSize (int size) = 0;
    // A size restored from a saved state; the editor applies it shortly after, on its timer.
    virtual void setPendingSize (int width, int height) = 0;
    // The main view the editor shows now; every panel and alert goes over it.
    virtual juce::Component* getCurrentView() = 0;
};
