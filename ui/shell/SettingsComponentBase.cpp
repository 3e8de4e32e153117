/*
 * Loads a settings page's controls from the processor and engine, and carries clicks and edits on
 * them back. initialize() fills the slots' controls without notifications and installs the
 * callbacks of the labels and the language box; from then on those callbacks, handleButton() and
 * the two handle...Change() methods write in the other direction. After a knob mode or cloud
 * change the toggles are set again from the processor, so they show what it holds rather than what
 * was clicked. Alerts, pairing and web pages go through functions in services, which may be empty
 * and are tested before each call. Questions are answered later, when the page may be gone, so
 * their lambdas hold it through a SafePointer.
 */
#include "ui/shell/SettingsComponentBase.h"

#include "engine/ZorCore.h"
#include "processor/InstrumentSettings.h"
#include "processor/ProgramBankServices.h"
#include "processor/ZorAudioProcessor.h"
#include "ui/shell/SettingsPageHost.h"
#include "ui/shell/ViewHost.h"

#include <algorithm>
#include <cmath>

// The position of a string is the controller number that gets stored, so entries without a name of
// their own, such as "03", must keep their place. Removing one would shift every later controller,
// and the array would still compile with a null pointer at its end.
const char* const SettingsComponentBase::midiControllerName[numControllerNames] = {
    "00:BANK", "01:MODULATION", "02:BREATH", "03", "04:FOOT CTRL", "05:PORTA TIME",
    "06:DATA ENTRY", "07:VOLUME", "08:BAL CTRL", "09", "10:PAN", "11:EXPRESSION", "12", "13", "14",
    "15", "16:GENERAL 1", "17:GENERAL 2", "18:GENERAL 3", "19:GENERAL 4", "20", "21", "22", "23",
    "24", "25", "26", "27", "28", "29", "30", "31", "32:BANK LSB", "33:MOD LSB", "34:BREATH LSB",
    "35", "36:FOOT LSB", "37:PORTA T LSB", "38:DATA LSB", "39:VOLUME LSB", "40:BAL LSB", "41",
    "42:PAN LSB", "43:EXP LSB", "44", "45", "46", "47", "48:GEN 1 LSB", "49:GEN 2 LSB",
    "50:GEN 3 LSB", "51:GEN 4 LSB", "52", "53", "54", "55", "56", "57", "58", "59", "60", "61",
    "62", "63", "64:HOLD 1", "65:PORTA SW", "66:SOSTENUTO", "67:SOFT", "68", "69:HOLD 2",
    "70:PATCH SEL", "71:RESONANCE", "72:REL TIME", "73:ATK TIME", "74:FC", "75:DECAY TIME",
    "76:VIB RATE", "77:VIB DEPTH", "78:VIB DELAY", "79", "80:GEN 5", "81:GEN 6", "82:GEN 7",
    "83:GEN 8", "84", "85", "86", "87", "88", "89", "90", "91:REVERB", "92:TREMOLO", "93:CHORUS",
    "94:CELESTE", "95:PHASER", "AFT TOUCH"
};

namespace
{
// Also needed where a label is rewritten inside its own onTextChange: a notification there could
// run the handler again.
constexpr auto noNotification = juce::dontSendNotification;

// Takes slots as they are, so callers need not know which controls a page has.
void hide (juce::Component* control)
{
    if (control != nullptr)
        control->setVisible (false);
}

// Sets the state without running the toggle's click handling, so loading a value does not carry
// out the action behind it.
void setToggle (juce::Button* toggle, bool on)
{
    if (toggle != nullptr)
        toggle->setToggleState (on, noNotification);
}

// Gives the same eight asterisks for every stored key, so the label does not reveal its length. An
// empty result tells the user that no key is set.
juce::String maskedTripKey (const juce::String& key)
{
    return key.isEmpty() ? juce::String() : juce::String (SettingsComponentBase::tripKeyMask);
}
} // namespace

// No control can be loaded here: the subclass's constructor, which fills the slots, runs after
// this one.
SettingsComponentBase::SettingsComponentBase (ZorAudioProcessor* p)
    : processor (p),
      services (SettingsServices::shared())
{
    // Lets the page itself take the focus in mouseDown(); otherwise grabKeyboardFocus() could pass
    // it on to a child control.
    setWantsKeyboardFocus (true);
}

SettingsComponentBase::~SettingsComponentBase()
{
    stopTimer();
    // Deleted here, while the other members still exist. Left to member destruction it would
    // outlive services, which is declared after it and so destroyed before it.
    wifiSelector.reset();
}

// Needs three things in turn: the bank services, a cloud object for the platform, and a container
// folder that is not the empty File. It is worked out anew on each call, so a folder that appears
// later is noticed at the next update.
bool SettingsComponentBase::isCloudFolderAvailable() const
{
    const auto* bank = processor->bankServices.get();
    return bank != nullptr && bank->platform.icloud != nullptr
        && bank->platform.icloud->getContainerFolder() != juce::File();
}

bool SettingsComponentBase::isStandalone() const
{
    return processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

void SettingsComponentBase::mouseDown (const juce::MouseEvent&)
{
    // A click on the background ends the editing of a text field.
    grabKeyboardFocus();
}

//==============================================================================
void SettingsComponentBase::initialize()
{
    // Both processor and its engine must exist before initialize() is called; neither is tested.
    auto& engine = *processor->engine;

    if (! isStandalone())
    {
        hide (audioSettingsButton);
        hide (backupPresetsButton);
        hide (loadPresetsButton);
    }

    // Pairing exists only in the standalone application, and only where the system has it.
    if (! isStandalone() || ! services.openBluetoothMidiPairing)
        hide (bluetoothMidiButton);

    loadControllerBox (breathControlBox, engine.breathCC.load());
    loadControllerBox (vibratoControlBox, engine.vibratoCC.load());
    loadControllerBox (glideControlBox, engine.glideCC.load());

    // Done for every wrapper type, because updateIcloudButton() below leaves the toggle alone in
    // most plug-in formats. A VST3 page, for example, gets its state from this line.
    setToggle (icloudToggle, processor->isIcloudSyncEnabled());

    // Offered by no page in any build.
    hide (switchToMobileButton);
    hide (viewSizeLabel);
    hide (viewSizeBox);
    hide (fullScreenToggle);
    hide (wifiButton);

    if (fullScreenToggle != nullptr)
    {
        auto* editor = ViewHost::of (*processor);
        setToggle (fullScreenToggle, editor != nullptr && editor->isFullScreen());
        fullScreenToggle->onClick = [this] {
            if (auto* openEditor = ViewHost::of (*processor))
                openEditor->setFullScreen (fullScreenToggle->getToggleState());
        };
    }

    updateKnobModeButtons();
    updateIcloudButton();

    if (tuningSlider != nullptr)
        tuningSlider->setValue (engine.a4Frequency.load(), noNotification);

    // The toggle means "accept program changes" while the stored flag means "filter them out", so
    // the value is inverted here and again in handleButton(). A filter of false shows the toggle
    // on.
    setToggle (programChangeToggle, ! processor->midiProgramChangeFilter.load());

    // The position in the array is the effect number the processor uses; handleButton() recovers
    // it from the clicked button's position.
    for (int i = 0; i < numBypassToggles; ++i)
        setToggle (fxBypassToggles[(size_t) i], processor->getFxBypass (i));

    attachUserNameLabel();
    attachTripKeyLabel();
    attachLanguageBox();

    if (pluginDownloadWarningToggle != nullptr)
    {
        // A plug-in, or services without getAppSetting, shows the toggle on without consulting the
        // stored setting.
        auto showWarning = true;
        if (isStandalone() && services.getAppSetting)
            showWarning = (bool) services.getAppSetting ("PluginDownloadWarning", true);
        setToggle (pluginDownloadWarningToggle, showWarning);
    }
}

// Fills one of the three controller boxes and selects the entry for the given number. Controller
// 7, for example, is index 7 with item id 8 and shows "07:VOLUME". The ids start at 1 because JUCE
// reserves id 0 for "nothing selected".
void SettingsComponentBase::loadControllerBox (juce::ComboBox* box, int controllerNumber)
{
    if (box == nullptr)
        return;

    // Starts from an empty list, since item ids must be unique within a box.
    box->clear (noNotification);
    for (int i = 0; i < numControllerNames; ++i)
        box->addItem (midiControllerName[i], i + 1);

    // A number no item stands for (a restored state may hold one) selects nothing.
    if (controllerNumber >= 0 && controllerNumber < numControllerNames)
        box->setSelectedItemIndex (controllerNumber, noNotification);
}

void SettingsComponentBase::attachUserNameLabel()
{
    if (userNameLabel == nullptr)
        return;

    userNameLabel->setText (processor->userName, noNotification);

    // Typing or pasting stops where a user name is cut when it is set; a text set on the
    // label without its editor is cut by the processor and shown as it was kept.
    userNameLabel->onEditorShow = [this] {
        // The label creates a new editor each time editing starts, so the limit has to be set on
        // every showing.
        if (auto* editor = userNameLabel->getCurrentTextEditor())
            editor->setInputRestrictions (InstrumentSettings::maxUserNameLength);
    };
    userNameLabel->onTextChange = [this] {
        processor->setUserName (userNameLabel->getText());
        userNameLabel->setText (processor->userName, noNotification);
    };
}

void SettingsComponentBase::attachTripKeyLabel()
{
    if (tripKeyLabel == nullptr)
        return;

    // The label only ever holds the mask. Its editor opens with the stored key, drawn
    // masked, so the key can be changed but is never shown. Return or a click elsewhere
    // stores what the editor holds; Escape closes the editor without a change, so the stored
    // key stays. The mask itself is never taken for a key: typing it over the mask is no
    // change, and it is refused where it would be one.
    tripKeyLabel->setText (maskedTripKey (processor->tripKey), noNotification);

    // The editor would otherwise open with the label's text, which is the mask. With "abc" stored,
    // it is given "abc" and draws three asterisks; pressing Return unchanged hands "abc" to
    // onTextChange, which differs from the mask and is stored again as it was.
    tripKeyLabel->onEditorShow = [this] {
        if (auto* editor = tripKeyLabel->getCurrentTextEditor())
        {
            editor->setPasswordCharacter ((juce::juce_wchar) '*');
            editor->setText (processor->tripKey, false);
            // With everything selected, the first character typed replaces the whole key instead
            // of being mixed into text the user cannot read.
            editor->selectAll();
        }
    };

    tripKeyLabel->onTextChange = [this] {
        const auto entered = tripKeyLabel->getText();
        if (entered != tripKeyMask)
            processor->setTripKey (entered);
        // At this point the label holds the plain text just entered. It is replaced before the
        // handler returns, ahead of the next repaint, and reading the key back from the processor
        // shows an empty label if none is kept.
        tripKeyLabel->setText (maskedTripKey (processor->tripKey), noNotification);
    };
}

void SettingsComponentBase::attachLanguageBox()
{
    if (languageBox == nullptr)
        return;

    languageBox->clear (noNotification);
    languageBox->addItem ("System Default", 1);
    languageBox->addItem ("English", 2);
    languageBox->addItem ("Japanese", 3);

    // A code other than "en" or "ja", the empty one included, shows as "System Default".
    const auto& language = processor->language;
    languageBox->setSelectedId (language == "en" ? 2 : language == "ja" ? 3 : 1, noNotification);

    languageBox->onChange = [this] {
        // The choice is recognised by its text, which is added to the box untranslated. Renaming
        // an item therefore means changing the comparison below too, or the choice would be stored
        // as "", the code of the system default.
        const auto item = languageBox->getText();
        const juce::String code = item == "English" ? "en" : item == "Japanese" ? "ja" : "";
        processor->setLanguage (code, true);
        repaint();
    };
}

//==============================================================================
void SettingsComponentBase::updateKnobModeButtons()
{
    // Mode 0 lights the rotary toggle and mode 1 the vertical one; any other stored value would
    // leave both off.
    setToggle (knobRotaryToggle, processor->knobMode == 0);
    setToggle (knobVerticalToggle, processor->knobMode == 1);
}

void SettingsComponentBase::updateIcloudButton()
{
    // The toggle is offered where the platform has a cloud folder; without one the setting
    // switches itself off, and a toggle left on would say otherwise. Plug-ins other than the
    // standalone application leave it alone.
    if (icloudToggle == nullptr)
        return;

    if (! isCloudFolderAvailable())
    {
        icloudToggle->setVisible (false);
        return;
    }

    const auto type = processor->wrapperType;
    if (type != juce::AudioProcessor::wrapperType_Standalone && type != juce::AudioProcessor::wrapperType_AudioUnitv3)
        return;

    // Reading the processor puts the toggle back after a cancelled question: the click had turned
    // it on, but the setting is still off.
    setToggle (icloudToggle, processor->isIcloudSyncEnabled());
    icloudToggle->setVisible (true);
}

//==============================================================================
void SettingsComponentBase::handleButton (juce::Button* button)
{
    // A null button must stop here: it is dereferenced below, and it would compare equal to an
    // empty slot.
    if (button == nullptr)
        return;

    auto& p = *processor;
    // JUCE flips a toggle before it reports the click, so this is the new state, the one the user
    // has just asked for.
    const auto on = button->getToggleState();

    if (button == closeButton)
    {
        // The page may be deleted by this call, so nothing that touches a member may be added
        // after the chain of branches.
        closeSettingsPage();
    }
    else if (button == switchToDesktopButton)
    {
        // Switches the open editor's view as well.
        p.setMobileEditor (false);
    }
    else if (button == mobileSizeSmallButton || button == mobileSizeLargeButton)
    {
        // Small is stored as 1 and large as 2. The number is kept even when no editor is open to
        // apply it to.
        p.mobileEditorSize = button == mobileSizeSmallButton ? 1 : 2;
        if (auto* editor = ViewHost::of (p))
            editor->applyMobileViewSize (p.mobileEditorSize);
    }
    else if (button == audioSettingsButton)
    {
        if (services.showAudioSettings)
            services.showAudioSettings();
    }
    else if (button == programChangeToggle)
    {
        p.midiProgramChangeFilter.store (! on);
    }
    else if (button == knobRotaryToggle || button == knobVerticalToggle)
    {
        // Either toggle turned off selects the other mode.
        const auto vertical = button == knobVerticalToggle ? on : ! on;
        // Example: the rotary toggle is clicked off, so on is false, vertical becomes true and
        // mode 1 is set. The click changed one toggle of the pair, so the update below is what
        // turns the other one on.
        p.setKnobMode (vertical ? 1 : 0);
        updateKnobModeButtons();
    }
    else if (button == icloudToggle)
    {
        if (on)
        {
            // Nothing is enabled yet: sync stays off until the question is answered.
            askAboutIcloud();
        }
        else
        {
            // Sync goes off before the bank is saved, so that the save already runs under the new
            // setting.
            p.setIcloudSyncEnabled (false);
            updateIcloudButton();
            p.saveProgramBank();
        }
    }
    else if (button == backupPresetsButton)
    {
        savePresetsAs();
    }
    else if (button == loadPresetsButton)
    {
        loadPresets();
    }
    else if (button == restoreFactoryButton)
    {
        askToRestoreFactoryPrograms();
    }
    else if (button == bluetoothMidiButton)
    {
        if (services.openBluetoothMidiPairing)
            services.openBluetoothMidiPairing();
    }
    else if (auto found = std::find (fxBypassToggles.begin(), fxBypassToggles.end(), button); found != fxBypassToggles.end())
    {
        p.setFxBypass ((int) std::distance (fxBypassToggles.begin(), found), on);
    }
    else if (button == tripKeyHelpButton)
    {
        showAlert (SettingsServices::AlertKind::ok, TRANS ("What is Trip?"),
                   TRANS ("It is a unique identifier used to identify users. This allows your uploaded sounds to be "
                          "distinguished from those of others in ZOR's online services. Please make sure to note down "
                          "the trip string so you don't forget it, and be careful not to share it with others."),
                   {});
    }
    else if (button == pluginDownloadButton)
    {
        if (services.openWebPage)
            services.openWebPage (juce::URL (pluginDownloadPage));
    }
    else if (button == pluginDownloadWarningToggle)
    {
        // In a plug-in the click is not stored, which matches initialize(), where a plug-in page
        // does not read the setting either.
        if (isStandalone() && services.setAppSetting)
            services.setAppSetting ("PluginDownloadWarning", on);
    }
    else if (button == wifiButton)
    {
        openWifiSelector();
    }
}

bool SettingsComponentBase::handleControllerBoxChange (juce::ComboBox* box)
{
    auto& engine = *processor->engine;
    // Picks the engine value that belongs to the box by comparing addresses. The null test comes
    // first because an empty slot would otherwise match a null box.
    std::atomic<int32_t>* controller = box == nullptr              ? nullptr
                                       : box == breathControlBox  ? &engine.breathCC
                                       : box == vibratoControlBox ? &engine.vibratoCC
                                       : box == glideControlBox   ? &engine.glideCC
                                                                  : nullptr;
    if (controller == nullptr)
        return false;

    // The index is -1 while nothing is selected, as after loading a number outside the list; the
    // engine then keeps its value.
    if (const auto index = box->getSelectedItemIndex(); index >= 0)
        controller->store (index);

    // True means the box was recognised, even if nothing was stored, so the caller need not look
    // further.
    return true;
}

bool SettingsComponentBase::handleTuningSliderChange (juce::Slider* slider)
{
    // The null test matters on a page without a tuning slider, where a null argument would equal
    // the empty slot.
    if (slider == nullptr || slider != tuningSlider)
        return false;

    // The engine limits the value to 435..445 Hz; a value that is not a number gives 435.
    const auto hz = slider->getValue();
    processor->engine->setA4Frequency (std::isnan (hz) ? 435.0 : hz);
    return true;
}

//==============================================================================
void SettingsComponentBase::showAlert (SettingsServices::AlertKind kind, const juce::String& title,
                                       const juce::String& message, SettingsServices::AlertAnswer answer)
{
    // The alert covers the open editor's main view; with no editor (the page is shown on
    // its own) it covers the page's top-level component.
    auto* cover = processor->getEditorComponent();
    // A page without a parent is its own top-level component, so cover is not null after this.
    if (cover == nullptr)
        cover = getTopLevelComponent();

    // Without an alert service the answer is not called either, so a question that could not be
    // asked changes nothing in the processor.
    if (services.showAlert)
        services.showAlert (kind, *cover, title, message, std::move (answer));
}

void SettingsComponentBase::askToRestoreFactoryPrograms()
{
    // The processor is captured apart from the page, so an answer still takes effect after the
    // page has closed. It must therefore outlive the alert.
    auto* p = processor;
    juce::Component::SafePointer<SettingsComponentBase> page (this);

    showAlert (SettingsServices::AlertKind::yesNo, TRANS ("Restore factory presets"),
               TRANS ("This operation resets all programs. Are you sure to proceed?"),
               [p, page] (int button) {
                   // 1 is "Yes"; any other result leaves the programs as they are.
                   if (button != 1)
                       return;

                   // The first program is selected only once the restore has succeeded. On failure
                   // the current program number is not touched, and the message needs a page that
                   // is still open.
                   if (p->createDefaultProgramBank())
                       p->setCurrentProgram (0);
                   else if (page != nullptr)
                       page->showAlert (SettingsServices::AlertKind::ok, TRANS ("Restore factory presets"),
                                        TRANS ("The factory presets were not restored: the bank file could not be written.")
                                            + "\n" + p->getProgramBankLocation().getFullPathName(),
                                        {});
               });
}

void SettingsComponentBase::askAboutIcloud()
{
    auto* p = processor;
    juce::Component::SafePointer<SettingsComponentBase> page (this);

    showAlert (SettingsServices::AlertKind::yesNoCancel, TRANS ("Do you want to overwrite all programs on iCloud?"),
               TRANS ("Select \"Yes\" to copy local to iCloud, \"No\" to copy iCloud to local, or \"Cancel\" to keep "
                      "iCloud sync disabled."),
               [p, page] (int button) {
                   // 1 is "Yes" and 2 is "No"; anything else counts as "Cancel" and leaves sync
                   // off. Both branches enable sync first, so the save or the reload that follows
                   // runs with it on. Swapping the two calls would do the copying under the old
                   // setting.
                   if (button == 1)
                   {
                       p->setIcloudSyncEnabled (true);
                       p->saveProgramBank();
                   }
                   else if (button == 2)
                   {
                       p->setIcloudSyncEnabled (true);
                       p->reloadProgramBank (true);
                   }

                   // Runs for every answer: after "Cancel" it is what takes back the toggle the
                   // user had switched on.
                   if (page != nullptr)
                       page->updateIcloudButton();
               });
}

void SettingsComponentBase::openWifiSelector()
{
    // The selector is laid over the editor's main view, so without an open editor there is nowhere
    // to show it.
    auto* view = processor->getEditorComponent();
    if (view == nullptr || ! services.createWifiSelector)
        return;

    juce::Component::SafePointer<SettingsComponentBase> page (this);
    auto selector = services.createWifiSelector ([page] {
        // The selector asks from inside its own handler: it goes once that has returned.
        juce::MessageManager::callAsync ([page] {
            // Tested at the time of the delayed call, since the page may have been deleted after
            // it was posted. Resetting the pointer deletes the selector, which also removes it
            // from the view.
            if (page != nullptr)
                page->wifiSelector.reset();
        });
    });

    // Assigning deletes a selector that is still open, so the page holds one at most.
    wifiSelector = std::move (selector);
    if (wifiSelector == nullptr)
        return;

    // The view displays the selector but does not own it; the page does, and takes it down when it
    // is deleted.
    view->addAndMakeVisible (*wifiSelector);
    wifiSelector->setBounds (view->getLocalBounds());
}

void SettingsComponentBase::closeSettingsPage()
{
    // The view that opened this page owns it and deletes it, or else the editor whose panel
    // it is: nothing of this object may be touched after either closes it.
    if (auto* host = dynamic_cast<SettingsPageHost*> (getParentComponent()))
        if (host->closeSettingsPage (*this))
            return;
    // Reached when the parent is no page host, or is one that answered false. The page still
    // exists then, so its processor can be read.
    if (processor != nullptr)
        if (auto* editor = ViewHost::of (*processor))
            editor->dismissPanel (*this);
}
