/*
 * Hosts an instrument's editor inside a resizable window and keeps that window near a fixed
 * width-to-height ratio. One timer serves two jobs in turn: while the loading panel exists it
 * polls the processor's load state, and afterwards it waits for resizing to go quiet. Each size
 * change passes through resized(), which lays out the children, moves the grip and arms the timer;
 * settle() then trims the window, stores its size in the processor and stops the timer. Dragging
 * the grip feeds new bounds back into the same path.
 */
#include "wrapper/ZOR3_WrapperAudioProcessorEditor.h"

#include "wrapper/ZOR3_WrapperAudioProcessor.h"

#include <cmath>

namespace zor::wrapper
{
//==============================================================================
SpinnerComponent::SpinnerComponent()
{
    startTimer(40);
}

SpinnerComponent::~SpinnerComponent()
{
    stopTimer();
}

void SpinnerComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x00000000));
    // The animation frame is chosen from the current time, so a plain repaint from the timer is
    // enough to advance it.
    frameworkLook.drawSpinningWaitAnimation(g, juce::Colours::white, 0, 0, getWidth(), getHeight());
}

//==============================================================================
LoadingComponent::LoadingComponent()
{
    addAndMakeVisible(spinner);
    label.setText(TRANS("Loading plugin..."), juce::dontSendNotification);
    label.setFont(juce::Font(15.0f, juce::Font::plain));
    label.setJustificationType(juce::Justification::centred);
    label.setEditable(false, false, false);
    addAndMakeVisible(label);
    // Comes last because it triggers resized(), which places the spinner and label. The editor
    // replaces this size with its own bounds.
    setSize(1314, 720);
}

void LoadingComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void LoadingComponent::resized()
{
    const int cx = getWidth() / 2, cy = getHeight() / 2;
    spinner.setBounds(cx - 16, cy - 16, 32, 32);
    // The label ends 12 pixels above the spinner: with a height of 720, cy is 360, the label spans
    // 308 to 332 and the spinner starts at 344.
    label.setBounds(cx - 80, cy - 52, 160, 24);
}

//==============================================================================
class ResizerOverlay::GripView : public juce::Component
{
public:
    explicit GripView(ResizerOverlay& o) : overlay(&o)
    {
        setOpaque(false);
        setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
    }

    // Clears the back pointer, after which mouse events on the grip do nothing.
    void detach() { overlay = nullptr; }

    void paint(juce::Graphics& g) override
    {
        // Three diagonal strokes towards the corner.
        const float w = (float) getWidth(), h = (float) getHeight();
        g.setColour(juce::Colours::white.withAlpha(0.9f));
        for (int k = 1; k <= 3; ++k)
        {
            // In a 16-pixel grip d is 4, 8 and 12, so the longest stroke runs from (4, 13) to (13,
            // 4).
            const float d = w * (float) k * 0.25f;
            g.drawLine(w - d, h - 3.0f, w - 3.0f, h - d, 1.5f);
        }
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (overlay != nullptr)
            overlay->beginDrag(e.getScreenPosition());
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (overlay != nullptr)
            overlay->drag(e.getScreenPosition());
    }

private:
    ResizerOverlay* overlay;
};

ResizerOverlay::ResizerOverlay(ZOR3_WrapperAudioProcessorEditor& e) : editor(e) {}

ResizerOverlay::~ResizerOverlay()
{
    if (view != nullptr)
    {
        view->detach();
        view->removeFromDesktop();
        view.reset();
    }
}

juce::Component* ResizerOverlay::getGrip() const
{
    return view.get();
}

void ResizerOverlay::update()
{
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return; // no window yet: the next hierarchy change or resize creates the grip

    if (view == nullptr)
        view = std::make_unique<GripView>(*this);

    // A child window of the editor's window, positioned in that window's coordinates.
    const auto corner = peer->getComponent().getLocalPoint(&editor, juce::Point<int>(editor.getWidth() - gripSize,
                                                                                   editor.getHeight() - gripSize));
    // The native handle makes the grip a child of the editor's window. This is done once; later
    // calls only move and raise it.
    if (! view->isOnDesktop())
        view->addToDesktop(0, peer->getNativeHandle());
    view->setBounds(corner.x, corner.y, gripSize, gripSize);
    view->setVisible(true);
    // False raises the grip without taking keyboard focus.
    view->toFront(false);
}

void ResizerOverlay::beginDrag(juce::Point<int> screenPosition)
{
    dragStart = screenPosition;
    startBounds = editor.getBounds();
}

void ResizerOverlay::drag(juce::Point<int> screenPosition)
{
    // The offset is measured from the start of the drag and applied to the starting bounds, so
    // steps do not accumulate error when the constrainer alters a size.
    const auto delta = screenPosition - dragStart;
    int width = startBounds.getWidth() + delta.x;
    int height = startBounds.getHeight() + delta.y;
    if (width < 2)
        width = 1;
    if (height < 2)
        height = 1;

    const juce::Rectangle<int> wanted(startBounds.getX(), startBounds.getY(), width, height);
    if (auto* c = editor.getConstrainer())
        c->setBoundsForComponent(&editor, wanted, false, false, true, true);
    else
        editor.setBounds(wanted);
}
} // namespace zor::wrapper

//==============================================================================
namespace
{
// A saved width below 1 means none is stored: 0 gives 1752, 300 gives 438 and 5000 gives 3504.
int initialWidth(int savedWidth)
{
    return savedWidth >= 1 ? juce::jlimit(ZOR3_WrapperAudioProcessorEditor::minWidth,
                                          ZOR3_WrapperAudioProcessorEditor::maxWidth, savedWidth)
                           : ZOR3_WrapperAudioProcessorEditor::defaultWidth;
}

// Width 1752 gives 960. Width 1000 gives 548 here, while settle() rounds down to 547.
int heightForWidth(int width)
{
    // Nearest integer, halves to even.
    return (int) std::nearbyint((float) width / ZOR3_WrapperAudioProcessorEditor::aspectRatio);
}
} // namespace

ZOR3_WrapperAudioProcessorEditor::ZOR3_WrapperAudioProcessorEditor(ZOR3_WrapperAudioProcessor& p)
    : juce::AudioProcessorEditor(p), wrapperProcessor(p)
{
    constrainer.setSizeLimits(minWidth, minHeight, maxWidth, maxHeight);
    constrainer.setFixedAspectRatio((double) aspectRatio);
    // The second argument turns off JUCE's own corner resizer; the overlay's grip does that job.
    setResizable(true, false);
    setConstrainer(&constrainer);

    const int width = initialWidth(wrapperProcessor.savedWrapperEditorWidth.load());
    setSize(width, heightForWidth(width));

    switch (wrapperProcessor.getLoadState())
    {
        case ZOR3_WrapperAudioProcessor::ready:
            embedHostedEditor();
            break;
        case ZOR3_WrapperAudioProcessor::loading:
            loadingComponent = std::make_unique<zor::wrapper::LoadingComponent>();
            loadingComponent->setBounds(getLocalBounds());
            addAndMakeVisible(*loadingComponent);
            // Replaces the settle interval that setSize() started through resized().
            startTimer(loadingPollMs);
            break;
        case ZOR3_WrapperAudioProcessor::failed:
            break; // the failure text shows
    }
}

ZOR3_WrapperAudioProcessorEditor::~ZOR3_WrapperAudioProcessorEditor()
{
    stopTimer();
    if (hostedEditor != nullptr)
    {
        // Deleting the instrument's editor detaches it from the instrument.
        removeChildComponent(hostedEditor.get());
        hostedEditor.reset();
    }
    loadingComponent.reset();
}

void ZOR3_WrapperAudioProcessorEditor::embedHostedEditor()
{
    if (auto* instance = wrapperProcessor.getHostedInstance())
    {
        // The editor returned is owned here. It can be null for an instrument without one, and
        // then paint() shows the failure text.
        hostedEditor.reset(instance->createEditorIfNeeded());
        if (hostedEditor != nullptr)
            addAndMakeVisible(*hostedEditor);
    }
    resized();
    lastResizeTime = juce::Time::getMillisecondCounter();
    resizePending = true;
    startTimer(settlePollMs);
}

void ZOR3_WrapperAudioProcessorEditor::parentHierarchyChanged()
{
    resizerOverlay.update();
}

void ZOR3_WrapperAudioProcessorEditor::paint(juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    g.fillAll(lf.isColourSpecified(juce::ResizableWindow::backgroundColourId)
                  ? lf.findColour(juce::ResizableWindow::backgroundColourId)
                  : juce::Colours::black);

    // Also true during loading, but the loading panel covers the whole editor then.
    if (hostedEditor == nullptr)
    {
        g.setColour(juce::Colours::black);
        g.setFont(15.0f);
        g.drawFittedText(failureText, getLocalBounds(), juce::Justification::centred, 1);
    }
}

void ZOR3_WrapperAudioProcessorEditor::resized()
{
    if (loadingComponent != nullptr)
        loadingComponent->setBounds(0, 0, getWidth(), getHeight());

    if (hostedEditor != nullptr)
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        // Fits the instrument to the limiting side, aligned top left: 1000 x 500 gives it 912 x
        // 500, and 1000 x 600 gives 1000 x 547. The height test avoids dividing by zero.
        if (h > 0.0f && w / h > aspectRatio)
            hostedEditor->setBounds(0, 0, (int) std::floor(h * aspectRatio), getHeight());
        else
            hostedEditor->setBounds(0, 0, getWidth(), (int) std::floor(w / aspectRatio));
    }

    resizerOverlay.update();

    lastResizeTime = juce::Time::getMillisecondCounter();
    // Each outside size change restarts the wait; the change made by settle() itself must not arm
    // another.
    if (! applyingSnap)
    {
        resizePending = true;
        startTimer(settlePollMs);
    }
}

void ZOR3_WrapperAudioProcessorEditor::restoreSize(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    // Width and height are limited separately, so the ratio may be off until the resulting resize
    // settles.
    setBounds(getX(), getY(), juce::jlimit(minWidth, maxWidth, width), juce::jlimit(minHeight, maxHeight, height));
}

void ZOR3_WrapperAudioProcessorEditor::tick(juce::uint32 elapsedMs)
{
    // Unsigned arithmetic wraps, so this holds even when elapsedMs exceeds the counter.
    lastResizeTime = juce::Time::getMillisecondCounter() - elapsedMs;
    timerCallback();
}

void ZOR3_WrapperAudioProcessorEditor::timerCallback()
{
    if (loadingComponent != nullptr)
    {
        const auto state = wrapperProcessor.getLoadState();
        if (state == ZOR3_WrapperAudioProcessor::ready && hostedEditor == nullptr)
        {
            stopTimer();
            removeChildComponent(loadingComponent.get());
            // The panel has to go before later ticks can reach the settle check below.
            loadingComponent.reset();
            embedHostedEditor();
        }
        else if (state == ZOR3_WrapperAudioProcessor::failed)
        {
            stopTimer();
            removeChildComponent(loadingComponent.get());
            loadingComponent.reset();
            repaint();
        }
        // A pending resize waits until loading is over, so nothing is snapped or stored before
        // then.
        return;
    }

    // The unsigned difference stays right when the millisecond counter wraps around.
    if (resizePending && juce::Time::getMillisecondCounter() - lastResizeTime >= settleDelayMs)
        settle();
}

void ZOR3_WrapperAudioProcessorEditor::settle()
{
    const int w = getWidth(), h = getHeight();
    // The height is capped at the current one, so the snap only ever shrinks the window: 1000 x
    // 600 becomes 998 x 547, and 1000 x 500 becomes 912 x 500.
    const int newHeight = juce::jlimit(1, juce::jmax(1, h), (int) std::floor((float) w / aspectRatio));
    const int newWidth = (int) std::floor((float) newHeight * aspectRatio);

    // A width slightly below newWidth is accepted, since rounding down can leave such a gap.
    if (! (w <= newWidth && h == newHeight))
    {
        applyingSnap = true;
        setBounds(getX(), getY(), juce::jmin(newWidth, w), newHeight);
        applyingSnap = false;
    }
    resizerOverlay.update();
    // Stored after the snap, so the processor holds the final size; the next editor takes its
    // initial width from here.
    wrapperProcessor.savedWrapperEditorWidth.store(getWidth());
    wrapperProcessor.savedWrapperEditorHeight.store(getHeight());
    resizePending = false;
    stopTimer();
}
