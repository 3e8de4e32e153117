#include "engine/fx/Q7fxCore.h"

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

bool identifierEquals(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strncmp(a, b, maxIdentifierLength) == 0;
}

bool equalsIgnoringCase(const std::string& text, const char* word)
{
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
        for (size_t k = i; k < n && k < i + 3; ++k)
            rest += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
        if (rest == "nan" || rest == "inf")
            return false;
    }

    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < n && text[i] == '.')
    {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    if (digits == 0)
    {
        result = 0.0;
        return true;
    }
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
    for (auto& v : values)
        v.store(0.0f, std::memory_order_relaxed);
}

Q7fxCore::~Q7fxCore() = default;

float Q7fxCore::getParameterValue(unsigned index) const
{
    if (index >= getNumberOfParameters() || index >= maxParameters)
        return 0.0f;
    return values[index].load(std::memory_order_relaxed);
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

void Q7fxCore::setParameterValue(unsigned index, float value, unsigned sampleTime)
{
    const ParameterInfo* info = getParameterInfo(index);
    if (info == nullptr || index >= maxParameters || !std::isfinite(value))
        return;

    // Programs and hosts may hand in anything; the DSP relies on table ranges
    // (feedback below 1, LFO increments below a cycle per sample).
    value = std::clamp(value, std::min(info->min, info->max), std::max(info->min, info->max));
    values[index].store(value, std::memory_order_relaxed);

    ParameterChange entries[maxChangesPerParameter];
    const unsigned count = std::min(makeChanges(index, value, entries), maxChangesPerParameter);
    for (unsigned i = 0; i < count; ++i)
        entries[i].sampleTime = sampleTime;
    if (!pushChanges(entries, count))
        resyncNeeded.store(true, std::memory_order_release);
}

void Q7fxCore::setParameterValue(const char* id, float value, unsigned sampleTime)
{
    if (id == nullptr)
        return;
    const unsigned count = getNumberOfParameters();
    for (unsigned i = 0; i < count; ++i)
        if (const ParameterInfo* info = getParameterInfo(i); info != nullptr && identifierEquals(info->id, id))
            setParameterValue(i, value, sampleTime);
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
    const float* in[2] = { left, right };
    float* out[2] = { left, right };
    process(in, out, numSamples);
}

void Q7fxCore::setSampleRate(double rate)
{
    if (!std::isfinite(rate) || rate < 1000.0 || rate > 1.0e6)
        return;
    sampleRate = rate;
    prepareForSampleRate();
    prepared = true;
    reset();
}

unsigned Q7fxCore::getNumPendingChanges() const
{
    return (writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_acquire)) & mask;
}

bool Q7fxCore::pushChanges(const ParameterChange* entries, unsigned count)
{
    if (count == 0)
        return true;

    // A second thread writing at the same moment would corrupt the ring; its entries
    // are dropped instead. Never waits.
    if (pushing.exchange(true, std::memory_order_acquire))
        return false;

    const uint32_t w = writeIndex.load(std::memory_order_relaxed);
    const uint32_t r = readIndex.load(std::memory_order_acquire);
    const uint32_t freeSlots = (r - w - 1) & mask;
    bool pushed = false;
    if (count <= freeSlots)
    {
        // All entries of one change become visible together, so the consumer never
        // applies half a set of filter coefficients.
        for (unsigned i = 0; i < count; ++i)
            changes[(w + i) & mask] = entries[i];
        writeIndex.store((w + count) & mask, std::memory_order_release);
        pushed = true;
    }

    pushing.store(false, std::memory_order_release);
    return pushed;
}

unsigned Q7fxCore::drainChanges(uint32_t lastSample)
{
    uint32_t r = readIndex.load(std::memory_order_relaxed);
    const uint32_t w = writeIndex.load(std::memory_order_acquire);
    unsigned applied = 0;
    while (r != w)
    {
        const ParameterChange& entry = changes[r];
        if (entry.sampleTime > lastSample)
            break;
        if (entry.target != nullptr)
            *entry.target = entry.value;
        r = (r + 1) & mask;
        ++applied;
    }
    if (applied != 0)
        readIndex.store(r, std::memory_order_release);
    return applied;
}

unsigned Q7fxCore::drainAllChanges()
{
    return drainChanges(UINT32_MAX);
}

bool Q7fxCore::finishBlock()
{
    bool applied = drainAllChanges() != 0;
    if (resyncNeeded.exchange(false, std::memory_order_acquire))
    {
        applyStoredValues();
        applied = true;
    }
    return applied;
}

void Q7fxCore::applyStoredValues()
{
    resyncNeeded.store(false, std::memory_order_relaxed);
    const unsigned count = std::min(getNumberOfParameters(), maxParameters);
    for (unsigned i = 0; i < count; ++i)
    {
        ParameterChange entries[maxChangesPerParameter];
        const unsigned n = std::min(makeChanges(i, values[i].load(std::memory_order_relaxed), entries),
                                    maxChangesPerParameter);
        for (unsigned k = 0; k < n; ++k)
            if (entries[k].target != nullptr)
                *entries[k].target = entries[k].value;
    }
}

double Q7fxCore::smoothingCoefficient(double numerator) const
{
    return std::pow(2.0, -numerator / sampleRate);
}
