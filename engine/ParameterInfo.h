#pragma once

#include <cstdint>

// How a parameter's value is interpreted and written as text.
enum class ParameterKind : int32_t
{
    Continuous = 0, // a number in min..max
    Switch = 1,     // off/on; on at 0.5 and above
    List = 2,       // an index into the parameter's value-name table
    Cents = 3,      // a tuning offset in cents
    Integer = 4     // a whole number
};

// One constant description of a parameter of the engine or of an effect. The tables
// built from this record drive clamping, host parameters, value texts, the program
// XML element names and the pages' controls.
struct ParameterInfo
{
    const char* name;   // display name, spaced ("OSC 1 SAW Level")
    const char* id;     // identifier, CamelCase ("Osc1SawLevel"); stored in programs
    const char* unit;   // unit label, often empty
    ParameterKind kind;
    float min;
    float max;
    float defaultValue;
    float step;
};
