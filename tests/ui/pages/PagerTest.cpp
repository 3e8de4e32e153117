/*
 * Drives a paging frame through arrow clicks, flicks and page drags, and checks the current index,
 * the page positions and the child components left on the frame. The frame's animator reads a
 * clock that the test moves by hand, so a slide stands still until the test raises the time and
 * calls advance(). A flick is a start, some moves and an end, in that order. The index changes
 * when the page turn is decided, while the positions settle once the slide has run out.
 */
#include "PageTestSupport.h"

#include "ui/pages/IphoneEditorFrameBase.h"

using namespace page_test;

namespace
{
// A page with nothing on it that counts its refreshes.
struct PlainPage : IphoneEditorBase
{
    PlainPage(ZorAudioProcessor* p, FlickListener* f) : IphoneEditorBase(p, f)
    {
        setSize(pageWidth, pageHeight);
        initialize();
        // Zeroed last, so a refresh made while the page is being built is not counted and tests
        // can compare with small absolute numbers.
        refreshes = 0;
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(backgroundColour)); }
    void refreshAllControls() override
    {
        // Counted here and then passed on to the base class, so the page still refreshes as an
        // ordinary one does.
        ++refreshes;
        IphoneEditorBase::refreshAllControls();
    }
    int refreshes = 0;
};

// A frame with plain pages and a hand-moved clock. The clock callback holds this object's address,
// so a Pager has to stay where it was built.
struct Pager
{
    explicit Pager(ZorAudioProcessor& p, int numPages) : frame(&p)
    {
        frame.getAnimator().setClock([this] { return now; });
        for (int i = 0; i < numPages; ++i)
            frame.pages.add(new PlainPage(&p, &frame));
        // Without a slide, so tests begin with page 0 in place and nothing moving.
        frame.goToPage(0, false);
    }
    // The cast holds because the constructor adds nothing but PlainPage objects.
    PlainPage& page(int i) { return static_cast<PlainPage&>(*frame.pages[i]); }
    // A page counts as shown when it is a child of the frame; a page out of view stays in the list
    // without a parent.
    bool shows(int i) { return frame.pages[i]->getParentComponent() == &frame; }
    void finishSlides()
    {
        // One step of a whole slide length carries a slide started at the present clock time
        // exactly to its end.
        now += IphoneEditorFrameBase::slideMs;
        frame.getAnimator().advance();
    }
    // Ends with the slide just started; finishSlides() has to follow before final positions are
    // checked.
    void flick(int dx, float velocity)
    {
        frame.flickStarted();
        frame.flickMoved(dx);
        frame.flickEnded(dx, velocity);
    }

    // Declared before the frame, so it is set before the frame is built and outlives the frame
    // whose animator reads it.
    double now = 1000.0;
    IphoneEditorFrameBase frame;
};
} // namespace

// A suite name of its own makes the inherited suite set-up build one processor for these tests and
// free it after the last.
class PagerTest : public PageTest
{
};

TEST_F(PagerTest, ArrowsShowOnlyWhereThereIsAPageToGoTo)
{
    Pager three(proc(), 3);
    EXPECT_EQ(three.frame.getCurrentIndex(), 0);
    EXPECT_FALSE(three.frame.getPrevPageButton().isVisible());
    EXPECT_TRUE(three.frame.getNextPageButton().isVisible());
    // Both arrows are 24 wide at the edges of a 568 wide page: the right one starts at 568 - 24 =
    // 544.
    EXPECT_EQ(three.frame.getPrevPageButton().getBounds(), juce::Rectangle<int>(0, 39, 24, 64));
    EXPECT_EQ(three.frame.getNextPageButton().getBounds(), juce::Rectangle<int>(544, 39, 24, 64));

    // The clock does not move between the two clicks, yet the second goes on from page 1 to page
    // 2: the index changes at the click, not when the slide ends.
    three.frame.buttonClicked(&three.frame.getNextPageButton());
    three.frame.buttonClicked(&three.frame.getNextPageButton());
    EXPECT_EQ(three.frame.getCurrentIndex(), 2);
    EXPECT_TRUE(three.frame.getPrevPageButton().isVisible());
    EXPECT_FALSE(three.frame.getNextPageButton().isVisible());

    three.frame.buttonClicked(&three.frame.getPrevPageButton());
    EXPECT_EQ(three.frame.getCurrentIndex(), 1);

    Pager one(proc(), 1);
    EXPECT_FALSE(one.frame.getPrevPageButton().isVisible());
    EXPECT_FALSE(one.frame.getNextPageButton().isVisible());
}

TEST_F(PagerTest, GoingToAPageOutsideTheListDoesNothing)
{
    Pager pager(proc(), 2);
    // One before the first, one past the last and one far outside, both with and without a slide.
    for (int index : { -1, 2, 7 })
    {
        pager.frame.goToPage(index, true);
        pager.frame.goToPage(index, false);
        EXPECT_EQ(pager.frame.getCurrentIndex(), 0);
    }
    EXPECT_TRUE(pager.shows(0));
    EXPECT_FALSE(pager.shows(1));
}

TEST_F(PagerTest, FirstAndLastPagesFollowTheFingerOutwardsBy24PixelsAtMost)
{
    Pager pager(proc(), 3);
    pager.frame.flickStarted();
    EXPECT_EQ(pager.frame.getPreviousPage(), nullptr);
    ASSERT_EQ(pager.frame.getNextPage(), &pager.page(1));
    // The neighbour is put one page width to the right and refreshed as the flick starts, so it is
    // up to date before it comes into view.
    EXPECT_EQ(pager.page(1).getX(), 568);
    EXPECT_EQ(pager.page(1).refreshes, 1);

    pager.frame.flickMoved(100);
    EXPECT_EQ(pager.page(0).getX(), 24);
    pager.frame.flickMoved(24);
    EXPECT_EQ(pager.page(0).getX(), 24);
    // Distances count from the start of the flick and are not added up: after 100 and 24, a move
    // to -100 puts the page at -100 and its neighbour at 568 - 100 = 468.
    pager.frame.flickMoved(-100); // inwards: freely
    EXPECT_EQ(pager.page(0).getX(), -100);
    EXPECT_EQ(pager.page(1).getX(), 468);

    // With a single page both directions lead outwards, so the limit of 24 applies on either side.
    Pager one(proc(), 1);
    one.frame.flickStarted();
    one.frame.flickMoved(-300);
    EXPECT_EQ(one.page(0).getX(), -24);
    one.frame.flickMoved(300);
    EXPECT_EQ(one.page(0).getX(), 24);
}

TEST_F(PagerTest, AFlickChangesPageWhenFarOrFastEnough)
{
    struct Case { int start; int dx; float velocity; int expected; };
    // Distance or speed alone is enough to turn the page. A third of 568 is 189.33, so 189 pixels
    // fall short and 190 suffice.
    const Case cases[] = {
        { 1, -150, 0.0f, 1 },   // slow and short: back
        { 1, 150, 0.0f, 1 },
        { 1, -189, 0.0f, 1 },   // not more than 568 / 3
        { 1, -190, 0.0f, 2 },
        { 1, 190, 0.0f, 0 },
        { 1, -150, -0.06f, 2 }, // fast enough
        { 1, 150, 0.06f, 0 },
        { 1, -150, 0.05f, 1 },  // not faster than 0.05
        { 1, 20, -0.06f, 0 },   // the direction is the distance's, the speed only its size
        { 0, 300, 5.0f, 0 },    // nothing before the first page
        { 2, -300, -5.0f, 2 },  // nor after the last
        { 1, 0, 0.0f, 1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.start) + " " + juce::String(c.dx) + " " + juce::String(c.velocity));
        // A new frame for each case, so no index or slide carries over from the one before.
        Pager pager(proc(), 3);
        pager.frame.goToPage(c.start, false);
        pager.flick(c.dx, c.velocity);
        pager.finishSlides();
        EXPECT_EQ(pager.frame.getCurrentIndex(), c.expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pager.shows(i), i == c.expected) << i;
        EXPECT_EQ(pager.page(c.expected).getBounds(), juce::Rectangle<int>(0, 0, 568, 143));
        EXPECT_EQ(pager.frame.getNumChildComponents(), 3); // the arrows and the page, no images left
        // The neighbours are known during a flick and forgotten after it.
        EXPECT_EQ(pager.frame.getPreviousPage(), nullptr);
        EXPECT_EQ(pager.frame.getNextPage(), nullptr);
    }
}

TEST_F(PagerTest, PagesSlideIn200Milliseconds)
{
    Pager pager(proc(), 3);
    const int refreshesBefore = pager.page(1).refreshes;
    pager.frame.goToPage(1, true);

    EXPECT_EQ(pager.page(1).refreshes, refreshesBefore + 1);
    EXPECT_FALSE(pager.shows(0)); // taken out at once; an image of it slides out
    EXPECT_EQ(pager.page(1).getX(), 568);
    auto& animator = pager.frame.getAnimator();
    // One slide for the incoming page and one for the image of the outgoing page.
    EXPECT_EQ(animator.getNumSlides(), 2);
    EXPECT_EQ(animator.getTarget(&pager.page(1)), juce::Rectangle<int>(0, 0, 568, 143));

    const double start = pager.now;
    for (int ms : { 0, 50, 100, 150, 199 })
    {
        // Set from the start time rather than added up, so the steps are times within the slide.
        // At 199 ms it still runs; at 200 ms it has ended.
        pager.now = start + ms;
        animator.advance();
        const int expected = juce::roundToInt(568 * (1.0 - PageSlideAnimator::distanceAt(ms / 200.0, 0.2, 0.0)));
        EXPECT_EQ(pager.page(1).getX(), expected) << ms;
        EXPECT_TRUE(animator.isSliding(&pager.page(1))) << ms;
        if (ms == 100)
            EXPECT_TRUE(pager.page(1).getX() > 0 && pager.page(1).getX() < 568) << pager.page(1).getX();
    }
    pager.now = start + 200;
    animator.advance();
    EXPECT_EQ(pager.page(1).getX(), 0);
    EXPECT_EQ(animator.getNumSlides(), 0);
    EXPECT_EQ(pager.frame.getNumChildComponents(), 3);
}

TEST_F(PagerTest, TheSpeedCurveStartsAtAFifthOfTheMeanSpeed)
{
    // Share of the way after a short time: start speed 0.2 relative to a linear move.
    const double norm = 4.0 / 2.2;
    // The expected ratio is 0.2 * 4 / 2.2, about 0.364: after 1% of the time roughly 0.36% of the
    // way is done.
    EXPECT_NEAR(PageSlideAnimator::distanceAt(0.01, 0.2, 0.0) / 0.01, 0.2 * norm, 0.05);
    EXPECT_DOUBLE_EQ(PageSlideAnimator::distanceAt(0.0, 0.2, 0.0), 0.0);
    EXPECT_NEAR(PageSlideAnimator::distanceAt(1.0, 0.2, 0.0), 1.0, 1e-12);
    // With both end speeds 0 the curve is symmetrical, so half the time gives half the way.
    EXPECT_NEAR(PageSlideAnimator::distanceAt(0.5, 0.0, 0.0), 0.5, 1e-12);
}

TEST_F(PagerTest, ASnapBackReturnsThePageAndSendsTheNeighbourAway)
{
    Pager pager(proc(), 3);
    pager.frame.goToPage(1, false);
    pager.frame.flickStarted();
    pager.frame.flickMoved(-120);
    EXPECT_EQ(pager.page(2).getX(), 448);
    // 120 pixels are less than a third of the width and the speed is 0, so the page goes back.
    pager.frame.flickEnded(-120, 0.0f);

    EXPECT_FALSE(pager.shows(0));
    EXPECT_FALSE(pager.shows(2));
    auto& animator = pager.frame.getAnimator();
    EXPECT_TRUE(animator.isSliding(&pager.page(1)));
    EXPECT_EQ(animator.getNumSlides(), 2); // the page, and an image of its right neighbour
    pager.now += 100;
    animator.advance();
    EXPECT_EQ(pager.page(1).getX(), -60); // start speed 0: half way at half time
    pager.finishSlides();
    EXPECT_EQ(pager.page(1).getX(), 0);
    EXPECT_EQ(pager.frame.getNumChildComponents(), 3);
}

TEST_F(PagerTest, WhileAnArrowIsHeldFlicksAreIgnored)
{
    Pager pager(proc(), 3);
    auto& arrow = pager.frame.getNextPageButton();
    pager.frame.mouseDown(mouseAt(arrow, 5.0f, 0));
    // Far and fast enough to turn the page, so staying on page 0 is due to the held arrow alone.
    // The missing next page shows that the flick did not even begin.
    pager.flick(-400, -1.0f);
    EXPECT_EQ(pager.frame.getCurrentIndex(), 0);
    EXPECT_EQ(pager.page(0).getX(), 0);
    EXPECT_EQ(pager.frame.getNextPage(), nullptr);

    pager.frame.mouseUp(mouseAt(arrow, 5.0f, 10));
    pager.flick(-400, -1.0f);
    EXPECT_EQ(pager.frame.getCurrentIndex(), 1);
}

TEST_F(PagerTest, DragsOnAPageMoveItAndReleaseTurnsThePage)
{
    Pager pager(proc(), 2);
    auto& page = pager.page(0);
    page.mouseDown(mouseAt(page, 400.0f, 0, 400.0f));
    // 300 - 400 gives a drag of -100, which the page and its neighbour both follow.
    page.mouseDrag(mouseAt(page, 300.0f, 20, 400.0f));
    EXPECT_EQ(page.getX(), -100);
    EXPECT_EQ(pager.page(1).getX(), 468);
    // As 120 pixels fall short of a third of the width, the speed decides: the last 20 pixels took
    // 20 ms.
    page.mouseUp(mouseAt(page, 280.0f, 40, 400.0f)); // 120 px, 1 px/ms: fast enough
    pager.finishSlides();
    EXPECT_EQ(pager.frame.getCurrentIndex(), 1);
}

TEST_F(PagerTest, TheFrameIsBlackOutsideThePage)
{
    Pager pager(proc(), 2);
    pager.frame.flickStarted();
    // The page now starts at x 24, so x 10 samples the bare frame and x 30 the page's own
    // background.
    pager.frame.flickMoved(24);
    auto image = pager.frame.createComponentSnapshot(pager.frame.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xff000000u);
    EXPECT_EQ(image.getPixelAt(30, 10).getARGB(), 0xff323e44u);
}
