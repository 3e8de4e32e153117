#pragma once

#include "engine/ParameterInfo.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>

// Base of the insert effects (phaser, chorus, delay, reverb).
//
// Threads and ownership of the parameter ring:
// - Producer: the ONE thread that sets parameters (the message thread, or a host's
//   parameter thread in a plug-in build). setParameterValue, setParameterValueString
//   and the by-identifier setters all push onto the ring. Calls from two threads must
//   not overlap; should they ever do, the second writer's entries are dropped instead
//   of corrupting the ring (a never-waiting guard, not a lock). Dropped entries, like
//   those a full ring refuses, are made up for at the end of the next block from the
//   stored values.
// - Consumer: the audio thread, inside process(). It applies the queued entries at
//   every 64-sample boundary (entries stamped up to the end of that stretch) and
//   everything still queued after the block's last sample, so no entry survives the
//   block it was seen in, whatever its stamp.
// - setSampleRate and reset rebuild state and apply the queue on the calling thread;
//   the owner calls them only while process() is not running and no parameter is
//   being set (device preparation).
// - The audio thread never writes the ring: the owner forces an effect off for a
//   block through setForcedBypass, which leaves the stored Bypass value (the one that
//   programs save) untouched.
//
// Values are held in display units (0..10, Hz, seconds) and are always kept within
// the parameter's table range; non-finite values are ignored.
class Q7fxCore
{
public:
    // One ring entry: store `value` into the effect-internal `target` once the block
    // reaches `sampleTime`.
    struct ParameterChange
    {
        float* target = nullptr;
        float value = 0.0f;
        uint32_t sampleTime = 0;
    };

    static constexpr uint32_t ringSize = 1024; // 1023 usable entries
    static constexpr unsigned drainInterval = 64;
    static constexpr unsigned maxParameters = 8;
    // Most entries one parameter change derives (a filter's five coefficients).
    static constexpr unsigned maxChangesPerParameter = 5;

    Q7fxCore();
    virtual ~Q7fxCore();

    Q7fxCore(const Q7fxCore&) = delete;
    Q7fxCore& operator=(const Q7fxCore&) = delete;

    // The instance name, which is how programs and the host find an effect.
    const std::string& getName() const { return name; }
    void setName(const std::string& newName) { name = newName; }

    virtual unsigned getNumberOfParameters() const = 0;
    // Null when index is not below the count.
    virtual const ParameterInfo* getParameterInfo(unsigned index) const = 0;

    // The value last set, in display units; 0 for an unknown index or identifier.
    float getParameterValue(unsigned index) const;
    float getParameterValue(const char* id) const;
    // Any integer index (int, size_t, a literal 0) goes to the indexed form.
    template <typename Index, typename = std::enable_if_t<std::is_integral_v<Index>>>
    float getParameterValue(Index index) const
    {
        return isIndexInRange(index) ? getParameterValue(static_cast<unsigned>(index)) : 0.0f;
    }

    // Stores the value (limited to the table range; non-finite values and unknown
    // indices are ignored) and queues what the sound needs from it, stamped with the
    // sample offset within the next processed block. When the ring is full the entry
    // is dropped; the stored value still changes and reaches the sound at the end of
    // the next block.
    void setParameterValue(unsigned index, float value, unsigned sampleTime = 0);
    template <typename Index, typename = std::enable_if_t<std::is_integral_v<Index>>>
    void setParameterValue(Index index, float value, unsigned sampleTime = 0)
    {
        if (isIndexInRange(index))
            setParameterValue(static_cast<unsigned>(index), value, sampleTime);
    }
    // Sets every parameter whose identifier matches (case-sensitive).
    void setParameterValue(const char* id, float value, unsigned sampleTime = 0);

    // Index of the parameter with this identifier, or -1.
    int findParameterIndex(const char* id) const;

    virtual float getParameterValueStep(unsigned index) const;

    // The stored text of a value: "On"/"Off", whole numbers, list names, or fixed
    // notation with two decimals ("0.25", "20000.00", "-10.00"). Empty for an unknown
    // index.
    std::string getParameterValueString(unsigned index) const;
    // Reads a value text back. Switches take "on"/"off" (any case), lists a value
    // name, numbers the longest numeric prefix after leading blanks (0 when there is
    // none). Unknown switch and list texts give the default. Texts spelling a
    // non-finite number ("nan", "inf", "1e999") are rejected. Returns whether a value
    // was set.
    bool setParameterValueString(unsigned index, const std::string& text);

    // The value-name table of a List parameter; null (count 0) when there is none.
    virtual const char* const* getParameterValueStringArray(unsigned index, unsigned* count) const;

    // Processes n samples of stereo; in and out may be the same buffers. Before the
    // first setSampleRate both outputs are filled with zeros and nothing else happens.
    void process(const float* const* in, float* const* out, unsigned numSamples);
    void processInPlace(float* left, float* right, unsigned numSamples);

    // Clears the sound state and applies every stored value and queued change at once.
    virtual void reset() {}

    // Rates that are not finite or lie outside 1 kHz .. 1 MHz are ignored. Allocates;
    // ends with reset().
    void setSampleRate(double rate);
    double getSampleRate() const { return sampleRate; }
    bool isPrepared() const { return prepared; }

    // While set, the effect runs as if its Bypass were on (with the usual crossfade);
    // the stored Bypass value does not change. Safe to write from any thread.
    void setForcedBypass(bool forced) { forcedBypass.store(forced, std::memory_order_relaxed); }
    bool isBypassForced() const { return forcedBypass.load(std::memory_order_relaxed); }

    // Entries waiting in the ring (a snapshot; exact on the producer's thread).
    unsigned getNumPendingChanges() const;

protected:
    template <typename Index>
    static constexpr bool isIndexInRange(Index index)
    {
        if constexpr (std::is_signed_v<Index>)
            if (index < 0)
                return false;
        return static_cast<unsigned long long>(index) < maxParameters;
    }

    // Fills `changes` with the entries (target and value, no time) that a stored value
    // derives and returns how many (at most maxChangesPerParameter). Called with the
    // index checked and the value already stored and limited.
    virtual unsigned makeChanges(unsigned index, float value, ParameterChange* changes) = 0;

    // Sample-rate dependent storage and coefficients; reset() follows.
    virtual void prepareForSampleRate() = 0;

    // The work of process() once prepared.
    virtual void processBlock(const float* const* in, float* const* out, unsigned numSamples) = 0;

    // Consumer side. Applies queued entries stamped at or before lastSample; stops at
    // the first later one. Returns the number applied.
    unsigned drainChanges(uint32_t lastSample);
    // Applies everything queued.
    unsigned drainAllChanges();
    // The end of every processed block: applies everything queued and, when a change
    // could not be queued since the last block (full ring, overlapping writers), the
    // stored values themselves, so the sound never stays behind what the controls
    // show. Returns whether anything was applied.
    bool finishBlock();

    // Applies every stored value straight to its targets, bypassing the ring; for
    // reset() and preparation, when no other thread touches the effect.
    void applyStoredValues();

    // One-pole smoothing step towards target. In float the plain step stalls a few
    // units in the last place short of the target (a delay tap would never sit on its
    // whole sample, a gain of 1 would leak a trace of the other signal), and sinks into
    // denormals on its way to 0; the last stretch is therefore a jump onto the target.
    static inline void smooth(float& current, float target, float coefficient)
    {
        const float next = target + coefficient * (current - target);
        const float reach = 4.0e-6f * (target < 0.0f ? (target < -1.0f ? -target : 1.0f) : (target > 1.0f ? target : 1.0f));
        current = (next - target < reach && target - next < reach) ? target : next;
    }
    // 2^(-2300 / rate): a 0.627 ms time constant at any rate.
    double smoothingCoefficient(double numerator = 2300.0) const;

    double sampleRate = 44100.0;

private:
    bool pushChanges(const ParameterChange* entries, unsigned count);

    std::string name;
    std::atomic<uint32_t> readIndex { 0 };
    std::atomic<uint32_t> writeIndex { 0 };
    static constexpr uint32_t mask = ringSize - 1;
    std::array<ParameterChange, ringSize> changes {};
    std::atomic<bool> pushing { false };
    std::atomic<bool> resyncNeeded { false };

    std::array<std::atomic<float>, maxParameters> values {};
    std::atomic<bool> forcedBypass { false };
    bool prepared = false;
};
