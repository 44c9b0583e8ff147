#!/usr/bin/env bash
# The weather display's channel tests: they bind the channel's own port 1502 and join its
# multicast group, so they run in a network namespace of their own, where the loopback interface
# carries the group and nothing else on the host hears them. Exit code 77 (skipped) where no
# namespace can be made.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kelonet_lib.sh"
isolate_network "$@"
require_isolation
build=$2
program="${KELONET_CHANNEL_TEST:-$build/tests/test_plugins}"
[ -x "$program" ] || { echo "SKIPPED: $program is not built"; exit 77; }
# Multicast on the loopback needs a route for the group there.
ip route add 224.0.0.0/4 dev lo 2>/dev/null || true
KELONET_MULTICAST_NETNS=1 QT_QPA_PLATFORM=offscreen "$program" --gtest_filter='WeatherChannel.*'
