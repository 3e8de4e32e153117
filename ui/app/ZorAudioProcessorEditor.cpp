/*
 * Hosts one of two views and lays panels over it, scaling the view by a transform so that its own
 * size stays fixed while the editor's changes. Choosing a view, applying a preset size and
 * resizing all lead to resized(), which rescales the view and, outside an app extension, stores
 * the size in the processor. The processor's mobileEditor flag decides which size and panel calls
 * take effect, so it must be set before the view is switched. Panels are children of the view they
 * were opened on and are deleted before it.
 */
#include "ui/app/ZorAudioProcessorEditor.h"

#include "ui/ZorLookAndFeel.h"
#include "ui/browsers/IphoneProgramList.h"
#include "ui/browsers/MacProgramListComponent.h"
#include "ui/settings/MacInfoComponent.h"
#include "ui/settings/MacMiniSettingsComponent.h"
#include "ui/settings/MacSettingsComponent.h"
#include "ui/app/ReleaseCheck.h"
#include "ui/shell/SettingsNotices.h"
#include "ui/shell/StandaloneServices.h"
#include "ui/views/IphoneMainComponent.h"
#include "ui/views/MacCardComponent.h"
#include "widgets/Q7AlertComponent.h"

ZorAudioProcessorEditor::ZorAudioProcessorEditor (ZorAudioProcessor& p)
    : juce::AudioProcessorEditor (p), zorProcessor (p)
{
    // Every component without a look-and-feel of its own draws with the instrument's.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel.get());
    q7juce::Q7AlertComponent::alertScale = 2.0f;

    // Sizing the view below stores the editor's size in the processor: the saved size is
    // read first.
    const int savedWidth = zorProcessor.editorWidth;
    const int savedHeight = zorProcessor.editorHeight;

    switchView (! zorProcessor.mobileEditor);

    // A saved size wins over the view size just applied. Without one the desktop view opens
    // at the default size and the mobile view keeps its view size: the default size's height
    // would cut off the bottom of a mobile view scaled to its width.
    if (savedWidth >= 0 && savedHeight >= 0)
        setSize (savedWidth, savedHeight);
    else if (! zorProcessor.mobileEditor)
        setSize (defaultWidth, defaultHeight);

    // In the standalone application the window itself is resizable; in a host the editor
    // brings its own corner (not as an app extension, which the system sizes).
    const auto wrapper = zorProcessor.wrapperType;
    const bool corner = wrapper != juce::AudioProcessor::wrapperType_Standalone
                        && wrapper != juce::AudioProcessor::wrapperType_AudioUnitv3;
    setResizable (true, corner);

    if (currentView != nullptr)
        setAspectRatioFrom (*currentView);

    zor::shell::startReleaseCheck (zorProcessor, *this);
    zor::shell::showSettingsNotices (*this);

    startTimer (100);

    // With more than one component on the desktop, the first need not be the program's window, so
    // the title bar is then left as it is.
    if (isStandaloneApplication() && juce::Desktop::getInstance().getNumComponents() == 1)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (juce::Desktop::getInstance().getComponent (0)))
            window->setUsingNativeTitleBar (true);
}

ZorAudioProcessorEditor::~ZorAudioProcessorEditor()
{
    stopTimer();

    // A browser still holding its backup loads it back as it goes.
    closePanel (desktopProgramList);
    closePanel (settingsPanel);
    closePanel (infoPanel);
    closePanel (mobileProgramList);

    // The plain pointer is cleared before the view it points to is deleted.
    currentView = nullptr;
    desktopView.reset();
    mobileView.reset();

    // The framework's own look-and-feel returns when the last editor goes.
    if (lookAndFeel.getReferenceCount() == 1
        && &juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

ZorAudioProcessorEditor* ZorAudioProcessorEditor::of (ZorAudioProcessor& processor)
{
    return dynamic_cast<ZorAudioProcessorEditor*> (processor.getActiveEditor());
}

//==============================================================================
void ZorAudioProcessorEditor::switchView (bool desktop)
{
    const juce::MessageManagerLock lock;

    // The view is created on first use; the other one is detached, not deleted.
    auto show = [this] (auto& view, juce::Component* other) {
        // view is a reference to a unique_ptr, so the reference is stripped first to reach the
        // class it holds.
        if (view == nullptr)
            view = std::make_unique<typename std::decay_t<decltype (view)>::element_type> (&zorProcessor);
        addAndMakeVisible (*view);
        currentView = view.get();
        if (other != nullptr)
            removeChildComponent (other);
    };

    if (desktop)
    {
        show (desktopView, mobileView.get());
        applyDesktopViewSize (zorProcessor.desktopEditorSize);
    }
    else
    {
        show (mobileView, desktopView.get());
        applyMobileViewSize (zorProcessor.mobileEditorSize);
    }
    // setSize leads to resized only when the size changes; this call scales the new view even when
    // it does not.
    resized();
}

void ZorAudioProcessorEditor::applyDesktopViewSize (int n)
{
    const juce::MessageManagerLock lock;

    if (desktopView == nullptr || zorProcessor.mobileEditor)
        return;

    setAspectRatioFrom (*desktopView);
    if (n < 1 || n > 5)
        n = 5;
    // Size n shows n / (n + 1) of the view: 1 is a half, 5 is five sixths. Multiplying first keeps
    // the integer division from giving 0: a width of 1200 at size 3 gives 3600 / 4 = 900.
    setSize (n * desktopView->getWidth() / (n + 1), n * desktopView->getHeight() / (n + 1));
}

void ZorAudioProcessorEditor::applyMobileViewSize (int size)
{
    const juce::MessageManagerLock lock;

    if (mobileView == nullptr || ! zorProcessor.mobileEditor)
        return;

    setAspectRatioFrom (*mobileView);
    // A size other than 2 means the view's own size.
    const int factor = size == 2 ? 2 : 1;
    setSize (factor * mobileView->getWidth(), factor * mobileView->getHeight());
}

void ZorAudioProcessorEditor::setPendingSize (int width, int height)
{
    // Only stored here: a second request before the next timer tick replaces the first.
    pendingWidth = width;
    pendingHeight = height;
    resizePending = true;
}

void ZorAudioProcessorEditor::setAspectRatioFrom (const juce::Component& view)
{
    // The cast keeps the fraction: a view of 1752 by 960 gives 1.825, where integer division would
    // give 1. A view without height is skipped, as it has no ratio.
    if (auto* constrainer = getConstrainer(); constrainer != nullptr && view.getHeight() > 0)
        constrainer->setFixedAspectRatio (juce::jmax (0.0, (double) view.getWidth() / view.getHeight()));
}

//==============================================================================
void ZorAudioProcessorEditor::openPanel (juce::Component& panel)
{
    // Callers check first that there is a current view. As its child, the panel is scaled along
    // with it.
    currentView->addAndMakeVisible (panel);
    panel.setTopLeftPosition (0, 0);
}

template <typename Panel>
void ZorAudioProcessorEditor::closePanel (std::unique_ptr<Panel>& panel)
{
    if (panel == nullptr)
        return;
    // The panel may lie on the view that is now hidden, so its own parent is asked, not
    // currentView.
    if (auto* parent = panel->getParentComponent())
        parent->removeChildComponent (panel.get());
    panel.reset();
}

void ZorAudioProcessorEditor::showProgramList (bool show, bool writeMode)
{
    if (! show)
    {
        // Both are closed, as each view keeps its own list while the other is shown.
        closePanel (desktopProgramList);
        closePanel (mobileProgramList);
        return;
    }

    if (currentView == nullptr)
        return;

    if (zorProcessor.mobileEditor)
    {
        if (mobileProgramList != nullptr)
            return;
        mobileProgramList = std::make_unique<IphoneProgramList> (&zorProcessor);
        openPanel (*mobileProgramList);
    }
    else
    {
        // A list already open stays as it is, so a different writeMode has no effect until it is
        // closed.
        if (desktopProgramList != nullptr)
            return;
        desktopProgramList = std::make_unique<MacProgramListComponent> (&zorProcessor, writeMode);
        openPanel (*desktopProgramList);
    }
}

void ZorAudioProcessorEditor::showSettings (bool show)
{
    // Closed first in either case: showing the settings again builds a new panel on the current
    // view, of the kind that suits it.
    closePanel (settingsPanel);

    if (! show || currentView == nullptr)
        return;

    if (zorProcessor.mobileEditor)
        settingsPanel = std::make_unique<MacMiniSettingsComponent> (&zorProcessor);
    else
        settingsPanel = std::make_unique<MacSettingsComponent> (&zorProcessor);
    openPanel (*settingsPanel);
}

void ZorAudioProcessorEditor::showInfo (bool show)
{
    if (! show)
    {
        closePanel (infoPanel);
        return;
    }

    if (infoPanel != nullptr || currentView == nullptr)
        return;

    infoPanel = std::make_unique<MacInfoComponent> (&zorProcessor);
    openPanel (*infoPanel);
}

void ZorAudioProcessorEditor::dismissPanel (juce::Component& panel)
{
    // The panel is deleted here, so the caller must not use it afterwards. A program list matches
    // neither branch and is left open.
    if (&panel == settingsPanel.get())
        showSettings (false);
    else if (&panel == infoPanel.get())
        showInfo (false);
}

void ZorAudioProcessorEditor::setFullScreen (bool on)
{
    // In a host nothing happens and the fullScreen flag stays false.
    if (! isStandaloneApplication())
        return;

    fullScreen = on;
    auto* top = getTopLevelComponent();

    if (on)
    {
        juce::Desktop::getInstance().setKioskModeComponent (top, false);
        return;
    }

    juce::Desktop::getInstance().setKioskModeComponent (nullptr);
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
        window->setFullScreen (false);
}

//==============================================================================
void ZorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void ZorAudioProcessorEditor::resized()
{
    if (zorProcessor.wrapperType != juce::AudioProcessor::wrapperType_AudioUnitv3)
    {
        zorProcessor.editorWidth = getWidth();
        zorProcessor.editorHeight = getHeight();
    }

    if (currentView != nullptr && currentView->getWidth() > 0)
    {
        // An editor 876 wide and a view 1752 wide give 0.5. The transform leaves the view's own
        // width alone, so the next scale starts from the same base; the height plays no part.
        const float scale = (float) getWidth() / (float) currentView->getWidth();
        currentView->setTransform (juce::AffineTransform::scale (scale));
    }

    auto* top = getTopLevelComponent();
    if (top->isOnDesktop())
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (top); window != nullptr && window->isFullScreen())
            if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            {
                const auto area = display->userArea;
                // The window takes the editor's size, centred: with an area 1920 wide from 0 and
                // an editor 1752 wide, x is 960 - 876 = 84.
                window->setBounds (area.getX() + area.getWidth() / 2 - getWidth() / 2,
                                   area.getY() + area.getHeight() / 2 - getHeight() / 2,
                                   getWidth(), getHeight());
            }
}

void ZorAudioProcessorEditor::timerCallback()
{
    if (! resizePending)
        return;

    // Cleared before resizing, so that a request made during the resize is kept for the next tick.
    resizePending = false;
    const juce::MessageManagerLock lock;
    setSize (pendingWidth, pendingHeight);
}
