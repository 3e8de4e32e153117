#pragma once

#include "ui/pages/IphoneEditorBase.h"
#include "ui/pages/PageSlideAnimator.h"

#include <memory>

// The mobile view's pager: shows one section page at a time and moves to a neighbour when
// the page is flicked sideways or an arrow ("<", ">") is pressed. Every page of a frame is
// built with the frame as its flick listener. The creator appends the pages to `pages` and
// then calls goToPage (0, false).
class IphoneEditorFrameBase : public juce::Component,
                              public IphoneEditorBase::FlickListener,
                              public juce::Button::Listener
{
public:
    static constexpr int slideMs = 200;
    static constexpr int overdrag = 24;           // pixels a first or last page follows the finger outwards
    static constexpr float flickVelocity = 0.05f; // pixels per millisecond that change page

    explicit IphoneEditorFrameBase(ZorAudioProcessor* processor);
    ~IphoneEditorFrameBase() override;

    // Shows page `index`; ignored outside the list. Animated, the pages slide in 200 ms.
    void goToPage(int index, bool animate);
    int getCurrentIndex() const noexcept { return currentIndex; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void flickStarted() override;
    void flickMoved(int dx) override;
    void flickEnded(int dx, float velocity) override;

    void buttonClicked(juce::Button* button) override;

    juce::TextButton& getPrevPageButton() { return *prevPageButton; }
    juce::TextButton& getNextPageButton() { return *nextPageButton; }
    PageSlideAnimator& getAnimator() { return animator; }
    IphoneEditorBase* getPreviousPage() const noexcept { return previousPage; }
    IphoneEditorBase* getNextPage() const noexcept { return nextPage; }

    ZorAudioProcessor* const processor;
    juce::OwnedArray<IphoneEditorBase> pages; // the creator appends them

private:
    void placeBeside(IphoneEditorBase& page, int x);
    void updateArrows();

    int currentIndex = -1;
    IphoneEditorBase* previousPage = nullptr;
    IphoneEditorBase* nextPage = nullptr;
    PageSlideAnimator animator;
    bool arrowHeld = false;
    std::unique_ptr<juce::TextButton> prevPageButton;
    std::unique_ptr<juce::TextButton> nextPageButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IphoneEditorFrameBase)
};

// The seven pagers of the mobile view; the view fills each with its pages.
struct IphoneOscEditorFrame : IphoneEditorFrameBase { using IphoneEditorFrameBase::IphoneEditorFrameBase; };
struct IphoneFilterEditorFrame : IphoneEditorFrameBase { using IphoneEditorFrameBase::IphoneEditorFrameBase; };
struct IphoneAmpEditorFrame : IphoneEditorFrameBase { using IphoneEditorFrameBase::IphoneEditorFrameBase; };
struct IphoneEgLfoEditorFrame : IphoneEditorFrameBase { using IphoneEditorFrameBase::IphoneEditorFrameBase; };
struct IphoneModEditorFrame : IphoneEditorFrameBase { using IphoneEditorFrameBase::IphoneEditorFrameBase; };
struct IphoneFxEditorFrame : IphoneEditorFrameBase { using IphoneEditorFrameBase::IphoneEditorFrameBase; };
struct IphoneMasterEditorFrame : IphoneEditorFrameBase { using IphoneEditorFrameBase::IphoneEditorFrameBase; };
