#pragma once

#include "online/OnlineTestSupport.h"
#include "support/Alerts.h"
#include "support/HeadlessUi.h"
#include "support/InstrumentEditor.h"

#include "processor/ProgramXml.h"
#include "ui/browsers/CommunityList.h"
#include "ui/app/ZorAudioProcessorEditor.h"
#include "widgets/Q7AlertComponent.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstdlib>

namespace community_test
{
using online_test::json;
using zor::test::runMessageLoop;
using zor::test::runMessageLoopUntil;

// These tests never use an X server (set before the test environment starts the framework).
inline const bool detachedFromDisplay = [] {
    zor::test::detachFromAnyDisplay();
    ::setenv ("ZOR_CREDENTIAL_STORE", "memory", 1);
    return true;
}();

inline juce::String digestOf (const juce::String& tripKey)
{
    return tripKey.isEmpty() ? juce::String() : juce::MD5 (tripKey.toUTF8()).toHexString();
}

struct Patch
{
    juce::String name, uuid, author = "ann", tripKey = "their-key", comment, date = "2024-03-05T10:00:00Z";
};

// A loopback server, a processor with the instrument's editor open (the alerts' parent), and a
// clock the test moves.
class CommunityFixture : public online_test::ServerTest
{
public:
    using ServerTest::server;

    void SetUp() override
    {
        ServerTest::SetUp();
        ZorAudioProcessor::setEditorFactory (&zor::test::makeInstrumentEditor);
        processor = std::make_unique<ZorAudioProcessor>();
        editor = zor::test::openInstrumentEditor (*processor);
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        lists.clear();
        zor::test::closeInstrumentEditor (editor);
        processor.reset();
        ServerTest::TearDown();
    }

    // A program file named `name`, made from the processor's current program.
    juce::String programText (const juce::String& name)
    {
        auto program = processor->createCurrentProgramXml();
        auto* element = ProgramXml::findPath (*program, { "CurrentProgram", "ZORProgram", "Name" });
        element->deleteAllTextElements();
        element->addTextElement (name);
        return program->toString();
    }

    static juce::var record (const Patch& p)
    {
        return json ({ { "programName", p.name },
                       { "authorName", p.author },
                       { "tripKeyMD5", digestOf (p.tripKey) },
                       { "comment", p.comment },
                       { "uuid", p.uuid },
                       { "uploadDate", p.date },
                       { "patchMD5", "md5-" + p.uuid },
                       { "s3Path", "patches/" + p.uuid + ".zorprog" } });
    }

    void addPatch (const Patch& p)
    {
        server.addPatch (record (p), programText (p.name));
    }

    // Opens a list of type T as the tab box would show it, over the editor's view, and waits
    // for the fetch it starts (when `expectRows` >= 0).
    template <typename T>
    T& openList (int expectRows = -1, juce::Rectangle<int> bounds = { 0, 96, 1752, 792 })
    {
        auto list = std::make_unique<T> (processor.get());
        list->setBounds (bounds);
        editor->getCurrentView()->addAndMakeVisible (*list);
        auto& ref = *list;
        lists.push_back (std::move (list));
        if (expectRows >= 0)
            EXPECT_TRUE (runMessageLoopUntil ([&] { return processor->filteredPatches.size() == expectRows
                                                 && ref.getNumRows() == expectRows; }));
        runMessageLoop (20);
        return ref;
    }

    // The names of the shown rows, top to bottom.
    juce::StringArray shownNames (CommunityList& list)
    {
        juce::StringArray names;
        for (int row = 0; row < list.getNumRows(); ++row)
            names.add (CommunityList::cellText (processor->filteredPatches[row], CommunityList::nameColumn));
        return names;
    }

    juce::String selectedName (CommunityList& list)
    {
        const int row = list.getTable().getSelectedRow();
        return list.getTable().getNumSelectedRows() == 1 ? processor->filteredPatches[row].programName : juce::String ("<none>");
    }

    // Waits until no fetch or download of the processor's is under way, then delivers what
    // they posted, and so on for whatever that starts; false when they did not end in time.
    bool settleOnline()
    {
        const auto idle = [this] {
            return ! processor->fetchThread.isThreadRunning()
                   && (processor->onlineJobs == nullptr || processor->onlineJobs->getNumJobs() == 0);
        };
        for (int round = 0; round < 10; ++round)
        {
            if (! runMessageLoopUntil (idle) || ! zor::test::deliverPostedMessages())
                return false;
            if (idle())
                return true;
        }
        return false;
    }

    // The alert shown last over the editor's view, or null.
    q7juce::Q7AlertComponent* topAlert() { return zor::test::alertOver (*editor->getCurrentView()); }

    q7juce::Q7AlertComponent* waitForAlert()
    {
        runMessageLoopUntil ([&] { return topAlert() != nullptr; });
        return topAlert();
    }

    static void answer (q7juce::Q7AlertComponent& alert, int number)
    {
        alert.buttonClicked (&alert.getButton (number));
    }

    int requestsTo (const juce::String& method, const juce::String& pathStart)
    {
        int n = 0;
        for (auto& r : server.getRequests())
            n += (r.method == method && r.path.startsWith (pathStart)) ? 1 : 0;
        return n;
    }

    static juce::Component* deleteButtonAt (CommunityList& list, int row)
    {
        auto* cell = list.getTable().getCellComponent (CommunityList::deleteColumn, row);
        return cell != nullptr && cell->getName() == "DeleteButton" ? cell : nullptr;
    }

    std::unique_ptr<ZorAudioProcessor> processor;
    std::unique_ptr<ZorAudioProcessorEditor> editor;
    std::vector<std::unique_ptr<juce::Component>> lists;
    juce::int64 fakeNow = 1'700'000'000'000;
    zor::online::ScopedClock clock { [this] { return fakeNow; } };
};

} // namespace community_test
