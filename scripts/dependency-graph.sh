#!/usr/bin/env bash
# Prints the program's own targets and what each links, layer by layer, from `cmake --graphviz`
# of a throw-away configuration; exits 1 when the targets depend on each other in a circle.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake -S . -B "$out/tree" -G Ninja -DKELONET_TESTS=OFF --graphviz="$out/graph.dot" >/dev/null
python3 - "$out/graph.dot" <<'PY'
import re, sys
ours = ["basalt", "kelo_automation", "kelo_services", "kelo_document", "kelo_common",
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
