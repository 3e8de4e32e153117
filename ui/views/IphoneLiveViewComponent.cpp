#include "ui/views/IphoneLiveViewComponent.h"

IphoneLiveViewComponent::IphoneLiveViewComponent (ZorAudioProcessor* p)
    : MainComponentBase (p)
{
    setName ("IphoneLiveViewComponent");
    for (auto* c : std::initializer_list<juce::Component*> { &mainButton, &numberLabel, &nameLabel })
        addAndMakeVisible (c);
    programNumberLabel = &numberLabel;
    programNameLabel = &nameLabel;
    mainButton.onClick = [this] { closePanelLater (this); };
    setSize (568, 320);
    initialize();
}

IphoneLiveViewComponent::~IphoneLiveViewComponent()
{
    stopListening();
}

void IphoneLiveViewComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1c1c));
    g.setColour (juce::Colour (0xffc8c8c8));
    g.setFont (juce::Font (16.0f));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred);
}

void IphoneLiveViewComponent::resized()
{
    MainComponentBase::resized();
    auto row = getLocalBounds().reduced (8).removeFromTop (28);
    mainButton.setBounds (row.removeFromLeft (120).reduced (2, 0));
    numberLabel.setBounds (row.removeFromLeft (60));
    nameLabel.setBounds (row.removeFromLeft (200));
}
