#!/usr/bin/env bash
# Prints the program's own targets and what each links, layer by layer, from `cmake --graphviz`
# of a throw-away configuration, and beside it which folder includes which, from the #include
# lines resolved against the folders' headers. Exits 1 when the targets depend on each other in
# a circle or a folder includes one that is not below it.
#   --folders-only ROOT   checks only the folders of another tree (the test's fixtures)
set -euo pipefail
cd "$(dirname "$0")/.."

folder_graph() {
python3 - "$1" <<'PY'
import os, re, sys
root = sys.argv[1]
# Bottom-up. A layer may include every layer below it; a module only what it links. The shared
# controls (common/) are linked by a module too, so they stand on the framework alone.
# The network services are a room per door on what the doors share (services/base); a door
# includes no other door, and only the view of every door (services/doors) sees them all. The web
# door runs the console's lines, so it sees the console too.
doors = ["services/console", "services/ftp", "services/transfer", "services/discovery"]
services = ["services/base"] + doors + ["services/web", "services/doors"]
layers = ["platform", "framework", "automation"] + services + ["document", "common", "panel", "workspace", "dialogs", "app"]
modules = {"kelosupportlib": ["platform", "framework"], "Vexo": ["platform", "framework", "common"]}
allowed = {f: set(layers[:i]) for i, f in enumerate(layers)}
allowed["common"] = {"platform", "framework"}
allowed.update({door: {"platform", "framework", "automation", "services/base"} for door in doors})
allowed["services/web"] = {"platform", "framework", "automation", "services/base", "services/console"}
allowed.update({m: set(below) for m, below in modules.items()})
folders = layers + list(modules)
# Include directories below a folder, which count as that folder: the automation's event log.
include_dirs = folders + ["automation/eventlog"]
files = {f: [os.path.join(d, n) for d, _, names in os.walk(os.path.join(root, f)) for n in sorted(names)
             if n.endswith((".h", ".cpp"))] for f in folders}
include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')

def folder_of(path):
    parts = os.path.relpath(os.path.realpath(path), os.path.realpath(root)).split(os.sep)
    room = "/".join(parts[:2])
    return room if room in allowed else parts[0] if parts[0] in allowed else None

def resolve(source, name):
    # Beside the including file first, then in each folder (every folder is an include directory).
    candidates = [os.path.join(os.path.dirname(source), name)] + [os.path.join(root, f, name) for f in include_dirs]
    return next((folder_of(c) for c in candidates if os.path.isfile(c)), None)

uses, wrong = {f: set() for f in folders}, []
for f in folders:
    for source in files[f]:
        for number, line in enumerate(open(source, encoding="utf-8", errors="replace"), 1):
            m = include.match(line)
            target = m and resolve(source, m.group(1))
            if not target or target == f:
                continue
            uses[f].add(target)
            if target not in allowed[f]:
                wrong.append(f"{os.path.relpath(source, root)}:{number}: {f}/ includes {target}/{m.group(1)}")
for f in folders:
    print(f"{f}/: {', '.join(t + '/' for t in folders if t in uses[f]) or '-'}")
if wrong:
    sys.exit("includes against the folder order:\n  " + "\n  ".join(wrong))
print("folders: one direction")
PY
}

if [[ ${1:-} == --folders-only ]]; then
    folder_graph "$2"
    exit
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake -S . -B "$out/tree" -G Ninja -DKELONET_TESTS=OFF --graphviz="$out/graph.dot" >/dev/null
python3 - "$out/graph.dot" <<'PY'
import re, sys
ours = ["basalt", "kelo_automation", "kelo_eventlog", "kelo_door_base", "kelo_console", "kelo_ftp", "kelo_transfer",
        "kelo_discovery", "kelo_web", "kelo_doors", "kelo_services", "kelo_document", "kelo_common",
        "kelo_workspace", "kelo_dialogs", "kelo_app", "Kelonet", "KeloSupportLib_core", "Vexo_core"]
names, edges = {}, set()
for line in open(sys.argv[1]):
    m = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
    if m:
        names[m.group(1)] = m.group(2)
    m = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
    if m:
        edges.add((m.group(1), m.group(2)))
links = {t: sorted({names[b] for a, b in edges if names.get(a) == t and names.get(b) in ours}) for t in ours}
order, state = [], {}
def visit(t, path):
    if state.get(t) == "done":
        return
    if state.get(t) == "open":
        sys.exit("circular dependency: " + " -> ".join(path + [t]))
    state[t] = "open"
    for d in links[t]:
        visit(d, path + [t])
    state[t] = "done"
    order.append(t)
for t in ours:
    visit(t, [])
for t in order:
    print(f"{t}: {', '.join(links[t]) or '-'}")
print("acyclic")
PY
echo
folder_graph .
