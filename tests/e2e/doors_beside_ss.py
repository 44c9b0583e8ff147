#!/usr/bin/env python3
"""Sets the table of `Kelonet --doors` beside what `ss -Hltnup` shows of the program, door by door:
an open door (its state "open ...") has a socket of its protocol at its address and port, a closed
one none on its port, and the program has no socket that no open door explains. A door of a range
of ports (FTP's passive data ports, open only while a transfer waits) is shown, not compared.
    doors_beside_ss.py DOORS_FILE SS_FILE PID
Prints the two side by side; exit 1 when they differ."""
import sys


def doors(path):
    rows = []
    with open(path) as f:
        lines = [line.rstrip("\n") for line in f if " | " in line]
    for line in lines[1:]:
        name, proto, place, login, encryption, allowed, state = [cell.strip() for cell in line.split(" | ")]
        rows.append({"name": name, "proto": proto, "place": place, "state": state})
    return rows


def sockets(path, pid):
    """(proto, local address:port) of each socket of the process."""
    found = set()
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 6 and "pid=%s," % pid in line:
                found.add((fields[0], fields[4]))
    return found


def port_of(place):
    return place.rsplit(":", 1)[-1]


def main():
    table, listening, pid = doors(sys.argv[1]), sockets(sys.argv[2], sys.argv[3]), sys.argv[3]
    problems = []
    # Open doors explain their sockets; a closed door's port may be held by another, open one.
    explained = {(d["proto"], d["place"]) for d in table if d["state"].startswith("open")}
    row = "%-47s | %-5s | %-15s | %-39s | %s"
    print(row % ("door", "proto", "--doors place", "--doors state", "ss -ltnup"))
    for door in table:
        seen = "(no port)" if door["place"] == "-" else "(not compared)"
        if port_of(door["place"]).isdigit():
            shown = sorted(s for s in listening if s[0] == door["proto"] and port_of(s[1]) == port_of(door["place"]))
            seen = ", ".join(s[1] for s in shown) or "nothing"
            if door["state"].startswith("open") and (door["proto"], door["place"]) not in listening:
                problems.append("%s: open at %s, ss shows %s" % (door["name"], door["place"], seen))
            if not door["state"].startswith("open") and set(shown) - explained:
                problems.append("%s: closed, ss shows %s" % (door["name"], seen))
        print(row % (door["name"], door["proto"], door["place"], door["state"], seen))
    for proto, place in sorted(listening - explained):
        problems.append("ss shows %s %s, which no open door names" % (proto, place))
    for problem in problems:
        print("MISMATCH: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
