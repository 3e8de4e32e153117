/*
 * Pages through a list of editors, keeping the current one, and its neighbours while a finger
 * drags, as child components. A flick arrives as flickStarted, flickMoved and flickEnded: the
 * first parks the neighbours one width to either side, the second shifts all of them together, and
 * the last calls goToPage or slides back. previousPage and nextPage carry the parked neighbours
 * between these calls and tell goToPage that the incoming page is already placed; both endings
 * clear them.
 */
#include "ui/pages/IphoneEditorFrameBase.h"

IphoneEditorFrameBase::IphoneEditorFrameBase(ZorAudioProcessor* p)
    : processor(p),
      prevPageButton(std::make_unique<juce::TextButton>("<")),
      nextPageButton(std::make_unique<juce::TextButton>(">"))
{
    prevPageButton->setConnectedEdges(juce::Button::ConnectedOnLeft);
    nextPageButton->setConnectedEdges(juce::Button::ConnectedOnRight);
    for (auto* arrow : { prevPageButton.get(), nextPageButton.get() })
    {
        arrow->setColour(juce::TextButton::buttonColourId, juce::Colour(0xffadadad));
        arrow->addListener(this);
        // Brings presses on the arrows to mouseDown and mouseUp below, which keep arrowHeld; the
        // flick callbacks do nothing while it is set.
        arrow->addMouseListener(this, false);
        addAndMakeVisible(*arrow);
    }
    // Calls resized, which positions both arrows, so they must exist by now.
    setSize(IphoneEditorBase::pageWidth, IphoneEditorBase::pageHeight);
}

IphoneEditorFrameBase::~IphoneEditorFrameBase()
{
    prevPageButton.reset();
    nextPageButton.reset();
    // Slides are started on pages passed by reference, so they end before clear(true) deletes the
    // pages.
    animator.finishAll();
    pages.clear(true);
}

void IphoneEditorFrameBase::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void IphoneEditorFrameBase::resized()
{
    prevPageButton->setBounds(0, getHeight() / 2 - 32, 24, 64);
    nextPageButton->setBounds(getWidth() - 24, getHeight() / 2 - 32, 24, 64);
}

void IphoneEditorFrameBase::updateArrows()
{
    prevPageButton->setVisible(currentIndex > 0);
    nextPageButton->setVisible(currentIndex < pages.size() - 1);
}

void IphoneEditorFrameBase::placeBeside(IphoneEditorBase& page, int x)
{
    page.setVisible(true);
    if (page.getParentComponent() != this)
        addChildComponent(page);
    page.setTopLeftPosition(x, 0);
    // Behind its siblings, so that the arrows stay on top.
    page.toBack();
}

//==============================================================================

void IphoneEditorFrameBase::goToPage(int index, bool animate)
{
    // Also covers an empty list and steps past either end.
    if (!juce::isPositiveAndBelow(index, pages.size()))
        return;

    auto* incoming = pages.getUnchecked(index);
    // Null while currentIndex is still -1, as the array returns null outside its range.
    auto* current = pages[currentIndex];
    const int w = getWidth();

    if (!animate)
    {
        placeBeside(*incoming, 0);
        if (current != nullptr && current != incoming)
            removeChildComponent(current);
        currentIndex = index;
        repaint();
    }
    else
    {
        const bool forward = index > currentIndex;
        // After a flick the incoming page already sits where the finger left it and slides on from
        // there; otherwise it starts one full width outside the frame.
        if (incoming != (forward ? nextPage : previousPage))
        {
            placeBeside(*incoming, forward ? w : -w);
            incoming->refreshAllControls();
        }
        animator.slide(*incoming, getLocalBounds(), slideMs, 0.2, 0.0);
        if (current != nullptr && current != incoming)
        {
            animator.slideImage(*current, getLocalBounds().withX(forward ? -w : w), slideMs, 0.2, 0.0);
            removeChildComponent(current);
        }
        currentIndex = index;

        // A flick parked both neighbours, so the one not chosen is still a child here.
        for (auto* neighbour : { previousPage, nextPage })
            if (neighbour != nullptr && neighbour != incoming)
                removeChildComponent(neighbour);
        previousPage = nextPage = nullptr;
    }
    updateArrows();
}

void IphoneEditorFrameBase::buttonClicked(juce::Button* button)
{
    if (button == prevPageButton.get())
        goToPage(currentIndex - 1, true);
    else if (button == nextPageButton.get())
        goToPage(currentIndex + 1, true);
}

void IphoneEditorFrameBase::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == prevPageButton.get() || e.eventComponent == nextPageButton.get())
        arrowHeld = true;
}

void IphoneEditorFrameBase::mouseUp(const juce::MouseEvent& e)
{
    if (e.eventComponent == prevPageButton.get() || e.eventComponent == nextPageButton.get())
        arrowHeld = false;
}

//==============================================================================
// Flicks

void IphoneEditorFrameBase::flickStarted()
{
    if (arrowHeld || currentIndex < 0)
        return;
    // A slide still running ends where it was going; the finger takes over from there.
    animator.finishAll();

    const int w = getWidth();
    // At either end of the list the missing neighbour is null.
    previousPage = pages[currentIndex - 1];
    nextPage = pages[currentIndex + 1];
    for (auto [page, x] : { std::pair { previousPage, -w }, std::pair { nextPage, w } })
    {
        if (page == nullptr)
            continue;
        placeBeside(*page, x);
        page->refreshAllControls();
    }
}

void IphoneEditorFrameBase::flickMoved(int dx)
{
    auto* current = pages[currentIndex];
    if (arrowHeld || current == nullptr)
        return;
    // On the first page a dx of 100 is cut to 24, while -100 passes unchanged; a single page stays
    // within -24 to 24.
    int x = dx;
    if (currentIndex == 0)
        x = juce::jmin(x, overdrag);
    if (currentIndex == pages.size() - 1)
        x = juce::jmax(x, -overdrag);

    const int w = getWidth();
    current->setTopLeftPosition(x, 0);
    if (previousPage != nullptr)
        previousPage->setTopLeftPosition(x - w, 0);
    if (nextPage != nullptr)
        nextPage->setTopLeftPosition(x + w, 0);
}

void IphoneEditorFrameBase::flickEnded(int dx, float velocity)
{
    auto* current = pages[currentIndex];
    if (arrowHeld || current == nullptr)
        return;

    const int w = getWidth();
    // The sign of dx alone picks the neighbour. At a width of 568 a drag must exceed 189 pixels,
    // or the mean speed 0.05: 6 pixels in 100 ms (0.06) is enough. Past either end the target is
    // out of range and the page slides back.
    const int target = dx > 0 ? currentIndex - 1 : currentIndex + 1;
    const bool farEnough = std::abs(dx) > w / 3 || std::abs(velocity) > flickVelocity;
    if (juce::isPositiveAndBelow(target, pages.size()) && farEnough)
    {
        goToPage(target, true);
        return;
    }

    // Back to where the page was.
    animator.slide(*current, getLocalBounds(), slideMs, 0.0, 0.0);
    // Only the neighbour on the side the drag uncovered needs to slide out.
    if (dx > 0 && previousPage != nullptr)
        animator.slideImage(*previousPage, previousPage->getBounds().withX(-w), slideMs, 0.0, 0.0);
    if (dx < 0 && nextPage != nullptr)
        animator.slideImage(*nextPage, nextPage->getBounds().withX(w), slideMs, 0.0, 0.0);
    for (auto* neighbour : { previousPage, nextPage })
        if (neighbour != nullptr)
            removeChildComponent(neighbour);
    previousPage = nextPage = nullptr;
}
