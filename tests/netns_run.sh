#!/bin/bash
# Runs a command in a user and network namespace of its own, where a test may bind any port,
# open raw sockets and set the namespace's ICMP group range without meeting the host's network:
# the loopback is up and the limited broadcast 255.255.255.255 is routed to it. Inside, the
# variable KELONET_NETNS is 1. Exits 77 (skipped) where no such namespace can be made.
#   tests/netns_run.sh <program> [arguments...]
if [ "${KELONET_NETNS:-}" != 1 ]; then
    if ! command -v unshare >/dev/null || ! command -v ip >/dev/null || ! unshare -rn true 2>/dev/null; then
        echo "SKIPPED: no user and network namespace can be made here"
        exit 77
    fi
    exec env KELONET_NETNS=1 unshare -rn bash "$0" "$@"
fi
ip link set lo up || exit 1
ip route add 255.255.255.255/32 dev lo || exit 1
exec "$@"
