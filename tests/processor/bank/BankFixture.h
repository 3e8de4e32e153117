/*
 * Gives the bank tests a ProgramBank that works on scratch folders and fake containers, so no real
 * settings or presets are touched. The bank writes its result into bankElement, which the tests
 * read and also change directly. A hook in front of the rename counts the saves and can break one
 * off, which is how tests tell a write from a mere read and imitate a crash. The bank refers to
 * the other members, so they are declared before it.
 */
#pragma once

#include "platform/AppGroupContainer.h"
#include "platform/CredentialStore.h"
#include "platform/IcloudContainer.h"
#include "platform/SystemLanguage.h"
#include "processor/InstrumentSettings.h"
#include "processor/PatchMD5.h"
#include "processor/ProgramBank.h"
#include "processor/ProgramXml.h"

#include "engine/fx/EffectChain.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The five effects as the processor builds them.
using TestEffects = zor::fx::EffectChain;

// A file with the bank's text (and its zero byte), as a release would have written it.
inline void writeBankFileForTest (const juce::File& file, const juce::XmlElement& programs)
{
    file.getParentDirectory().createDirectory();
    auto bytes = ProgramBank::toFileBytes (programs);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// A bank over scratch folders standing in for the containers, with counters for writes.
class BankFixture : public ::testing::Test
{
protected:
    BankFixture()
    {
        // The group and library folders below the root are only named here; whoever needs them
        // creates them.
        root.getFile().createDirectory();
        appGroup.container = root.getFile().getChildFile ("group");
        appGroup.library = root.getFile().getChildFile ("library");
        settings.open();
        factory = ProgramBank::parseFactoryPrograms();
        makeBank();
    }

    // Can be called again to imitate a new start: a fresh bank over the same settings, folders and
    // bankElement. Reset bankElement first if the new bank should begin with nothing held.
    void makeBank()
    {
        bank = std::make_unique<ProgramBank> (bankElement, settings, appGroup, icloud);
        bank->setEffects (effects.constInOrder());
        bank->setFactoryPrograms (factory.get());
        // Runs once the temporary file is written and before it replaces the bank. Returning false
        // stops the save there and leaves the temporary file behind.
        bank->beforeRenameForTests = [this] (const juce::File&) { ++numWrites; return ! interruptWrites; };
    }

    juce::File localBankFile() const { return appGroup.container.getChildFile ("Documents/Default.zorpresets"); }

    // Bypasses the bank's own save, so numWrites does not count it.
    static void writeBankFile (const juce::File& file, const juce::XmlElement& programs)
    {
        writeBankFileForTest (file, programs);
    }

    // An empty bank folder with a bank file of this text (no zero byte).
    void placeBankText (const juce::String& text) const
    {
        // Deleting the whole folder also removes files set aside by an earlier case, so a test can
        // count them afresh.
        const auto folder = localBankFile().getParentDirectory();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        // Keeps the size limit from being the reason a bank is refused when a test is about
        // another bound.
        ASSERT_LE ((size_t) text.getNumBytesAsUTF8(), ProgramBank::maxFileBytes);
        ASSERT_TRUE (localBankFile().replaceWithText (text));
    }

    std::unique_ptr<juce::XmlElement> factoryCopy() const { return std::make_unique<juce::XmlElement> (*factory); }

    static juce::XmlElement* parameters (juce::XmlElement& program)
    {
        return ProgramXml::findPath (program, { "CurrentProgram", "ZORProgram", "Parameters" });
    }

    // Declared first, so JUCE is running before the other members are built and until they are
    // gone.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile root;
    zor::platform::FakeAppGroupContainer appGroup;
    zor::platform::FakeIcloudContainer icloud;
    zor::platform::MemoryCredentialStore credentials;
    zor::platform::FixedSystemLanguage language { "en" };
    InstrumentSettings settings { appGroup, credentials, language };
    TestEffects effects;
    std::unique_ptr<juce::XmlElement> factory;
    // Owned by the fixture and handed to the bank by reference; a reload replaces the element, so
    // pointers into it do not outlast one.
    std::unique_ptr<juce::XmlElement> bankElement;
    std::unique_ptr<ProgramBank> bank;
    int numWrites = 0;
    bool interruptWrites = false;
};
