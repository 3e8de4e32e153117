#pragma once

#include "processor/ZorAudioProcessor.h"
#include "ui/shell/MainComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The base of every section page (and of the desktop card view): ties the page's controls
// to host parameters in both directions and turns horizontal drags on the page's background
// into flicks for an optional pager.
//
// Edits: a control's change is sent to its bound host parameter with the host notified
// (knob drags framed by change gestures). Refresh: a parameter change from any thread only
// marks the bindings of that parameter dirty; the processor's program and edited-state
// callbacks trigger the asynchronous update, which reads the dirty parameters into their
// controls on the message thread without notifications, so a refresh never comes back as an
// edit.
//
// Threads: parameterValueChanged may come on any thread (a host's, the audio thread). It
// only sets atomic flags in a list that is complete before the page listens to any
// parameter (bindParameter only appends; initialize starts the listening). Everything else
// runs on the message thread.
//
// Closing: the destructor first stops every callback (processor, parameters, pending
// update, timer); a callback that still arrives meanwhile changes nothing. A page's own
// destructor does the same first (SectionPage::releaseControls), before its class goes.
//
// Of the main view base a page uses the processor registration, the 20 ms timer, the
// asynchronous update, the knob-mode handling and the initialize step; it creates none of
// the base's optional controls.
class IphoneEditorBase : public MainComponentBase,
                         public juce::AudioProcessorParameter::Listener
{
public:
    // How a page reports horizontal drags on its background to its pager.
    class FlickListener
    {
    public:
        virtual ~FlickListener() = default;
        virtual void flickStarted() = 0;
        // dx: horizontal distance from the press point, in pixels.
        virtual void flickMoved(int dx) = 0;
        // velocity: pixels per millisecond over the last tenth of a second, positive to the right.
        virtual void flickEnded(int dx, float velocity) = 0;
    };

    // One bound control. A parameter may have several bindings; a control is looked up by
    // its first one.
    struct ParameterBinding
    {
        ParameterBinding(int index, juce::Component* c) : parameterIndex(index), control(c) {}

        const int parameterIndex;
        std::atomic<bool> dirty { true };
        juce::Component* const control; // not owned
    };

    static constexpr int pageWidth = 568;
    static constexpr int pageHeight = 143;
    static constexpr juce::uint32 backgroundColour = 0xff323e44;

    IphoneEditorBase(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~IphoneEditorBase() override;

    // Appends a binding. Call for every bound control before initialize: the page starts
    // listening to the parameters there, once the list is complete.
    void bindParameter(int parameterIndex, juce::Component* control);

    // Control callbacks shared by every page.
    void handleSliderValueChanged(juce::Slider* slider);
    void handleButtonClicked(juce::Button* button);
    void handleComboBoxChanged(juce::ComboBox* combo);
    void beginSliderGesture(juce::Slider* slider);
    void endSliderGesture(juce::Slider* slider);

    // Marks every binding dirty and triggers the asynchronous update.
    virtual void refreshAllControls();

    // The last step of every page's constructor: listens to the bound parameters and the
    // processor, fills the bound combo boxes with their parameters' value names, lets mouse
    // events through the labels, applies the knob mode and schedules a refresh.
    virtual void initialize();

    const std::vector<std::unique_ptr<ParameterBinding>>& getBindings() const noexcept { return bindings; }
    FlickListener* getFlickListener() const noexcept { return flickListener; }

    //==============================================================================
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    void handleAsyncUpdate() override;

    void currentProgramChanged(int32_t programIndex) override;
    void currentProgramDataChanged() override;
    void editedStateChanged(bool edited) override;

    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    // Flick samples kept per gesture, and the span the velocity is measured over.
    static constexpr int numFlickSamples = 32;
    static constexpr int velocitySpanMs = 99;

protected:
    // Stops every callback into the page: idempotent. A page whose own destructor has work
    // that a callback could race with calls it first.
    void stopListening();

    const ParameterBinding* findBinding(const juce::Component* control) const;
    juce::RangedAudioParameter* findBoundParameter(const juce::Component* control) const;

private:
    void addFlickSample(const juce::MouseEvent& e);
    void fillComboBoxes();
    void refreshBinding(ParameterBinding& binding);

    std::vector<std::unique_ptr<ParameterBinding>> bindings;
    FlickListener* const flickListener;

    int lastMouseX = 0;
    juce::int64 lastMouseTime = 0;
    std::array<int, numFlickSamples> deltaX {};
    std::array<int, numFlickSamples> deltaTime {};
    int sampleIndex = 0;
    int sampleCount = 0;

    bool listeningToParameters = false;
    std::atomic<bool> closing { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IphoneEditorBase)
};
