#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ZOR3_WrapperAudioProcessor;
class ZOR3_WrapperAudioProcessorEditor;

namespace zor::wrapper
{
// The framework's spinning wait animation in white, repainted every 40 ms.
class SpinnerComponent : public juce::Component, private juce::Timer
{
public:
    SpinnerComponent();
    ~SpinnerComponent() override;
    void paint(juce::Graphics&) override;
    void resized() override {}

private:
    void timerCallback() override { repaint(); }

    juce::LookAndFeel_V4 frameworkLook; // the framework's own animation, whatever look is installed
};

// The black panel shown while the instrument loads: the spinner and "Loading plugin...".
class LoadingComponent : public juce::Component
{
public:
    LoadingComponent();
    ~LoadingComponent() override = default;
    void paint(juce::Graphics&) override;
    void resized() override;

    const juce::Label& getLabel() const { return label; }

private:
    SpinnerComponent spinner;
    juce::Label label;
};

// The 16 x 16 resize grip in the editor's bottom-right corner. It is a native child
// window of the editor's window, so that it stays above the instrument's editor, which
// is a native window of its own; it exists from the first time the editor has a window.
class ResizerOverlay
{
public:
    static constexpr int gripSize = 16;

    explicit ResizerOverlay(ZOR3_WrapperAudioProcessorEditor& editor);
    ~ResizerOverlay();

    // Creates the grip once the editor has a window, moves it to the corner and keeps it
    // above every other window of the editor.
    void update();

    juce::Component* getGrip() const;
    // The grip's drag, in screen coordinates (also driven by tests).
    void beginDrag(juce::Point<int> screenPosition);
    void drag(juce::Point<int> screenPosition);

private:
    class GripView;
    ZOR3_WrapperAudioProcessorEditor& editor;
    juce::Rectangle<int> startBounds;
    juce::Point<int> dragStart;
    std::unique_ptr<GripView> view;
};
} // namespace zor::wrapper

// The plug-in window: the instrument's own editor fitted to an aspect ratio of 1.825,
// behind a loading panel until the instrument exists, or a one-line failure text when
// there is no instrument editor. 150 ms after the last size change the window snaps to
// the aspect ratio and its size is stored in the processor.
class ZOR3_WrapperAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr float aspectRatio = 1.825f;
    static constexpr int defaultWidth = 1752;
    static constexpr int minWidth = 438, maxWidth = 3504, minHeight = 240, maxHeight = 1920;
    static constexpr int loadingPollMs = 100;
    static constexpr int settlePollMs = 50;
    static constexpr juce::uint32 settleDelayMs = 150;
    static constexpr const char* failureText = "Could not load plugin editor correctly";

    explicit ZOR3_WrapperAudioProcessorEditor(ZOR3_WrapperAudioProcessor&);
    ~ZOR3_WrapperAudioProcessorEditor() override;

    void parentHierarchyChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // A size from a restored state: limited like a new editor's, then settled.
    void restoreSize(int width, int height);

    zor::wrapper::LoadingComponent* getLoadingComponent() const { return loadingComponent.get(); }
    juce::AudioProcessorEditor* getHostedEditor() const { return hostedEditor.get(); }
    bool isResizePending() const { return resizePending; }
    zor::wrapper::ResizerOverlay& getResizerOverlay() { return resizerOverlay; }
    // Runs one timer tick as if `elapsedMs` had passed since the last size change
    // (tests drive the timer this way).
    void tick(juce::uint32 elapsedMs);

private:
    void timerCallback() override;
    void embedHostedEditor();
    void settle();

    ZOR3_WrapperAudioProcessor& wrapperProcessor;
    std::unique_ptr<zor::wrapper::LoadingComponent> loadingComponent;
    std::unique_ptr<juce::AudioProcessorEditor> hostedEditor;
    juce::uint32 lastResizeTime = 0;
    bool resizePending = false;
    bool applyingSnap = false;
    juce::ComponentBoundsConstrainer constrainer;
    zor::wrapper::ResizerOverlay resizerOverlay { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZOR3_WrapperAudioProcessorEditor)
};
