#!/bin/sh
# The two sessions of the player's journey, each in its own process, sharing one home: the
# second finds what the first left when it quit. The program keeps its files where it keeps
# them for a player (below $HOME), so no data-folder override may leak in.
set -eu
program=$1
unset ZOR_DATA_HOME ZOR_MUSIC_HOME ZOR_ICLOUD_HOME XDG_DATA_HOME XDG_CONFIG_HOME
rm -f "$HOME/journey-first-session.xml"
"$program" --gtest_filter=PlayerJourney.FirstSession
test -f "$HOME/journey-first-session.xml" || { echo "run-journey.sh: the first session did not finish" >&2; exit 1; }
"$program" --gtest_filter=PlayerJourney.AfterRestart
