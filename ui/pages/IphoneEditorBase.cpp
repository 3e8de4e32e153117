#include "ui/pages/IphoneEditorBase.h"

#include "widgets/Q7Led.h"

IphoneEditorBase::IphoneEditorBase(ZorAudioProcessor* p, FlickListener* listener)
    : MainComponentBase(p), flickListener(listener)
{
    // The page registers with the processor in initialize(), the last step of the most
    // derived constructor: the audio thread calls listeners at any time and must never
    // reach a page whose parts are still being made.
    jassert(processor != nullptr);
}

IphoneEditorBase::~IphoneEditorBase()
{
    stopListening();
    while (!bindings.empty())
        bindings.pop_back();
}

void IphoneEditorBase::stopListening()
{
    if (closing.exchange(true))
        return;

    // Both lists are guarded by their owners' locks: once a removal returns, no walk of
    // that list is still inside this page, and none will enter it again.
    processor->removeListener(this);
    if (listeningToParameters)
        for (auto& binding : bindings)
            if (auto* parameter = processor->getHostParameter(binding->parameterIndex))
                parameter->removeListener(this);

    MainComponentBase::stopListening();
}

//==============================================================================
// Bindings

void IphoneEditorBase::bindParameter(int parameterIndex, juce::Component* control)
{
    // The list is walked from other threads once the page listens to its parameters, so it
    // must not grow after that.
    jassert(!listeningToParameters);
    if (listeningToParameters)
        return;
    bindings.push_back(std::make_unique<ParameterBinding>(parameterIndex, control));
}

const IphoneEditorBase::ParameterBinding* IphoneEditorBase::findBinding(const juce::Component* control) const
{
    for (auto& binding : bindings)
        if (binding->control == control)
            return binding->parameterIndex >= 0 ? binding.get() : nullptr;
    return nullptr;
}

juce::RangedAudioParameter* IphoneEditorBase::findBoundParameter(const juce::Component* control) const
{
    if (auto* binding = findBinding(control))
        return processor->getHostParameter(binding->parameterIndex);
    return nullptr;
}

//==============================================================================
// Edits

void IphoneEditorBase::handleSliderValueChanged(juce::Slider* slider)
{
    if (auto* parameter = findBoundParameter(slider))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(slider->getValue())));
}

void IphoneEditorBase::handleButtonClicked(juce::Button* button)
{
    // The main views' shared buttons never sit on a section page: this never matches.
    handleButton(button);
    if (dynamic_cast<juce::ToggleButton*>(button) == nullptr)
        return;
    if (auto* parameter = findBoundParameter(button))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(button->getToggleState() ? 1.0f : 0.0f));
}

void IphoneEditorBase::handleComboBoxChanged(juce::ComboBox* combo)
{
    const int index = combo->getSelectedItemIndex();
    if (index < 0)
        return;
    if (auto* parameter = findBoundParameter(combo))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(index)));
}

void IphoneEditorBase::beginSliderGesture(juce::Slider* slider)
{
    if (auto* parameter = findBoundParameter(slider))
        parameter->beginChangeGesture();
}

void IphoneEditorBase::endSliderGesture(juce::Slider* slider)
{
    if (auto* parameter = findBoundParameter(slider))
        parameter->endChangeGesture();
}

//==============================================================================
// Initialisation and refresh

void IphoneEditorBase::initialize()
{
    // The bindings are complete: from here on other threads may walk them.
    if (!listeningToParameters)
    {
        listeningToParameters = true;
        for (auto& binding : bindings)
            if (auto* parameter = processor->getHostParameter(binding->parameterIndex))
                parameter->addListener(this);
    }

    // Registers with the processor, starts the timer and refreshes at once.
    MainComponentBase::initialize();

    fillComboBoxes();
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            label->setInterceptsMouseClicks(false, false);
    knobModeChanged(processor->knobMode);
    refreshAllControls();
}

void IphoneEditorBase::fillComboBoxes()
{
    for (auto* child : getChildren())
    {
        auto* combo = dynamic_cast<juce::ComboBox*>(child);
        if (combo == nullptr)
            continue;
        auto* choice = dynamic_cast<juce::AudioParameterChoice*>(findBoundParameter(combo));
        if (choice == nullptr)
            continue;
        // Silently: an asynchronous change from the placeholders' selection would come back
        // later as an edit of the parameter.
        combo->clear(juce::dontSendNotification);
        for (int i = 0; i < choice->choices.size(); ++i)
            if (choice->choices[i].isNotEmpty())
                combo->addItem(choice->choices[i], i + 1);
    }
}

void IphoneEditorBase::refreshAllControls()
{
    for (auto& binding : bindings)
        binding->dirty.store(true);
    triggerAsyncUpdate();
}

void IphoneEditorBase::handleAsyncUpdate()
{
    if (closing.load())
        return;
    MainComponentBase::handleAsyncUpdate(); // the program number and name, where shown
    for (auto& binding : bindings)
        if (binding->dirty.exchange(false))
            refreshBinding(*binding);
}

void IphoneEditorBase::refreshBinding(ParameterBinding& binding)
{
    auto* parameter = processor->getHostParameter(binding.parameterIndex);
    if (binding.control == nullptr || parameter == nullptr)
        return;
    const float v = parameter->convertFrom0to1(parameter->getValue());

    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(binding.control))
        toggle->setToggleState(v >= 0.5f, juce::dontSendNotification);
    else if (auto* slider = dynamic_cast<juce::Slider*>(binding.control))
        slider->setValue(static_cast<double>(v), juce::dontSendNotification);
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(binding.control))
        combo->setSelectedItemIndex(static_cast<int>(v), juce::dontSendNotification);
    else if (auto* led = dynamic_cast<q7juce::Q7Led*>(binding.control))
    {
        // A list value picks one of the strip's frames.
        const float level = led->numFrames == 1 ? 0.0f : v / static_cast<float>(led->numFrames - 1);
        if (level != led->value)
        {
            led->value = level;
            led->repaint();
        }
    }
}

//==============================================================================
// Listeners (any thread: they only mark the program labels stale and wake the update)

void IphoneEditorBase::currentProgramChanged(int32_t programIndex)
{
    if (!closing.load())
        MainComponentBase::currentProgramChanged(programIndex);
}

void IphoneEditorBase::currentProgramDataChanged()
{
    if (!closing.load())
        MainComponentBase::currentProgramDataChanged();
}

void IphoneEditorBase::editedStateChanged(bool edited)
{
    if (!closing.load())
        MainComponentBase::editedStateChanged(edited);
}

void IphoneEditorBase::parameterValueChanged(int parameterIndex, float)
{
    if (closing.load())
        return;
    for (auto& binding : bindings)
        if (binding->parameterIndex == parameterIndex)
            binding->dirty.store(true);
}

void IphoneEditorBase::parameterGestureChanged(int, bool) {}

//==============================================================================
// Flicks

void IphoneEditorBase::mouseDown(const juce::MouseEvent& e)
{
    if (flickListener == nullptr)
        return;
    sampleIndex = 0;
    sampleCount = 0;
    lastMouseX = e.x;
    lastMouseTime = e.eventTime.toMilliseconds();
    flickListener->flickStarted();
}

void IphoneEditorBase::addFlickSample(const juce::MouseEvent& e)
{
    deltaX[static_cast<size_t>(sampleIndex)] = e.x - lastMouseX;
    deltaTime[static_cast<size_t>(sampleIndex)] = static_cast<int>(e.eventTime.toMilliseconds() - lastMouseTime);
    sampleIndex = (sampleIndex + 1) % numFlickSamples;
    ++sampleCount;
}

void IphoneEditorBase::mouseDrag(const juce::MouseEvent& e)
{
    if (flickListener == nullptr)
        return;
    addFlickSample(e);
    lastMouseX = e.x;
    lastMouseTime = e.eventTime.toMilliseconds();
    flickListener->flickMoved(e.getDistanceFromDragStartX());
}

void IphoneEditorBase::mouseUp(const juce::MouseEvent& e)
{
    if (flickListener == nullptr)
        return;
    addFlickSample(e);

    // Mean speed over roughly the last tenth of a second, from this gesture's samples only.
    int sumX = 0;
    int sumT = 0;
    const int available = juce::jmin(sampleCount, numFlickSamples);
    for (int k = 0; k < available; ++k)
    {
        const int slot = (sampleIndex - 1 - k + 2 * numFlickSamples) % numFlickSamples;
        sumX += deltaX[static_cast<size_t>(slot)];
        sumT += deltaTime[static_cast<size_t>(slot)];
        if (sumT > velocitySpanMs)
            break;
    }
    const float velocity = sumT > 0 ? static_cast<float>(sumX) / static_cast<float>(sumT) : 0.0f;
    flickListener->flickEnded(e.getDistanceFromDragStartX(), velocity);
}
