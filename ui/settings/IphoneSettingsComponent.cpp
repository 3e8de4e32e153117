#include "ui/settings/IphoneSettingsComponent.h"

#include "ui/shell/MainComponentBase.h"

IphoneSettingsComponent::IphoneSettingsComponent (ZorAudioProcessor* p)
    : StandInView (p, "IphoneSettingsComponent", 568, 320)
{
    addButton (TRANS ("Close"), [this] { MainComponentBase::closePanelLater (this); });
}
