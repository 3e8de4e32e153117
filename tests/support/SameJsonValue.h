#pragma once

// Whether two values read from JSON are the same, kind included: an int is not an int64 of
// the same number, and an object's properties must come in the same order. Recurses once
// per level: for values of bounded depth only.

#include <juce_core/juce_core.h>

#include <cmath>

namespace zor::test
{
inline int jsonKindOf(const juce::var& v)
{
    if (v.isVoid()) return 0;
    if (v.isBool()) return 1;
    if (v.isInt()) return 2;
    if (v.isInt64()) return 3;
    if (v.isDouble()) return 4;
    if (v.isString()) return 5;
    if (v.isArray()) return 6;
    if (v.getDynamicObject() != nullptr) return 7;
    return 8;
}

inline bool sameJsonValue(const juce::var& a, const juce::var& b)
{
    const int kind = jsonKindOf(a);
    if (kind != jsonKindOf(b))
        return false;
    switch (kind)
    {
        case 0: return true;
        case 1: return static_cast<bool>(a) == static_cast<bool>(b);
        case 2: return static_cast<int>(a) == static_cast<int>(b);
        case 3: return static_cast<juce::int64>(a) == static_cast<juce::int64>(b);
        case 4:
        {
            const double x = a, y = b;
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case 5: return a.toString() == b.toString();
        case 6:
        {
            const auto& x = *a.getArray();
            const auto& y = *b.getArray();
            if (x.size() != y.size())
                return false;
            for (int i = 0; i < x.size(); ++i)
                if (!sameJsonValue(x.getReference(i), y.getReference(i)))
                    return false;
            return true;
        }
        case 7:
        {
            const auto& x = a.getDynamicObject()->getProperties();
            const auto& y = b.getDynamicObject()->getProperties();
            if (x.size() != y.size())
                return false;
            for (int i = 0; i < x.size(); ++i)
                if (x.getName(i) != y.getName(i) || !sameJsonValue(x.getValueAt(i), y.getValueAt(i)))
                    return false;
            return true;
        }
        default: return false;
    }
}
} // namespace zor::test
