#pragma once

#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/BrowserRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What every list of the program browsers shares: its table (with the list as its model),
// the processor it shows (listened to from the end of the most derived constructor until the
// start of the most derived destructor, so no callback meets a half-made list), a
// double-click that confirms like Return, Escape that cancels browsing, a repaint of a
// renamed row, and the panel colour behind the table.
class BrowserList : public juce::Component,
                    public juce::TableListBoxModel,
                    public ZorAudioProcessor::Listener
{
public:
    ~BrowserList() override;

    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void programNameChanged (int32_t index) override;
    // Escape: loads the program that was current when browsing began and closes the browser.
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    juce::TableListBox& getTable() { return *table; }

protected:
    // The table starts without a model: the list makes itself the model once it is built
    // (`table->setModel (this)` first thing in its constructor).
    BrowserList (ZorAudioProcessor* processor, int headerHeight, int rowHeight);

    // The last step of the most derived constructor, and the first of its destructor.
    void startListening();
    void stopListening();

    ZorAudioProcessor* const processor;
    const std::unique_ptr<juce::TableListBox> table;

private:
    // Made here, on the message thread, so a repaint asked for from another thread only copies it.
    BrowserRows::TableRef tableRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserList)
};
