// The shared buttons of the main views, program save and the live view.

#include "ui/shell/MainComponentBase.h"

#include "engine/ZorCore.h"
#include "platform/FileChooser.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramXml.h"
#include "ui/shell/ViewHost.h"
#include "widgets/Q7AlertComponent.h"

#include <cstdio>

void MainComponentBase::handleButton (juce::Button* button)
{
    // Optional buttons a view does not have are null, so a null argument would match the first
    // unset pointer below and run its action.
    if (button == nullptr)
        return;

    if (button == programListButton)
    {
        // Without a host for this processor the click does nothing.
        if (auto* editor = ViewHost::of (*processor))
            editor->showProgramList (true, false);
    }
    else if (button == prevButton)
    {
        // Stepping stops at both ends instead of wrapping: index 0 stays here, and the next button
        // stays at getNumPrograms() - 1.
        const auto index = processor->getCurrentProgram();
        if (index > 0)
            processor->setCurrentProgram (index - 1);
    }
    else if (button == nextButton)
    {
        const auto index = processor->getCurrentProgram();
        if (index < processor->getNumPrograms() - 1)
            processor->setCurrentProgram (index + 1);
    }
    else if (button == infoButton)
    {
        if (auto* editor = ViewHost::of (*processor))
            editor->showInfo (true);
    }
    else if (button == saveToSlotButton)
        openPanel (Panel::writeToSlot, programWriteList);
    else if (button == settingsButton)
        openPanel (Panel::settings, settingsPanel);
    else if (button == uploadButton)
        uploadCurrentProgram();
    else if (button == keyboardButton)
        toggleKeyboard();
    else if (button == octaveUpButton || button == octaveDownButton)
    {
        if (keyboard != nullptr)
            stepKeyboardOctave (*keyboard, button == octaveUpButton);
    }
    else if (button == liveViewButton)
        setLiveView (true);
}

void MainComponentBase::openPanel (Panel kind, std::unique_ptr<juce::Component>& slot)
{
    // The old panel is destroyed before the new one is made, so two of a kind never exist
    // together. When createPanel() returns null the slot simply stays empty. No bounds are set
    // here, so the panel's size has to come from createPanel() or the subclass.
    slot.reset();
    slot = createPanel (kind);
    if (slot == nullptr)
        return;
    addAndMakeVisible (*slot);
    slot->toFront (false);
}

void MainComponentBase::stepKeyboardOctave (juce::MidiKeyboardComponent& keyboard, bool up)
{
    // Both ends move together, so the span is kept. From 48 to 72, four steps up reach 96 to 120,
    // where 120 exceeds 115 and stops the next one; four steps down reach 0 to 24, where 0 is
    // below 12.
    constexpr int octave = 12;
    const int start = keyboard.getRangeStart(), end = keyboard.getRangeEnd();
    if (up && end <= 127 - octave)
        keyboard.setAvailableRange (start + octave, end + octave);
    else if (! up && start >= octave)
        keyboard.setAvailableRange (start - octave, end - octave);
}

void MainComponentBase::toggleKeyboard()
{
    if (keyboard == nullptr)
        return;

    // The width is brought up to date before the keyboard shows, since initialize() may have run
    // while it was still zero.
    updateKeyWidth();
    // The octave buttons take the keyboard's new state instead of toggling their own, so they
    // cannot drift apart from it.
    const bool show = ! keyboard->isVisible();
    keyboard->setVisible (show);
    for (auto* b : { octaveUpButton, octaveDownButton })
        if (b != nullptr)
            b->setVisible (show);
}

void MainComponentBase::setLiveView (bool on)
{
    if (on)
    {
        // Set before the panel is built, so the timer and the visualiser feed of this view already
        // pause while the live view is opening.
        liveViewOpen = true;
        openPanel (Panel::liveView, liveView);
        return;
    }

    if (liveView != nullptr)
    {
        removeChildComponent (liveView.get());
        liveView.reset();
    }
    // The old trace is wiped while liveViewOpen is still set; clearing the flag last is what lets
    // new audio blocks in again.
    if (visualiser != nullptr)
        visualiser->clear();
    liveViewOpen = false;
}

void MainComponentBase::closePanel (juce::Component* panel)
{
    // Closed panels leave null slots, so a null argument would otherwise match the first empty
    // one.
    if (panel == nullptr)
        return;
    if (panel == programWriteList.get())
        programWriteList.reset();
    else if (panel == settingsPanel.get())
        settingsPanel.reset();
    else if (panel == liveView.get())
        setLiveView (false);
}

bool MainComponentBase::closeSettingsPage (juce::Component& page)
{
    // False tells the caller that the page belongs to someone else. For this view's own panel,
    // page refers to a deleted object once closePanel() returns, so it is not touched after that.
    if (&page != settingsPanel.get())
        return false;
    closePanel (settingsPanel.get());
    return true;
}

//==============================================================================
// Program save

juce::String MainComponentBase::programFileName (const juce::String& programName)
{
    // Characters are exchanged one for one, so "A/B?" becomes "A_B_.zorprog".
    return programName.replaceCharacters ("/\\?*", "____") + ".zorprog";
}

void MainComponentBase::saveCurrentProgram()
{
    // A randomly named folder for each save lets the temporary file carry the offered name itself
    // without meeting one from another save.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("temp_" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                                      ".ZORState", false);
    if (! folder.createDirectory())
        return;

    const auto name = programFileName (juce::String::fromUTF8 (processor->engine->program.name.c_str()));
    const auto temporary = folder.getChildFile (name);
    temporary.deleteFile();

    // The digest is refreshed before the tree is turned into text, as later changes to the tree
    // would not reach the file. A missing tree and a failed write end in the same alert.
    auto tree = processor->createCurrentProgramXml();
    if (tree != nullptr)
        refreshPatchMD5 (*tree);
    if (tree == nullptr || ! temporary.replaceWithText (ProgramXml::toStandardText (*tree)))
    {
        q7juce::Q7AlertComponent::showOkAlert (this, "Unexpected Error", "Error happened when creating temporary file.", {});
        return;
    }

    zor::platform::FileChooserRequest request;
    request.mode = zor::platform::FileChooserRequest::Mode::save;
    request.title = "Choose a file to save...";
    request.initialLocation = juce::File::getCurrentWorkingDirectory().getChildFile (name);
    request.patterns = "*.zorprog";

    // The view may be gone by the time a file is chosen; the safe pointer is then null and nothing
    // is saved. The temporary file is captured by value because this method may already have
    // returned. An empty File means nothing was chosen.
    juce::Component::SafePointer<MainComponentBase> self (this);
    zor::platform::chooseFile (request, [self, temporary] (const juce::File& chosen) {
        if (self != nullptr && chosen != juce::File())
            self->finishSave (temporary, chosen);
    });
}

bool MainComponentBase::moveSavedProgram (const juce::File& temporary, const juce::File& target)
{
    // rename() replaces the target in one step (the framework's move deletes the target
    // first). Across file systems a copy is written beside the target and renamed over it,
    // so the target is never missing or half written.
    if (target.isDirectory())
        return false;
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    // "Lead.zorprog" is copied to ".Lead.zorprog.saving" in the same folder, which keeps the
    // second rename within one file system.
    const auto beside = target.getSiblingFile ("." + target.getFileName() + ".saving");
    if (temporary.copyFileTo (beside)
        && std::rename (beside.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    // Reached when the copy or its rename failed: the partial copy is removed and the target keeps
    // its former content.
    beside.deleteFile();
    return false;
}

void MainComponentBase::finishSave (const juce::File& temporary, const juce::File& chosen)
{
    // Success is silent. After a failure the alert does not reopen the chooser, so the user starts
    // the save again.
    if (! moveSavedProgram (temporary, chosen))
        q7juce::Q7AlertComponent::showOkAlert (this, "Failed to save file",
                                               "Failed to save file. Please choose a different name and retry.", {});
}
