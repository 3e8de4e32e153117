#include "ui/browsers/IphoneProgramListForWrite.h"

#include "ui/shell/MainComponentBase.h"

IphoneProgramListForWrite::IphoneProgramListForWrite (ZorAudioProcessor* p)
    : StandInView (p, "IphoneProgramListForWrite", 568, 320)
{
    addButton (TRANS ("Cancel"), [this] { MainComponentBase::closePanelLater (this); });
}
