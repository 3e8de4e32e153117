#pragma once

#include <juce_core/juce_core.h>

// The content fingerprint of a program tree ("ZORState" > "CurrentProgram" > ...):
// 32 lower-case hexadecimal digits of the MD5 of its sounding texts, concatenated
// without separators:
//   1. the text of every child of "ZORProgram"/"Parameters", in document order,
//      unless its tag contains "Dummy" or its text is empty;
//   2. for every child "Fx0".."Fx4" of "FXProgram" (in document order): the text of
//      its "FxName", then its "Parameters" children under the same two conditions.
// Name, author, comment and the stored digest do not count; the order does. An
// element's text is all text inside it. Path tags match ignoring case, the first
// child of a name counts. A program with nothing to count has the MD5 of the empty text.

// Computes the fingerprint and stores it as "PatchMD5" directly after "Comment"
// (removing the first earlier "PatchMD5"). Returns it, or the empty text (and leaves
// the tree alone) when "CurrentProgram", "ZORProgram", "Parameters" or "Comment" is
// missing. Parameter texts count as they stand.
juce::String refreshPatchMD5 (juce::XmlElement& programTree);

// Computes the fingerprint without touching the tree; parameter texts are trimmed
// first. Empty text only when "CurrentProgram" or "ZORProgram" is missing.
juce::String computePatchMD5 (const juce::XmlElement& programTree);

// The lower-case hexadecimal MD5 of the UTF-8 bytes of a text.
juce::String md5Hex (const juce::String& text);
