#!/usr/bin/env bash
# The building-automation channel's tests (heating controllers, the solar, photovoltaic and meter
# displays, and the weather station): they bind the channel's own ports (1500 to 1504) and join its
# multicast group, so they run in a network namespace of their own, where the loopback interface
# carries the group and nothing else on the host hears them. Exit code 77 (skipped) where no
# namespace can be made.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/kelonet_lib.sh"
isolate_network "$@"
run_channel_tests "$2" 'LogamaticChannel.*:HouseChannel.*:WeatherChannel.*'
