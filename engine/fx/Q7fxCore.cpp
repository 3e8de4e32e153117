/*
 * Holds an effect's parameter values and carries each change from the setters to the audio code. A
 * setter limits the value, packs it with a change number into one atomic, and pushes the entries
 * makeChanges derives onto its writer's ring. Drains on the audio side merge both rings and write
 * the values into their targets. If a ring refuses entries, a flag makes the next drain derive
 * everything again from the stored values. The text functions sit on top of the same setters and
 * getters, and setSampleRate must have succeeded before process() gives anything but silence.
 */
#include "engine/fx/Q7fxCore.h"

#include "engine/ZorRing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace
{
// Identifiers are compared over at most this many characters.
constexpr size_t maxIdentifierLength = 256;

// A null never matches, not even another null, and texts that agree over the whole limit count as
// equal.
bool identifierEquals(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strncmp(a, b, maxIdentifierLength) == 0;
}

bool equalsIgnoringCase(const std::string& text, const char* word)
{
    // Checking the length first keeps both indexes in range and stops "on" from matching "one".
    // The casts are needed because tolower is undefined for negative char values.
    const size_t length = std::strlen(word);
    if (text.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

std::string formatFixed(float value, int decimals)
{
    // Stored texts must not depend on the user's locale.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed, std::ios::floatfield);
    stream.precision(decimals);
    stream << value;
    return stream.str();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads the longest decimal number at the start of text (after blanks): sign, digits,
// fraction, exponent. Locale-independent, and never reads "nan", "inf" or hex forms.
// Returns false when the text spells a non-finite value or the number overflows.
bool parseDecimalPrefix(const std::string& text, double& result)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;

    size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;

    {
        // Texts meant as infinities or NaNs are refused rather than read as 0.
        std::string rest;
        // Only three characters after the sign are looked at, so "-INF" and "infinity" are both
        // refused, and so is any word that starts this way, such as "info".
        for (size_t k = i; k < n && k < i + 3; ++k)
            rest += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
        if (rest == "nan" || rest == "inf")
            return false;
    }

    // Counts digits on both sides of the point, so ".5" has one and is a number, while "-" or "."
    // has none.
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < n && text[i] == '.')
    {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    // Text without a number is not an error: "abc" and an empty text both give 0 and true.
    if (digits == 0)
    {
        result = 0.0;
        return true;
    }
    // The end moves past an exponent only when a digit follows the e. "3.5e2 Hz" is cut to "3.5e2"
    // and gives 350; "2e+" is cut to "2", as the dangling exponent could make the stream fail.
    size_t end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
        {
            while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            end = j;
        }
    }

    std::istringstream stream(text.substr(start, end - start));
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> value;
    if (stream.fail() || !std::isfinite(value))
        return false; // overflow ("1e999")
    result = value;
    return true;
}
} // namespace

Q7fxCore::Q7fxCore()
{
    // All zero bits mean value 0.0f with change number 0, which matches the starting
    // appliedSequence. Relaxed is enough, as no other thread can know the object yet.
    for (auto& v : values)
        v.store(0, std::memory_order_relaxed);
}

float Q7fxCore::valueOf(uint64_t packed) noexcept
{
    // The cast drops the change number in the high half; memcpy then reads the remaining bits as a
    // float without breaking the aliasing rules.
    const auto bits = static_cast<uint32_t>(packed);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Q7fxCore::~Q7fxCore() = default;

float Q7fxCore::getParameterValue(unsigned index) const
{
    // Both limits are needed: the effect reports its own count, but the array holds maxParameters
    // values.
    if (index >= getNumberOfParameters() || index >= maxParameters)
        return 0.0f;
    return valueOf(values[index].load(std::memory_order_relaxed));
}

float Q7fxCore::getParameterValue(const char* id) const
{
    const int index = findParameterIndex(id);
    return index < 0 ? 0.0f : getParameterValue(static_cast<unsigned>(index));
}

int Q7fxCore::findParameterIndex(const char* id) const
{
    if (id == nullptr)
        return -1;
    const unsigned count = getNumberOfParameters();
    for (unsigned i = 0; i < count; ++i)
        if (const ParameterInfo* info = getParameterInfo(i); info != nullptr && identifierEquals(info->id, id))
            return static_cast<int>(i);
    return -1;
}

void Q7fxCore::setParameterValue(unsigned index, float value, unsigned sampleTime, Writer writer)
{
    // Non-finite values must go before the clamp below, because std::clamp passes a NaN through
    // unchanged.
    const ParameterInfo* info = getParameterInfo(index);
    if (info == nullptr || index >= maxParameters || !std::isfinite(value))
        return;

    // The rate-dependent state makeChanges reads is the preparation's to write.
    std::unique_lock<std::recursive_mutex> turn;
    if (writer == Writer::messageThread)
        turn = std::unique_lock<std::recursive_mutex>(messageWriterTurn);

    // Programs and hosts may hand in anything; the DSP relies on table ranges
    // (feedback below 1, LFO increments below a cycle per sample).
    value = std::clamp(value, std::min(info->min, info->max), std::max(info->min, info->max));

    // Value and change number are swapped in together, so the stored value is always
    // the one with the newest number, whichever writer came last.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // When the exchange fails, it reloads previous, so the number is counted on from the other
    // writer's. With 7 stored, this change takes 8; if the other writer gets 8 in first, the retry
    // takes 9. The addition is done in 32 bits, so the number wraps to 0.
    uint64_t previous = values[index].load(std::memory_order_relaxed);
    uint64_t next = 0;
    do
        next = (static_cast<uint64_t>(static_cast<uint32_t>(previous >> 32) + 1u) << 32) | bits;
    while (!values[index].compare_exchange_weak(previous, next, std::memory_order_acq_rel, std::memory_order_relaxed));
    const auto sequence = static_cast<uint32_t>(next >> 32);

    // makeChanges has to stay within this array by itself; the min only limits how many entries
    // are queued afterwards.
    ParameterChange entries[maxChangesPerParameter];
    const unsigned count = std::min(makeChanges(index, value, entries), maxChangesPerParameter);
    // Entries of one change share a stamp and a number, so the drain applies or skips them as a
    // set.
    for (unsigned i = 0; i < count; ++i)
    {
        entries[i].sampleTime = sampleTime;
        entries[i].sequence = sequence;
        entries[i].parameter = index;
    }
    // The release pairs with the acquire in drainChanges: a drain that sees the flag also sees the
    // value stored above.
    if (!ring(writer).push(entries, count))
        resyncNeeded.store(true, std::memory_order_release);
}

void Q7fxCore::setParameterValue(const char* id, float value, unsigned sampleTime, Writer writer)
{
    if (id == nullptr)
        return;
    const unsigned count = getNumberOfParameters();
    for (unsigned i = 0; i < count; ++i)
        if (const ParameterInfo* info = getParameterInfo(i); info != nullptr && identifierEquals(info->id, id))
            setParameterValue(i, value, sampleTime, writer);
}

float Q7fxCore::getParameterValueStep(unsigned) const
{
    return 1.0f;
}

std::string Q7fxCore::getParameterValueString(unsigned index) const
{
    const ParameterInfo* info = getParameterInfo(index);
    if (info == nullptr)
        return {};
    const float v = getParameterValue(index);

    switch (info->kind)
    {
        case ParameterKind::Cents:
        case ParameterKind::Integer:
            return formatFixed(v, 0);
        case ParameterKind::List:
        {
            unsigned count = 0;
            const char* const* names = getParameterValueStringArray(index, &count);
            // The cast truncates, so 2.9 picks names[2]. The checks that follow keep a negative or
            // too large item from indexing the table.
            const int item = static_cast<int>(v);
            if (names != nullptr && item >= 0 && static_cast<unsigned>(item) < count && names[item] != nullptr)
                return names[item];
            // No table or an index outside it: the number keeps the value readable.
            return formatFixed(v, 0);
        }
        case ParameterKind::Switch:
            return v >= 0.5f ? "On" : "Off";
        case ParameterKind::Continuous:
        default:
            return formatFixed(v, 2);
    }
}

bool Q7fxCore::setParameterValueString(unsigned index, const std::string& text)
{
    const ParameterInfo* info = getParameterInfo(index);
    if (info == nullptr)
        return false;

    // Stays in place when a list or switch text matches nothing below.
    float value = info->defaultValue;
    switch (info->kind)
    {
        case ParameterKind::List:
        {
            unsigned count = 0;
            const char* const* names = getParameterValueStringArray(index, &count);
            if (names != nullptr)
                for (unsigned i = 0; i < count; ++i)
                    if (names[i] != nullptr && text == names[i])
                    {
                        value = static_cast<float>(i);
                        break;
                    }
            break;
        }
        case ParameterKind::Switch:
            if (equalsIgnoringCase(text, "off"))
                value = 0.0f;
            else if (equalsIgnoringCase(text, "on"))
                value = 1.0f;
            break;
        // Every other kind is read as a number and not rounded here: "2.7" is passed on as 2.7
        // even for an integer parameter.
        default:
        {
            double parsed = 0.0;
            if (!parseDecimalPrefix(text, parsed))
                return false;
            // Outside float's range the value only needs to land on the range end.
            value = static_cast<float>(std::clamp(parsed, -1.0e30, 1.0e30));
            break;
        }
    }
    // Takes the message thread's ring by default; stamp 0 makes the change due at the first drain.
    setParameterValue(index, value, 0);
    return true;
}

const char* const* Q7fxCore::getParameterValueStringArray(unsigned, unsigned* count) const
{
    if (count != nullptr)
        *count = 0;
    return nullptr;
}

void Q7fxCore::process(const float* const* in, float* const* out, unsigned numSamples)
{
    // Without preparation there are no rate-dependent buffers to run on, so the outputs are
    // silenced rather than left with old contents.
    if (!prepared)
    {
        for (int c = 0; c < 2; ++c)
            if (out != nullptr && out[c] != nullptr)
                std::fill(out[c], out[c] + numSamples, 0.0f);
        return;
    }
    processBlock(in, out, numSamples);
}

void Q7fxCore::processInPlace(float* left, float* right, unsigned numSamples)
{
    // Input and output are the same memory here, so a processBlock must read a sample before it
    // writes over it.
    const float* in[2] = { left, right };
    float* out[2] = { left, right };
    process(in, out, numSamples);
}

void Q7fxCore::setSampleRate(double rate)
{
    if (!std::isfinite(rate) || rate < 1000.0 || rate > 1.0e6)
        return;
    // Held until reset() has returned, so no message-thread change can derive from a half-prepared
    // state.
    const std::lock_guard<std::recursive_mutex> turn(messageWriterTurn);
    // The order matters: preparation derives from the new rate, and reset() comes last to work on
    // what preparation set up.
    sampleRate = rate;
    prepareForSampleRate();
    prepared = true;
    reset();
}

unsigned Q7fxCore::getNumPendingChanges() const
{
    return messageRing.pending() + audioRing.pending();
}

unsigned Q7fxCore::getNumPendingChanges(Writer writer) const
{
    return ring(writer).pending();
}

bool Q7fxCore::ChangeRing::push(const ParameterChange* changes, unsigned count) noexcept
{
    // An empty change counts as success, so it does not ask for a resync.
    if (count == 0)
        return true;

    // Two threads passing the same writer would corrupt the ring; the second one's
    // entries are dropped instead. Never waits.
    if (pushing.exchange(true, std::memory_order_acquire))
        return false;

    // Only the pushing thread moves writeIndex, so relaxed is enough for it. The acquire on
    // readIndex pairs with the release in pop(), so a slot is reused only after the consumer has
    // finished with it.
    const uint32_t w = writeIndex.load(std::memory_order_relaxed);
    const uint32_t r = readIndex.load(std::memory_order_acquire);
    // One slot always stays empty, so that equal indexes can only mean an empty ring. With both at
    // 0 there are 1023 free slots; with w at 3 and r at 5 there is one.
    const uint32_t freeSlots = (r - w - 1) & mask;
    bool pushed = false;
    if (count <= freeSlots)
    {
        for (unsigned i = 0; i < count; ++i)
            entries[(w + i) & mask] = changes[i];
        // This single release store publishes the whole set at once, after its entries are
        // written.
        writeIndex.store((w + count) & mask, std::memory_order_release);
        pushed = true;
    }

    // Has to happen on both outcomes, or every later push would be refused.
    pushing.store(false, std::memory_order_release);
    return pushed;
}

const Q7fxCore::ParameterChange* Q7fxCore::ChangeRing::peekDue(uint32_t upTo) const noexcept
{
    const uint32_t r = readIndex.load(std::memory_order_relaxed);
    if (r == writeIndex.load(std::memory_order_acquire))
        return nullptr;
    // The pointer stays good until pop(), because push never writes into a slot that is still
    // unread.
    const ParameterChange* entry = &entries[r];
    return entry->sampleTime <= upTo ? entry : nullptr;
}

void Q7fxCore::ChangeRing::pop() noexcept
{
    // Does not check for an empty ring, so call it only after peekDue gave an entry. Popping at w
    // = r = 0 would leave 1023 entries seemingly pending.
    const uint32_t r = readIndex.load(std::memory_order_relaxed);
    readIndex.store((r + 1) & mask, std::memory_order_release);
}

unsigned Q7fxCore::ChangeRing::pending() const noexcept
{
    // The mask makes the difference right across the wrap: write index 2 and read index 1020 give
    // 6.
    return (writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_acquire)) & mask;
}

unsigned Q7fxCore::drainChanges(uint32_t lastSample)
{
    unsigned applied = 0;
    zorTakeDueInTimeOrder(messageRing, audioRing, lastSample, false, [this, &applied](const ParameterChange& entry) {
        if (entry.parameter >= maxParameters)
            return;
        // Numbers wrap; a newer change is less than half the range ahead.
        uint32_t& last = appliedSequence[entry.parameter];
        // Entry 7 after 9 gives -2 and is skipped; entry 1 after 0xFFFFFFFF gives 2 and is
        // applied. A difference of 0 passes too, which lets all entries of one change through.
        if (static_cast<int32_t>(entry.sequence - last) < 0)
            return; // the other writer's newer change is already in place
        last = entry.sequence;
        if (entry.target != nullptr)
            *entry.target = entry.value;
        ++applied;
    });
    // What a full ring still held is older than what it dropped.
    if (resyncNeeded.load(std::memory_order_relaxed) && resyncNeeded.exchange(false, std::memory_order_acquire))
    {
        // The exchange's acquire makes the values behind the dropped entries visible here. The
        // plain load before it spares ordinary drains an atomic write.
        applyStoredValues();
        ++applied;
    }
    return applied;
}

unsigned Q7fxCore::drainAllChanges()
{
    // Stamps are 32 bits wide, so none can lie beyond this limit and hold back the entries behind
    // it.
    return drainChanges(UINT32_MAX);
}

bool Q7fxCore::finishBlock()
{
    return drainAllChanges() != 0;
}

void Q7fxCore::applyStoredValues()
{
    // Cleared before the values are read: a writer that drops entries during the loop sets it
    // again and gets another pass at the next drain.
    resyncNeeded.store(false, std::memory_order_relaxed);
    const unsigned count = std::min(getNumberOfParameters(), maxParameters);
    for (unsigned i = 0; i < count; ++i)
    {
        // One load gives a value and the number that belongs to it.
        const uint64_t packed = values[i].load(std::memory_order_acquire);
        // Marks the stored change as applied, so older entries still waiting in a ring are skipped
        // later and cannot bring back an old value.
        appliedSequence[i] = static_cast<uint32_t>(packed >> 32);
        ParameterChange entries[maxChangesPerParameter];
        const unsigned n = std::min(makeChanges(i, valueOf(packed), entries), maxChangesPerParameter);
        for (unsigned k = 0; k < n; ++k)
            if (entries[k].target != nullptr)
                *entries[k].target = entries[k].value;
    }
}

double Q7fxCore::smoothingCoefficient(double numerator) const
{
    // The share of the distance to the target that is left after one sample: about 0.9645 for 2300
    // at 44100 Hz. A higher rate brings it closer to 1, so a glide takes the same time.
    return std::pow(2.0, -numerator / sampleRate);
}
