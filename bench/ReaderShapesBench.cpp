// Time the readers of programs, banks and states take for the worst texts anyone can hand
// them, at each reader's size cap, through the entry point that meets them: a host's
// setStateInformation on the instrument and on the wrapper, the bank file read as the
// instrument is built, a scan of the user-preset folder, a downloaded program read by its job
// and loaded on the message thread, and a program file opened. Each shape is run once per
// repetition (they take seconds where unbounded); "complete" is what the program itself
// writes, for comparison.
//
//   ninja -C build ReaderShapesBench && build/bench/ReaderShapesBench --benchmark_filter=State

#include "processor/DownloadedProgram.h"
#include "processor/ProgramBank.h"
#include "processor/ProgramXml.h"
#include "processor/UserPresets.h"
#include "processor/ZorAudioProcessor.h"
#include "readers/SafeXml.h"
#include "tests/support/StateContainer.h"
#include "wrapper/ZOR3_WrapperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <unistd.h>

namespace
{
enum class Shape
{
    complete,           // nothing added
    sameElements,       // "<a/>" over and over
    distinctElements,   // "<a0/><a1/>...": every tag a new name
    deepNesting,        // elements nested to the reader's depth bound, over and over
    distinctAttributes, // elements of 128 attributes, every attribute a new name
    sameAttributes,     // elements of the same 128 attributes
    shortTexts,         // elements of a short text each
    longText,           // one element's text fills the rest
};

const char* nameOf(Shape shape)
{
    switch (shape)
    {
        case Shape::complete: return "complete";
        case Shape::sameElements: return "sameElements";
        case Shape::distinctElements: return "distinctElements";
        case Shape::deepNesting: return "deepNesting";
        case Shape::distinctAttributes: return "distinctAttributes";
        case Shape::sameAttributes: return "sameAttributes";
        case Shape::shortTexts: return "shortTexts";
        case Shape::longText: return "longText";
    }
    return "?";
}

constexpr Shape allShapes[] = { Shape::complete, Shape::sameElements, Shape::distinctElements,
                                Shape::deepNesting, Shape::distinctAttributes, Shape::sameAttributes,
                                Shape::shortTexts, Shape::longText };

// Markup of the shape taking at most `bytes`, to go inside an element `depth` levels deep.
// `counter` numbers the names, so that texts made one after another never share one.
juce::String filler(Shape shape, size_t bytes, int depth, juce::int64& counter)
{
    juce::MemoryOutputStream out;
    out.preallocate(bytes + 1024);
    const auto room = [&](size_t n) { return out.getDataSize() + n <= bytes; };

    switch (shape)
    {
        case Shape::complete:
            break;
        case Shape::sameElements:
            while (room(4))
                out << "<a/>";
            break;
        case Shape::distinctElements:
            for (;;)
            {
                const auto tag = "<a" + juce::String::toHexString(counter++) + "/>";
                if (! room((size_t) tag.length()))
                    break;
                out << tag;
            }
            break;
        case Shape::deepNesting:
        {
            const int levels = SafeXml::maxDepth - depth;
            const auto unit = juce::String::repeatedString("<a>", levels) + juce::String::repeatedString("</a>", levels);
            while (room((size_t) unit.length()))
                out << unit;
            break;
        }
        case Shape::distinctAttributes:
            for (;;)
            {
                juce::String element("<a");
                for (int k = 0; k < SafeXml::maxAttributes; ++k)
                    element << " b" << juce::String::toHexString(counter++) << "=\"\"";
                element << "/>";
                if (! room((size_t) element.length()))
                    break;
                out << element;
            }
            break;
        case Shape::sameAttributes:
        {
            juce::String element("<a");
            for (int k = 0; k < SafeXml::maxAttributes; ++k)
                element << " b" << juce::String::toHexString(k) << "=\"\"";
            element << "/>";
            while (room((size_t) element.length()))
                out << element;
            break;
        }
        case Shape::shortTexts:
            while (room(16))
                out << "<a>123456789</a>";
            break;
        case Shape::longText:
            if (bytes > 7)
                out << "<a>" << juce::String::repeatedString("x", (int) (bytes - 7)) << "</a>";
            break;
    }
    return out.toString();
}

juce::int64 nameCounter = 0;

// A program's text with `bytes` of the shape inside its engine parameters (4 levels deep).
juce::String programWith(const juce::String& program, Shape shape, size_t bytes)
{
    const auto at = program.indexOf("</Parameters>");
    return program.substring(0, at) + filler(shape, bytes, 4, nameCounter) + program.substring(at);
}

juce::String programFilledTo(const juce::String& program, Shape shape, size_t totalBytes)
{
    const auto base = (size_t) program.getNumBytesAsUTF8();
    return programWith(program, shape, totalBytes > base ? totalBytes - base : 0);
}

const juce::File& home()
{
    static const juce::File folder = [] {
        const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
        auto f = temp.getChildFile("zor-reader-bench-" + juce::String((int) ::getpid()));
        f.createDirectory();
        // The wave cache is shared by every run, so only the first one builds the tables.
        const auto cache = temp.getChildFile("zor-reader-bench-cache");
        cache.createDirectory();
        cache.createSymbolicLink(f.getChildFile("ZOR"), true);
        ::setenv("ZOR_DATA_HOME", f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    return folder;
}

struct Environment
{
    Environment()
    {
        home();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = std::make_unique<ZorAudioProcessor>();
        while (processor->isLoadingWaveTables())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        program = ProgramXml::toStandardText(*processor->createCurrentProgramXml());
    }
    ~Environment()
    {
        processor.reset();
        juce.reset();
        home().deleteRecursively(false);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<ZorAudioProcessor> processor;
    juce::String program;
};

Environment& environment()
{
    static Environment e;
    return e;
}

void deliverMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
}

// Each iteration: `prepare` untimed, then `run` timed.
void timed(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& run)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        run();
        state.PauseTiming();
        deliverMessages();
        state.ResumeTiming();
    }
}

//==============================================================================
void instrumentState(benchmark::State& state, Shape shape)
{
    auto& e = environment();
    const auto chunk = zor::test::stateContainer(programFilledTo(e.program, shape, SafeXml::defaultMaxBytes));
    timed(state, [] {}, [&] { e.processor->setStateInformation(chunk.getData(), (int) chunk.getSize()); });
    state.counters["MB"] = (double) chunk.getSize() / (1 << 20);
}

void wrapperState(benchmark::State& state, Shape shape, bool instrumentsOwn)
{
    environment();
    ZOR3_WrapperAudioProcessor wrapper(std::unique_ptr<juce::AudioPluginFormat> {});
    const auto text = instrumentsOwn ? programFilledTo(environment().program, shape, SafeXml::defaultMaxBytes)
                                     : "<WrapperState>" + filler(shape, SafeXml::defaultMaxBytes - 64, 1, nameCounter)
                                           + "</WrapperState>";
    const auto chunk = zor::test::stateContainer(text);
    timed(state, [] {}, [&] { wrapper.setStateInformation(chunk.getData(), (int) chunk.getSize()); });
    state.counters["MB"] = (double) chunk.getSize() / (1 << 20);
}

// The bank file as the instrument is built with it in place (the construction of an instrument
// with the factory bank's file is the reference).
void bankAtConstruction(benchmark::State& state, Shape shape, int programs, bool spread)
{
    auto& e = environment();
    const auto file = home().getChildFile(zor::platform::SystemAppGroupContainer::groupIdentifier)
                          .getChildFile("Documents")
                          .getChildFile(ProgramBank::bankFileName);
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Programs>\r\n";
    const auto program = e.program.fromFirstOccurrenceOf("?>", false, false).trim();
    const size_t budget = ProgramBank::maxFileBytes - 256;
    const auto programBytes = (size_t) program.getNumBytesAsUTF8() + 2;
    if (programs <= 0)
        programs = (int) (budget / programBytes); // as many as the file holds
    const auto used = (size_t) programs * programBytes;
    const auto share = used < budget ? (budget - used) / (size_t) (spread ? programs : 1) : 0;
    for (int i = 0; i < programs; ++i)
        text << (i == 0 || spread ? programWith(program, shape, share) : program) << "\r\n";
    text << "</Programs>\r\n";
    text.writeByte(0);
    const auto bytes = text.getMemoryBlock();

    timed(state,
          [&] {
              file.getParentDirectory().createDirectory();
              file.replaceWithData(bytes.getData(), bytes.getSize());
          },
          [&] {
              ZorAudioProcessor built;
              benchmark::DoNotOptimize(built.getNumPrograms());
          });
    state.counters["MB"] = (double) bytes.getSize() / (1 << 20);
    state.counters["programs"] = programs;
    for (const auto& entry : juce::RangedDirectoryIterator(file.getParentDirectory(), false, "*"))
        entry.getFile().deleteFile();
}

void userPresetScan(benchmark::State& state, Shape shape)
{
    auto& e = environment();
    const auto folder = home().getChildFile("presets-" + juce::String(nameOf(shape)));
    folder.createDirectory();
    const UserPresets::Limits limits;
    // As many files at the file limit as the scan reads bytes; of a complete program, as many
    // as it reads files.
    const int files = shape == Shape::complete ? limits.files : (int) (limits.bytes / limits.fileBytes);
    juce::int64 total = 0;
    for (int i = 0; i < files; ++i)
    {
        const auto text = programFilledTo(e.program, shape, (size_t) limits.fileBytes);
        folder.getChildFile("p" + juce::String(i) + ".xml").replaceWithText(text, false, false, nullptr);
        total += text.getNumBytesAsUTF8();
    }
    juce::XmlElement into("UserPresets");
    timed(state, [] {}, [&] { UserPresets::scan(folder, into); });
    state.counters["MB"] = (double) total / (1 << 20);
    state.counters["kept"] = into.getNumChildElements();
    folder.deleteRecursively();
}

void downloadedProgram(benchmark::State& state, Shape shape, bool job)
{
    auto& e = environment();
    const auto text = programFilledTo(e.program, shape, SafeXml::defaultMaxBytes);
    if (job)
    {
        timed(state, [] {}, [&] { benchmark::DoNotOptimize(DownloadedProgram::read(text).root.get()); });
        return;
    }
    ServerPatchInfo record;
    record.programText = text;
    e.processor->filteredPatches.clearQuick();
    e.processor->filteredPatches.add(record);
    timed(state, [] {}, [&] { e.processor->loadServerPatch(0); });
    e.processor->filteredPatches.clearQuick();
}

void programFileOpened(benchmark::State& state, Shape shape)
{
    auto& e = environment();
    const auto file = home().getChildFile("opened.zorprog");
    file.replaceWithText(programFilledTo(e.program, shape, SafeXml::defaultMaxBytes), false, false, nullptr);
    timed(state, [] {}, [&] { e.processor->loadProgramFile(file); });
    file.deleteFile();
}

void add(const juce::String& name, std::function<void(benchmark::State&)> fn)
{
    benchmark::RegisterBenchmark(name.toRawUTF8(), [fn](benchmark::State& s) { fn(s); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

const bool registered = [] {
    for (auto shape : allShapes)
    {
        const juce::String s(nameOf(shape));
        add("InstrumentState/" + s, [shape](auto& st) { instrumentState(st, shape); });
        add("WrapperState/own/" + s, [shape](auto& st) { wrapperState(st, shape, false); });
        add("WrapperState/instrumentsOwn/" + s, [shape](auto& st) { wrapperState(st, shape, true); });
        add("BankAtConstruction/oneProgram/" + s, [shape](auto& st) { bankAtConstruction(st, shape, 128, false); });
        add("BankAtConstruction/1024programs/" + s, [shape](auto& st) { bankAtConstruction(st, shape, 1024, true); });
        add("UserPresetScan/" + s, [shape](auto& st) { userPresetScan(st, shape); });
        add("DownloadedProgram/job/" + s, [shape](auto& st) { downloadedProgram(st, shape, true); });
        add("DownloadedProgram/load/" + s, [shape](auto& st) { downloadedProgram(st, shape, false); });
        add("ProgramFileOpened/" + s, [shape](auto& st) { programFileOpened(st, shape); });
    }
    // Programs far beyond the factory bank's 128: as many complete ones as the file holds.
    add("BankAtConstruction/fullOfPrograms", [](auto& st) { bankAtConstruction(st, Shape::complete, 0, true); });
    return true;
}();
} // namespace
