// libFuzzer entry for the plug-in state reader: any bytes a host might hand back must
// either be refused or give a tree, never a crash, a hang or a read out of bounds. A state
// that is accepted is written back as the processor writes it (the program it loads from the
// state, with the settings it takes) and must be accepted again with the same texts, so that
// no state a host keeps is lost at the next load.
//
//   ninja -C <build> state_chunk_fuzzer
//   <build>/tools/statefuzz/state_chunk_fuzzer -max_total_time=60 <corpus folder> tools/statefuzz/seeds

#include "engine/fx/EffectChain.h"
#include "processor/ProcessorStateChunk.h"
#include "processor/ProgramXml.h"
#include "readers/SafeXml.h"

#include <cstddef>
#include <cstdint>

namespace
{
ProcessorStateChunk::Settings settingsTaken (const ProcessorStateChunk::Contents& c)
{
    ProcessorStateChunk::Settings s;
    s.programIndex = c.programIndex.value_or (s.programIndex);
    s.tuning = c.tuning.value_or (s.tuning);
    s.midiProgramChangeFilter = c.midiProgramChangeFilter.value_or (s.midiProgramChangeFilter);
    s.mobileEditor = c.mobileEditor.value_or (s.mobileEditor);
    s.mobileEditorSize = c.mobileEditorSize.value_or (s.mobileEditorSize);
    s.desktopEditorSize = c.desktopEditorSize.value_or (s.desktopEditorSize);
    s.editorWidth = c.editorWidth.value_or (s.editorWidth);
    s.editorHeight = c.editorHeight.value_or (s.editorHeight);
    s.knobMode = c.knobMode.value_or (s.knobMode);
    s.backgroundAudio = c.backgroundAudio.value_or (s.backgroundAudio);
    s.breathCC = c.breathCC.value_or (s.breathCC);
    s.vibratoCC = c.vibratoCC.value_or (s.vibratoCC);
    s.glideCC = c.glideCC.value_or (s.glideCC);
    for (size_t e = 0; e < s.fxBypass.size(); ++e)
        s.fxBypass[e] = c.fxBypass[e].value_or (false);
    return s;
}

bool sameTexts (const ZorCore::Program& a, const ZorCore::Program& b)
{
    return a.name == b.name && a.author == b.author && a.comment == b.comment && a.patchMD5 == b.patchMD5;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ProcessorStateChunk::Contents contents;

    if (ProcessorStateChunk::read (data, size, contents))
    {
        if (contents.root == nullptr)
            __builtin_trap();

        // A state whose program does not load leaves the processor's program playing.
        static const zor::fx::EffectChain effects;
        ZorCore::Program program;
        ProgramXml::readEngineProgram (*contents.root, program, false);

        const auto settings = settingsTaken (contents);
        const auto written = ProcessorStateChunk::write (*ProgramXml::createProgramTree (program, effects.constInOrder()), settings);

        ProcessorStateChunk::Contents again;
        ZorCore::Program programAgain;
        if (! ProcessorStateChunk::read (written.getData(), written.getSize(), again)
            || ! ProgramXml::readEngineProgram (*again.root, programAgain, false) || ! sameTexts (program, programAgain)
            || again.breathCC != settings.breathCC || again.vibratoCC != settings.vibratoCC || again.glideCC != settings.glideCC)
            __builtin_trap();
    }

    // The same bytes as a bare XML text, the form program files take.
    SafeXml::parse (data, size, SafeXml::defaultMaxBytes, ProgramXml::maxProgramNodes, ProgramXml::maxProgramAttributes,
                    &ProgramXml::knownNames());
    return 0;
}
