/*
 * Gives the framework's device manager a complete audio device made of one thread and a few
 * fields. The device type creates the device, open stores the channels, rate and block size, and
 * start hands over the callback and launches the thread that reads them. No lock guards these
 * fields, so they must be set before start and left alone until stop has ended the thread. Closing
 * and destroying the device both go through stop.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// An audio device type with one device that plays into nothing: its thread calls the
// callback at the pace of real time with silent input, so the instrument runs exactly as it
// does on a sound card, and no test ever touches one.
class NullAudioDevice : public juce::AudioIODevice, private juce::Thread
{
public:
    NullAudioDevice() : juce::AudioIODevice ("Null Device", "Null"), juce::Thread ("NullAudioDevice") {}
    ~NullAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return { "Left", "Right" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    // An empty string means success. A rate or size of 0 or less takes the default, so a call with
    // 0 and 0 gives 44100 and 512; other values are stored without a look at the lists above.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
    {
        inputs = ins;
        outputs = outs;
        sampleRate = rate > 0 ? rate : 44100.0;
        bufferSize = size > 0 ? size : 512;
        opened = true;
        return {};
    }
    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        // Ends an earlier run first, so its callback is told it has stopped and two threads never
        // run at once.
        stop();
        callback = cb;
        if (callback != nullptr)
        {
            // Comes before the thread starts, so the callback can prepare for the rate and block
            // size before its first block. A null callback starts no thread, which is why run uses
            // the pointer unchecked.
            callback->audioDeviceAboutToStart (this);
            startThread();
        }
    }
    void stop() override
    {
        // The framework kills a thread that outlives the wait, which ends the program: the
        // bound is one that only a thread that never ends reaches.
        stopThread (20000);
        // Done once the thread has ended, so no block follows the notice. The exchange leaves null
        // behind: stop followed by close notifies only once.
        if (auto* cb = std::exchange (callback, nullptr))
            cb->audioDeviceStopped();
    }
    bool isPlaying() override { return isThreadRunning(); }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run() override
    {
        const int numIns = inputs.countNumberOfSetBits(), numOuts = outputs.countNumberOfSetBits();
        // With no active channel the buffers still get one, so the pointer arrays are valid, while
        // the callback is told 0.
        juce::AudioBuffer<float> in (juce::jmax (1, numIns), bufferSize), out (juce::jmax (1, numOuts), bufferSize);
        // Cut to whole milliseconds: 512 samples at 44100 make 11.6, so 11. A block of 32 at 48000
        // would give 0 and a loop without pause, hence the least value of 1.
        const int periodMs = juce::jmax (1, (int) (1000.0 * bufferSize / sampleRate));
        while (! threadShouldExit())
        {
            in.clear();
            callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), numIns,
                                                        out.getArrayOfWritePointers(), numOuts,
                                                        bufferSize, {});
            // stopThread wakes this wait, so stopping does not have to sit out the period.
            wait (periodMs);
        }
    }

    juce::BigInteger inputs, outputs;
    double sampleRate = 44100.0;
    int bufferSize = 512;
    bool opened = false;
    // Not owned, and set only between start and stop.
    juce::AudioIODeviceCallback* callback = nullptr;
};

class NullAudioDeviceType : public juce::AudioIODeviceType
{
public:
    NullAudioDeviceType() : juce::AudioIODeviceType ("Null") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Null Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The caller takes ownership. Both names are ignored, as there is only one device to give.
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new NullAudioDevice(); }
};
