/*
 * Turns rows of data into live controls, kept in two parallel vectors so that one index finds a
 * control together with its place and parameter. A page's constructor adds its rows and pictures,
 * then binds them, then calls finishPage. Setting the size there places the centred controls, and
 * initialize follows once everything is bound. On the way out, releaseControls stops the callbacks
 * before any control is deleted.
 */
#include "ui/pages/SectionPage.h"

namespace pages
{

namespace
{
// The text is translated once, when the label is made; the component name stays empty.
std::unique_ptr<juce::Label> makeLabel(const juce::String& text, float height, int style, juce::Justification j)
{
    auto label = std::make_unique<juce::Label>(juce::String(), TRANS(text));
    label->setFont(juce::Font(height, style));
    label->setJustificationType(j);
    label->setEditable(false, false, false);
    label->setColour(juce::Label::textColourId, juce::Colour(textColour));
    // Only used if the label were ever edited.
    label->setColour(juce::TextEditor::textColourId, juce::Colour(0xff000000));
    label->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    return label;
}
} // namespace

std::unique_ptr<juce::Component> makeControl(const Row& row)
{
    switch (row.kind)
    {
        case Kind::title:
            return makeLabel(row.text, 24.0f, juce::Font::bold, juce::Justification::centredLeft);
        case Kind::plainTitle:
            return makeLabel(row.text, 24.0f, juce::Font::plain, juce::Justification::centredLeft);
        case Kind::label:
            return makeLabel(row.text, 15.0f, juce::Font::plain, juce::Justification::centred);
        case Kind::leftLabel:
            return makeLabel(row.text, 15.0f, juce::Font::plain, juce::Justification::centredLeft);

        case Kind::knob:
        {
            auto knob = std::make_unique<juce::Slider>();
            knob->setRange(row.minimum, row.maximum, row.interval);
            knob->setSliderStyle(juce::Slider::Rotary);
            // No box: the look-and-feel draws the value inside the knob, with the box height
            // as its font height.
            knob->setTextBoxStyle(juce::Slider::NoTextBox, false, 56, 15);
            knob->setColour(juce::Slider::thumbColourId, juce::Colour(row.colour));
            // A skew below 1 gives the low values more of the travel: with range 0 to 10 and skew
            // 0.5, the halfway position is 2.5.
            if (row.skew != 1.0)
                knob->setSkewFactor(row.skew);
            return knob;
        }

        case Kind::toggle:
        {
            auto button = std::make_unique<juce::ToggleButton>(TRANS(row.text));
            button->setColour(juce::ToggleButton::textColourId, juce::Colour(textColour));
            return button;
        }

        case Kind::combo:
        {
            auto box = std::make_unique<juce::ComboBox>();
            box->setEditableText(false);
            box->setJustificationType(row.justification);
            box->setTextWhenNothingSelected({});
            box->setTextWhenNoChoicesAvailable(TRANS("(no choices)"));
            // Placeholders until initialize puts the parameter's value names in.
            auto items = juce::StringArray::fromTokens(row.text, "|", {});
            // A row without placeholder text leaves the box with no items.
            items.removeEmptyStrings();
            // Item ids start at 1 because the combo box uses 0 for nothing selected: "Time|Rate"
            // gives Time id 1 and Rate id 2.
            for (int i = 0; i < items.size(); ++i)
                box->addItem(items[i], i + 1);
            return box;
        }

        case Kind::picture:
            break;
    }
    // Reached for a picture row only. addPicture brings its own component and does not pass
    // through here.
    return std::make_unique<juce::Component>();
}

} // namespace pages

SectionPage::SectionPage(ZorAudioProcessor* p, FlickListener* listener)
    : IphoneEditorBase(p, listener)
{
}

SectionPage::~SectionPage()
{
    // Repeats the call each page makes in its own destructor; by then the vectors are empty.
    releaseControls();
}

void SectionPage::releaseControls()
{
    // Nothing may reach the page while its controls go.
    stopListening();
    controls.clear();
    rows.clear();
}

void SectionPage::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void SectionPage::resized()
{
    // Only centred rows move: at width 568, an offset of -228 gives x = 284 - 228 = 56. Fixed rows
    // keep the bounds addRow gave them.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].place.fromCentre)
            controls[i]->setBounds(rows[i].place.in(getWidth()));
}

juce::Component* SectionPage::getControl(int index) const
{
    // A negative or too large index gives null, which the typed accessor control then asserts on.
    return juce::isPositiveAndBelow(index, getNumControls()) ? controls[static_cast<size_t>(index)].get() : nullptr;
}

// The returned index lets a page reach its rows later as first + n. For an empty list it is the
// index the next row will get.
int SectionPage::addRows(std::initializer_list<pages::Row> newRows)
{
    const int first = getNumControls();
    for (auto& row : newRows)
        addRow(row, pages::makeControl(row));
    return first;
}

int SectionPage::addPicture(std::unique_ptr<juce::Component> control, int parameter, pages::Place place)
{
    // Text, range and colour keep their defaults, since nothing reads them for a picture.
    pages::Row row;
    row.kind = pages::Kind::picture;
    row.parameter = parameter;
    row.place = place;
    return addRow(row, std::move(control));
}

// The control's type, not the row's kind, decides which listener is attached, so labels get none.
int SectionPage::addRow(const pages::Row& row, std::unique_ptr<juce::Component> control)
{
    if (auto* s = dynamic_cast<juce::Slider*>(control.get()))
        s->addListener(this);
    else if (auto* b = dynamic_cast<juce::Button*>(control.get()))
        b->addListener(this);
    else if (auto* c = dynamic_cast<juce::ComboBox*>(control.get()))
        c->addListener(this);

    // The parent only refers to its child; ownership passes to the controls vector below.
    addAndMakeVisible(*control);
    if (!row.place.fromCentre)
        control->setBounds(row.place.in(getWidth()));
    // Row and control are appended together, because resized and bindRows use one index for both
    // vectors.
    rows.push_back(row);
    controls.push_back(std::move(control));
    return getNumControls() - 1;
}

// With an order given, a parameter that no row carries is skipped, and a row whose parameter is
// not listed stays unbound. One parameter may drive several rows, such as a combo box and a
// picture.
void SectionPage::bindRows(std::initializer_list<int> parameterOrder)
{
    if (parameterOrder.size() == 0)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].parameter >= 0)
                bindParameter(rows[i].parameter, controls[i].get());
        return;
    }
    for (int parameter : parameterOrder)
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].parameter == parameter)
                bindParameter(parameter, controls[i].get());
}

void SectionPage::finishPage()
{
    // A change of size calls resized at once, so the rows must already exist or the centred
    // controls would be left without bounds.
    setSize(pageWidth, pageHeight);
    initialize();
}
