#pragma once

#include "ui/browsers/CommunityList.h"

// The "Community" tab of the mobile program browser, with OK and Cancel buttons. It takes the
// keyboard focus on a click outside its children, which ends editing in the search box.
class IphoneCommunityListComponent : public CommunityList
{
public:
    explicit IphoneCommunityListComponent (ZorAudioProcessor* processor);
    ~IphoneCommunityListComponent() override;

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton& getOkButton() { return okButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }

private:
    juce::TextButton okButton, cancelButton;
};
