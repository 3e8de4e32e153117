#pragma once

#include "platform/layer/ScopedEnvironment.h"

#include <juce_core/juce_core.h>

#include <string>

#include <unistd.h>

// A fake "sudo" and a fake "nmcli" in a temporary folder put first on PATH. Both log
// their argument lists (one line per call, arguments separated by 0x1f); nmcli logs
// what it reads on standard input and plays, per step (rescan, list, release, join,
// status), a scripted output, exit status, delay and shell hook.
class FakeNetworkTool
{
public:
    FakeNetworkTool()
    {
        // A name of this process's own: ctest runs other test processes (and other builds on
        // the machine run theirs) at the same time, and two of them that both found a shared
        // name free would share one folder, its scripts and its call log.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("zor-wifi-fake-" + juce::String((int) ::getpid()), "", false);
        folder.createDirectory();
        const auto dir = folder.getFullPathName();

        writeScript("sudo", "#!/bin/sh\n"
                            "D='" + dir + "'\n"
                            "{ printf 'sudo'; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; echo; } >> \"$D/calls.log\"\n"
                            "echo $$ >> \"$D/sudo.pids\"\n"
                            "[ \"$1\" = \"-n\" ] || { echo 'sudo: a password is required' >&2; exit 1; }\n"
                            "shift\n"
                            "exec \"$@\"\n");
        writeScript("nmcli", "#!/bin/sh\n"
                             "D='" + dir + "'\n"
                             "{ printf 'nmcli'; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; echo; } >> \"$D/calls.log\"\n"
                             "case \"$*\" in\n"
                             "  *'wifi rescan'*) k=rescan ;;\n"
                             "  *'wifi list'*) k=list ;;\n"
                             "  *'connection down'*) k=release ;;\n"
                             "  *'wifi connect'*) k=join ;;\n"
                             "  *'show --active'*) k=status ;;\n"
                             "  *) k=other ;;\n"
                             "esac\n"
                             "cat >> \"$D/stdin.$k\"\n"
                             "[ -f \"$D/$k.hook\" ] && . \"$D/$k.hook\"\n"
                             "[ -f \"$D/$k.sleep\" ] && sleep \"$(cat \"$D/$k.sleep\")\"\n"
                             "[ -f \"$D/$k.out\" ] && cat \"$D/$k.out\"\n"
                             "exit \"$(cat \"$D/$k.status\" 2>/dev/null || echo 0)\"\n");

        const auto* oldPath = std::getenv("PATH");
        path = dir.toStdString() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin");
        environment.set("PATH", path.c_str());
    }

    ~FakeNetworkTool() { folder.deleteRecursively(); }

    /** What the step prints (standard output), its exit status and delay. */
    void play(const juce::String& step, const juce::String& output, int status = 0)
    {
        file(step + ".out").replaceWithText(output, false, false, "\n");
        file(step + ".status").replaceWithText(juce::String(status), false, false, "\n");
    }
    void delay(const juce::String& step, double seconds)
    {
        file(step + ".sleep").replaceWithText(juce::String(seconds), false, false, "\n");
    }
    /** Shell lines the step runs before its output. */
    void hook(const juce::String& step, const juce::String& lines)
    {
        file(step + ".hook").replaceWithText(lines + "\n", false, false, "\n");
    }

    /** A shell line for a hook that notes a process number ("$$", "$!") in the named file.
        The shell creates a file empty before the number reaches it, so the number is written
        beside it and renamed into place: whoever sees the file sees the whole number. */
    static juce::String notePid(const juce::String& name, const juce::String& pid = "$$")
    {
        return "echo " + pid + " > \"$D/" + name + ".part\" && mv \"$D/" + name + ".part\" \"$D/" + name + "\"";
    }
    /** The number a hook noted with notePid(), 0 while there is none. */
    int notedPid(const juce::String& name) const { return file(name).loadFileAsString().trim().getIntValue(); }

    /** Every argument list, in call order, of the given program ("sudo" or "nmcli"). */
    juce::Array<juce::StringArray> calls(const juce::String& program = "sudo") const
    {
        juce::Array<juce::StringArray> result;
        for (const auto& line : juce::StringArray::fromLines(file("calls.log").loadFileAsString()))
        {
            juce::StringArray args;
            args.addTokens(line, juce::String::charToString(0x1f), {});
            if (args[0] == program)
                result.add(args);
        }
        return result;
    }

    /** How often the step ran. */
    int count(const juce::String& step) const
    {
        int n = 0;
        for (const auto& call : calls("nmcli"))
            n += stepOf(call) == step ? 1 : 0;
        return n;
    }

    juce::String stdinOf(const juce::String& step) const { return file("stdin." + step).loadFileAsString(); }
    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }
    juce::String sudoPids() const { return file("sudo.pids").loadFileAsString(); }
    void hidePrograms() { file("sudo").deleteFile(); }

private:
    static juce::String stepOf(const juce::StringArray& call)
    {
        const auto joined = call.joinIntoString(" ");
        if (joined.contains("wifi rescan")) return "rescan";
        if (joined.contains("wifi list")) return "list";
        if (joined.contains("connection down")) return "release";
        if (joined.contains("wifi connect")) return "join";
        if (joined.contains("show --active")) return "status";
        return "other";
    }

    void writeScript(const juce::String& name, const juce::String& text)
    {
        auto script = file(name);
        script.replaceWithText(text, false, false, "\n");
        script.setExecutePermission(true);
    }

    juce::File folder;
    std::string path;
    ScopedEnvironment environment;
};
