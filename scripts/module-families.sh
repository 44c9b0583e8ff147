#!/usr/bin/env bash
# Checks that the README's table of the control library's families names exactly the library's
# sub-folders, so the table a new control's author reads says where each family lives. Exits 1
# and lists a folder without a row and a row without a folder.
#   ROOT   checks another tree (the test's fixture) in place of this one
set -euo pipefail
cd "$(dirname "$0")/.."

python3 - "${1:-.}" <<'PY'
import os, re, sys
root = sys.argv[1]
library = os.path.join(root, "kelosupportlib")
folders = {name for name in os.listdir(library) if os.path.isdir(os.path.join(library, name))}
row = re.compile(r"^\|\s*`kelosupportlib/([^/`]+)/`\s*\|")
rows = {m.group(1) for line in open(os.path.join(root, "README.md"), encoding="utf-8") if (m := row.match(line))}
problems = [f"kelosupportlib/{f}/: no row in the README's family table" for f in sorted(folders - rows)]
problems += [f"kelosupportlib/{r}/: a row in the README's family table, no folder" for r in sorted(rows - folders)]
if problems:
    sys.exit("the README's family table and the folders differ:\n  " + "\n  ".join(problems))
print(f"family table: {len(rows)} folders, one row each")
PY
