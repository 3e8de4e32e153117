#pragma once

#include "ui/pages/IphoneEditorBase.h"

#include <initializer_list>
#include <memory>
#include <vector>

// What a section page is made of, as rows of data: one row per control, in the order the
// page creates them. A page lists its rows, binds them and is done; SectionPage makes the
// controls in one shared style, owns them, lays them out and forwards their callbacks to the
// page base.
namespace pages
{

enum class Kind
{
    title,        // label, font height 24, bold, centred-left
    plainTitle,   // the same in the regular style
    label,        // control label, font height 15, regular, centred
    leftLabel,    // control label, centred-left
    knob,         // rotary slider, 56 x 56, value text drawn by the look-and-feel
    toggle,       // toggle button with its text
    combo,        // combo box; its items come from the bound parameter
    picture       // a component the page makes itself (SectionPage::addPicture)
};

// Where a control stands: fixed bounds set once at construction, or an x relative to the
// horizontal centre (width / 2) applied by resized so the control stays centred.
struct Place
{
    bool fromCentre = false;
    int x = 0, y = 0, w = 0, h = 0;

    juce::Rectangle<int> in(int width) const { return { fromCentre ? width / 2 + x : x, y, w, h }; }
};

constexpr Place at(int x, int y, int w, int h) { return { false, x, y, w, h }; }
constexpr Place mid(int dx, int y, int w, int h) { return { true, dx, y, w, h }; }

struct Row
{
    Kind kind = Kind::label;
    juce::String text;           // label or toggle text; a combo box's placeholder items, "|" between
    int parameter = -1;          // bound host parameter, -1 for none
    Place place;
    double minimum = 0.0, maximum = 0.0, interval = 0.0;
    juce::uint32 colour = 0;     // a knob's thumb colour
    double skew = 1.0;
    juce::Justification justification = juce::Justification::centredLeft; // combo boxes

    Row withSkew(double s) const { auto r = *this; r.skew = s; return r; }
    Row justified(juce::Justification j) const { auto r = *this; r.justification = j; return r; }
};

inline Row title(const juce::String& text, Place p) { return { Kind::title, text, -1, p }; }
inline Row plainTitle(const juce::String& text, Place p) { return { Kind::plainTitle, text, -1, p }; }
inline Row label(const juce::String& text, Place p) { return { Kind::label, text, -1, p }; }
inline Row leftLabel(const juce::String& text, Place p) { return { Kind::leftLabel, text, -1, p }; }
inline Row toggle(const juce::String& text, int parameter, Place p) { return { Kind::toggle, text, parameter, p }; }
inline Row combo(int parameter, Place p, const juce::String& placeholders = {})
{
    return { Kind::combo, placeholders, parameter, p };
}
inline Row knob(int parameter, Place p, double minimum, double maximum, double interval, juce::uint32 colour)
{
    return { Kind::knob, {}, parameter, p, minimum, maximum, interval, colour };
}

// Colours every page shares.
constexpr juce::uint32 textColour = 0xc0ffffff;
constexpr juce::uint32 cyan = 0xff00ffff, red = 0xffff0000, yellow = 0xffffff00, blue = 0xff005fff,
                       green = 0xff00c000, silver = 0xffc0c0c0;

// Makes one control of a row in the pages' shared style (no listener, no bounds).
std::unique_ptr<juce::Component> makeControl(const Row& row);

} // namespace pages

class SectionPage : public IphoneEditorBase,
                    public juce::Slider::Listener,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener
{
public:
    SectionPage(ZorAudioProcessor* processor, FlickListener* flickListener);
    ~SectionPage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged(juce::Slider* s) override { handleSliderValueChanged(s); }
    void sliderDragStarted(juce::Slider* s) override { beginSliderGesture(s); }
    void sliderDragEnded(juce::Slider* s) override { endSliderGesture(s); }
    void buttonClicked(juce::Button* b) override { handleButtonClicked(b); }
    void comboBoxChanged(juce::ComboBox* c) override { handleComboBoxChanged(c); }

    // The control made for row `index` of the page's table (in creation order).
    juce::Component* getControl(int index) const;
    int getNumControls() const { return static_cast<int>(controls.size()); }

protected:
    // Creates the rows' controls in order and adds them as visible children; fixed places
    // are set now, centred ones by resized. Returns the index of the first new row.
    int addRows(std::initializer_list<pages::Row> rows);
    // Adds a control the page made itself (a picture) as a row of kind picture.
    int addPicture(std::unique_ptr<juce::Component> control, int parameter, pages::Place place);
    // Binds every row that has a parameter: in row order, or, when an order of parameters is
    // given, parameter by parameter (each with all its rows, in row order).
    void bindRows(std::initializer_list<int> parameterOrder = {});
    // Sets the page size (568 x 143) and runs initialize: the last step of every page.
    void finishPage();
    // Stops every callback into the page, then deletes its controls: idempotent. Every page
    // calls it first in its own destructor. Callbacks come from other threads (the audio
    // thread's blocks, a host's parameter changes) at any moment, and none may reach a page
    // once any part of it has begun to go: its own members, and the page's own class, which
    // is the first part destroyed.
    void releaseControls();

    // A look-and-feel for some of the page's controls (value texts in Hz, seconds, beats),
    // kept until every control has gone.
    template <typename LookAndFeelType>
    LookAndFeelType& ownLookAndFeel()
    {
        lookAndFeels.push_back(std::make_unique<LookAndFeelType>());
        return static_cast<LookAndFeelType&>(*lookAndFeels.back());
    }

    template <typename ControlType>
    ControlType& control(int index) const
    {
        auto* c = dynamic_cast<ControlType*>(getControl(index));
        jassert(c != nullptr);
        return *c;
    }

private:
    int addRow(const pages::Row& row, std::unique_ptr<juce::Component> control);

    std::vector<std::unique_ptr<juce::LookAndFeel>> lookAndFeels; // outlive the controls
    std::vector<pages::Row> rows;
    std::vector<std::unique_ptr<juce::Component>> controls;
};
