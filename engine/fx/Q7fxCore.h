#pragma once

#include "engine/ParameterInfo.h"
#include "engine/ZorRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define ZOR_FX_SSE2 1
#endif

namespace zor::fx
{
// The instrument runs five insert effects in a fixed chain: Phaser, Chorus, Delay 1,
// Delay 2, Reverb.
constexpr int numChainEffects = 5;

#if ZOR_FX_SSE2
// Two neighbouring floats (a left and right pair, or two samples of one channel) in
// the low lanes with zeros above, and the low or high two lanes back out. A pair may
// start at any float, so these are the 64-bit moves that need no alignment.
inline __m128 loadTwo(const float* from)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
}
inline void storeLowTwo(float* to, __m128 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_castps_si128(v));
}
inline void storeHighTwo(float* to, __m128 v)
{
    storeLowTwo(to, _mm_movehl_ps(v, v));
}
// Two samples of both channels as left, right, next left, next right, and back.
inline __m128 loadTwoFrames(const float* left, const float* right)
{
    return _mm_unpacklo_ps(loadTwo(left), loadTwo(right));
}
inline void storeTwoFrames(__m128 frames, float* left, float* right)
{
    const __m128 byChannel = _mm_shuffle_ps(frames, frames, _MM_SHUFFLE(3, 1, 2, 0));
    storeLowTwo(left, byChannel);
    storeHighTwo(right, byChannel);
}
#endif

// A left and a right value side by side, for effects whose two channels do the same
// arithmetic: one instruction works on both. Each operation is the single float
// operation applied to each side, so a channel gives exactly the bits it would give
// computed alone, as long as the expressions keep their order.
struct StereoFloat
{
#if ZOR_FX_SSE2
    __m128 v; // left, right and two unused lanes

    static StereoFloat of(float left, float right) { return { _mm_setr_ps(left, right, 0.0f, 0.0f) }; }
    static StereoFloat both(float x) { return { _mm_set1_ps(x) }; }
    // Two neighbouring floats, left first.
    static StereoFloat load(const float* pair) { return { loadTwo(pair) }; }
    void store(float* pair) const { storeLowTwo(pair, v); }
    // The left of one pair of neighbours and the right of another.
    static StereoFloat load(const float* leftPair, const float* rightPair)
    {
        return { _mm_move_ss(load(rightPair).v, load(leftPair).v) };
    }
    float left() const { return _mm_cvtss_f32(v); }
    float right() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, 1)); }
    void store(float& toLeft, float& toRight) const { toLeft = left(), toRight = right(); }

    friend StereoFloat operator+(StereoFloat a, StereoFloat b) { return { _mm_add_ps(a.v, b.v) }; }
    friend StereoFloat operator-(StereoFloat a, StereoFloat b) { return { _mm_sub_ps(a.v, b.v) }; }
    friend StereoFloat operator*(StereoFloat a, StereoFloat b) { return { _mm_mul_ps(a.v, b.v) }; }
    // std::clamp's rule on each side: below lo gives lo, above hi gives hi, anything
    // else (NaN too) stays.
    static StereoFloat clamp(StereoFloat x, float lo, float hi)
    {
        return { _mm_min_ps(_mm_set1_ps(hi), _mm_max_ps(_mm_set1_ps(lo), x.v)) };
    }
    // Splits non-negative values below 2^31 into whole parts (static_cast<int>) and the
    // fractions left over.
    StereoFloat split(int& wholeLeft, int& wholeRight) const
    {
        const __m128i whole = _mm_cvttps_epi32(v);
        wholeLeft = _mm_cvtsi128_si32(whole);
        wholeRight = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1));
        return { _mm_sub_ps(v, _mm_cvtepi32_ps(whole)) };
    }
#else
    float l, r;

    static StereoFloat of(float left, float right) { return { left, right }; }
    static StereoFloat both(float x) { return { x, x }; }
    static StereoFloat load(const float* pair) { return { pair[0], pair[1] }; }
    static StereoFloat load(const float* leftPair, const float* rightPair) { return { leftPair[0], rightPair[1] }; }
    void store(float* pair) const { pair[0] = l, pair[1] = r; }
    float left() const { return l; }
    float right() const { return r; }
    void store(float& toLeft, float& toRight) const { toLeft = l, toRight = r; }

    friend StereoFloat operator+(StereoFloat a, StereoFloat b) { return { a.l + b.l, a.r + b.r }; }
    friend StereoFloat operator-(StereoFloat a, StereoFloat b) { return { a.l - b.l, a.r - b.r }; }
    friend StereoFloat operator*(StereoFloat a, StereoFloat b) { return { a.l * b.l, a.r * b.r }; }
    static StereoFloat clamp(StereoFloat x, float lo, float hi)
    {
        auto one = [lo, hi](float f) { return f < lo ? lo : (hi < f ? hi : f); };
        return { one(x.l), one(x.r) };
    }
    StereoFloat split(int& wholeLeft, int& wholeRight) const
    {
        wholeLeft = static_cast<int>(l);
        wholeRight = static_cast<int>(r);
        return { l - static_cast<float>(wholeLeft), r - static_cast<float>(wholeRight) };
    }
#endif
};
} // namespace zor::fx

// Base of the insert effects (phaser, chorus, delay, reverb).
//
// Threads and the parameter rings:
// - Writers: two threads set parameters, and each has its own lock-free ring, chosen
//   by the `Writer` argument of the setters: the message thread (program loads, host
//   parameters, views; the default) and the audio thread (a program change started by
//   MIDI, host automation forwarded at the start of a block). A caller passes the
//   writer of the thread it runs on, so no ring ever has two writers. Callers of the
//   message thread's writer take turns (see setSampleRate below). Should two threads
//   still pass the audio thread's writer at the same moment, the second one's entries
//   are dropped (a never-waiting guard, not a lock) and made up for as below. The
//   audio thread's changes take a ring too rather than going straight to the targets,
//   so that they keep their sample stamps and their place in the time order.
// - Reader: the audio thread, inside process(). At every 64-sample boundary it takes
//   the entries of both rings stamped up to the end of that stretch, in time order
//   (the message thread's first on equal times), and after the block's last sample
//   everything still queued, so no entry survives the block it was seen in, whatever
//   its stamp. Within one ring an entry stamped later holds back the ones behind it.
// - The newest change of a parameter wins: every change is numbered per parameter
//   when its value is stored, and an entry older than the change already applied to
//   its parameter is skipped. Two writers changing one parameter therefore leave the
//   sound on the value that was stored last, whatever their stamps. Value and number
//   are stored with one compare-and-swap, repeated only when the other writer stored
//   in between; nothing waits. The numbering relies on a parameter's entries
//   deriving from its own value only (makeChanges) and on no two parameters sharing
//   a target.
// - A change a full ring (or an overlapping writer) could not take still stores its
//   value; the next drain applies the stored values themselves right after the older
//   entries the ring still held, so the stretch that follows plays the stored values.
// - setSampleRate and reset rebuild state and apply the queues on the calling thread;
//   the owner calls them only while process() is not running (device preparation), on
//   any thread. The message thread's changes may go on meanwhile: they and setSampleRate
//   take turns (a lock the audio thread never takes), so a change derived at the old rate
//   is always queued before the rate changes, and the reset that ends setSampleRate
//   applies the stored values over it; a change made after it derives at the new rate.
// - The owner forces an effect off for a block through setForcedBypass, which leaves
//   the stored Bypass value (the one that programs save) untouched.
//
// Values are held in display units (0..10, Hz, seconds) and are always kept within
// the parameter's table range; non-finite values are ignored. Stored values are
// atomics that any thread may read.
class Q7fxCore
{
public:
    // The thread a setter is called on; each has its own ring.
    using Writer = RingWriter;

    // One ring entry: store `value` into the effect-internal `target` once the block
    // reaches `sampleTime`. makeChanges fills target and value; the setter adds the
    // rest.
    struct ParameterChange
    {
        float* target = nullptr;
        float value = 0.0f;
        uint32_t sampleTime = 0;
        uint32_t sequence = 0;  // number of the parameter's change
        uint32_t parameter = 0; // index of the parameter
    };

    static constexpr uint32_t ringSize = 1024; // 1023 usable entries per writer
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
    // indices are ignored) and queues what the sound needs from it on the writer's
    // ring, stamped with the sample offset within the next processed block. When the
    // ring is full the entries are dropped; the stored value still changes and reaches
    // the sound at the next drain. Allocates nothing. The audio thread's
    // writer never waits; the message thread's waits for a setSampleRate running on
    // another thread.
    void setParameterValue(unsigned index, float value, unsigned sampleTime = 0,
                           Writer writer = Writer::messageThread);
    template <typename Index, typename = std::enable_if_t<std::is_integral_v<Index>>>
    void setParameterValue(Index index, float value, unsigned sampleTime = 0, Writer writer = Writer::messageThread)
    {
        if (isIndexInRange(index))
            setParameterValue(static_cast<unsigned>(index), value, sampleTime, writer);
    }
    // Sets every parameter whose identifier matches (case-sensitive).
    void setParameterValue(const char* id, float value, unsigned sampleTime = 0,
                           Writer writer = Writer::messageThread);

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
    // was set. Parses, so it is for the message thread.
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
    // ends with reset(). Waits for a message-thread change under way on another thread.
    void setSampleRate(double rate);
    double getSampleRate() const { return sampleRate; }
    bool isPrepared() const { return prepared; }

    // While set, the effect runs as if its Bypass were on (with the usual crossfade);
    // the stored Bypass value does not change. Safe to write from any thread.
    void setForcedBypass(bool forced) { forcedBypass.store(forced, std::memory_order_relaxed); }
    bool isBypassForced() const { return forcedBypass.load(std::memory_order_relaxed); }

    // Entries waiting in both rings, or in one writer's (a snapshot; exact while no
    // other thread writes or processes).
    unsigned getNumPendingChanges() const;
    unsigned getNumPendingChanges(Writer writer) const;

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
    // index checked and the value already stored and limited, on either writer's
    // thread and on the audio thread: it derives from `value` alone (never from other
    // parameters' values, which another writer may be changing), touches no state and
    // allocates nothing. Every target belongs to one parameter.
    virtual unsigned makeChanges(unsigned index, float value, ParameterChange* changes) = 0;

    // Sample-rate dependent storage and coefficients; reset() follows.
    virtual void prepareForSampleRate() = 0;

    // The work of process() once prepared.
    virtual void processBlock(const float* const* in, float* const* out, unsigned numSamples) = 0;

    // Consumer side. Applies the entries of both rings stamped at or before lastSample
    // in time order; each ring stops at its first later entry. Entries older than the
    // change already applied to their parameter are skipped. Then, when a change could
    // not be queued since the last drain (full ring, overlapping writers), the stored
    // values themselves, so the sound never stays behind what the controls show.
    // Returns the number applied (the stored values count as one).
    unsigned drainChanges(uint32_t lastSample);
    // Applies everything queued.
    unsigned drainAllChanges();
    // The end of every processed block: applies everything queued, as above. Returns
    // whether anything was applied.
    bool finishBlock();

    // Applies every stored value straight to its targets, bypassing the rings; on the
    // audio thread after a drain, and for reset() and preparation.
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
    // Runs a stretch's sample loop, `loop(std::true_type)` when values still glide and
    // `loop(std::false_type)` when all are settled: two copies of the loop, so that a
    // settled one keeps its gains in registers and carries no smoothing.
    template <typename Loop>
    static void runStretch(bool settled, Loop&& loop)
    {
        if (settled)
            loop(std::false_type {});
        else
            loop(std::true_type {});
    }

    // 2^(-2300 / rate): a 0.627 ms time constant at any rate.
    double smoothingCoefficient(double numerator = 2300.0) const;

    double sampleRate = 44100.0;

private:
    // One writer's ring: single producer, the audio thread as consumer.
    class ChangeRing
    {
    public:
        // Producer. All entries become visible together, so the consumer never applies
        // half a set of filter coefficients; when they do not all fit, none is queued.
        bool push(const ParameterChange* entries, unsigned count) noexcept;
        // Consumer: the oldest entry if stamped at or before upTo, else null.
        const ParameterChange* peekDue(uint32_t upTo) const noexcept;
        void pop() noexcept;
        unsigned pending() const noexcept;

    private:
        static constexpr uint32_t mask = ringSize - 1;
        std::array<ParameterChange, ringSize> entries {};
        alignas(64) std::atomic<uint32_t> writeIndex { 0 };
        alignas(64) std::atomic<uint32_t> readIndex { 0 };
        std::atomic<bool> pushing { false };
    };

    ChangeRing& ring(Writer writer) noexcept { return writer == Writer::audioThread ? audioRing : messageRing; }
    const ChangeRing& ring(Writer writer) const noexcept
    {
        return writer == Writer::audioThread ? audioRing : messageRing;
    }
    static float valueOf(uint64_t packed) noexcept;

    std::string name;
    // The message thread's changes and setSampleRate take turns under it (see the class
    // comment). Recursive, so that an effect's preparation may set parameters itself.
    std::recursive_mutex messageWriterTurn;
    ChangeRing messageRing;
    ChangeRing audioRing;
    std::atomic<bool> resyncNeeded { false };

    // Each parameter's stored value (low 32 bits) with the number of its latest change
    // (high 32 bits), swapped in together.
    std::array<std::atomic<uint64_t>, maxParameters> values {};
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "stored values must be lock-free");
    // The number of the change last applied to each parameter; the consuming thread's.
    std::array<uint32_t, maxParameters> appliedSequence {};
    std::atomic<bool> forcedBypass { false };
    bool prepared = false;
};

// An effect whose parameters are one static table, `Effect::parameterInfo` with
// `Effect::numParameters` entries: the count, the look-up, and the set-up every such effect
// starts with.
template <typename Effect>
class Q7fxTableEffect : public Q7fxCore
{
public:
    unsigned getNumberOfParameters() const override { return Effect::numParameters; }
    const ParameterInfo* getParameterInfo(unsigned index) const override
    {
        return index < Effect::numParameters ? &Effect::parameterInfo[index] : nullptr;
    }

protected:
    // Names the effect and stores every parameter's default. Called from the effect's own
    // constructor, once its makeChanges() is in place.
    void initialise(const char* effectName)
    {
        setName(effectName);
        for (unsigned i = 0; i < Effect::numParameters; ++i)
            setParameterValue(i, Effect::parameterInfo[i].defaultValue, 0);
    }
};
