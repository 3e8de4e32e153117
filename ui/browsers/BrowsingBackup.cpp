#include "ui/browsers/BrowsingBackup.h"

#include "processor/ZorAudioProcessor.h"

namespace BrowsingBackup
{
void begin (ZorAudioProcessor& processor)
{
    processor.browsingBackup = processor.createCurrentProgramXml();
    processor.browsingBackupActive.store (true);
    processor.reloadProgramBank (false);
}

void restore (ZorAudioProcessor& processor)
{
    if (! processor.browsingBackupActive.load())
        return;

    // Selection is ignored while the flag is set; the backup is loaded first, then let go.
    if (processor.browsingBackup != nullptr)
        processor.loadProgramFromXml (*processor.browsingBackup, true);

    processor.browsingBackup.reset();
    processor.browsingBackupActive.store (false);
    processor.updateEditedState();
}
}
