#pragma once

#include "support/Alerts.h"
#include "support/RefusingFolder.h"
#include "ui/app/editor/EditorTestSupport.h"

#include "processor/UserPresets.h"
#include "ui/browsers/IphoneProgramList.h"
#include "ui/browsers/IphonePresetListComponent.h"
#include "ui/browsers/MacPresetListComponent.h"
#include "ui/browsers/MacProgramListComponent.h"
#include "ui/browsers/MacUserPresetListComponent.h"
#include "ui/browsers/ProgramBrowsing.h"
#include "widgets/Q7AlertComponent.h"

#include <vector>

namespace browser_test
{
using processor_test::RecordingListener;

// A processor with its editor open (the way a host opens it), the bank read, and helpers to
// look at what the browsers change.
struct BrowserFixture : app_test::EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        ASSERT_EQ (processor->getNumPrograms(), 128);
        // Bank programs that differ in their names (the factory bank repeats some).
        for (int i = 0; i < processor->getNumPrograms(); ++i)
            processor->changeProgramName (i, "Program " + juce::String (i));
    }

    ZorAudioProcessor& p() { return *processor; }

    // The name of the program the engine plays (not the backup's).
    juce::String engineName() { return ZorAudioProcessor::getProgramElementText (*p().createCurrentProgramXml(), "Name"); }

    std::vector<float> hostValues()
    {
        std::vector<float> values;
        for (int i = 0; i < ZorAudioProcessor::totalHostParameters; ++i)
            values.push_back (p().getHostParameterValue (i));
        return values;
    }

    juce::StringArray bankNames()
    {
        juce::StringArray names;
        for (int i = 0; i < p().getNumPrograms(); ++i)
            names.add (p().getProgramName (i));
        return names;
    }

    // The open Yes/No question over the editor's view, or null.
    q7juce::Q7AlertComponent* openAlert()
    {
        auto* view = editor != nullptr ? editor->getCurrentView() : nullptr;
        return view != nullptr ? zor::test::alertOver (*view) : nullptr;
    }

    void answer (int button)
    {
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        alert->buttonClicked (&alert->getButton (button));
    }
};

inline juce::SparseSet<int> rowSet (std::initializer_list<int> rows)
{
    juce::SparseSet<int> set;
    for (auto r : rows)
        set.addRange ({ r, r + 1 });
    return set;
}

inline juce::String selectedRows (juce::TableListBox& table)
{
    juce::StringArray rows;
    for (int i = 0; i < table.getNumSelectedRows(); ++i)
        rows.add (juce::String (table.getSelectedRow (i)));
    return rows.joinIntoString (",");
}

// Writes a program file into the user-preset folder: the current program under `name`
// (no "Name" element at all when `name` is empty).
inline juce::File writeUserPreset (ZorAudioProcessor& p, const juce::String& fileName, const juce::String& name)
{
    auto tree = p.createCurrentProgramXml();
    if (auto* program = tree->getChildByName ("CurrentProgram"))
        if (auto* zor = program->getChildByName ("ZORProgram"))
        {
            if (auto* nameElement = zor->getChildByName ("Name"))
                zor->removeChildElement (nameElement, true);
            if (name.isNotEmpty())
                zor->createNewChildElement ("Name")->addTextElement (name);
        }

    auto file = UserPresets::getFolder().getChildFile (fileName);
    tree->writeTo (file);
    return file;
}
} // namespace browser_test
