#!/usr/bin/env bash
# Lists the casts between pointers and integers outside framework/ and exits 1 when there is one.
# An address crosses an integer parameter (an object slot's long, a message's LPARAM, a module
# entry's intptr_t) only inside the framework's typed calls, which pack and unpack it in one
# place; a module's entry file, which the host calls through the integer parameter, unpacks its
# own. Everything else calls those typed calls, so a cast there is a call the framework lacks.
#   ROOT   checks another tree (the test's fixture) in place of this one
# What counts as such a cast, read from the text (comments and literals left out):
#   reinterpret_cast to an integer type; a C-style or functional cast of an address (&x, this,
#   .c_str(), .data()) or of a name declared as a pointer to an integer type;
#   reinterpret_cast or a C-style cast to a pointer of a name declared with an integer type, of
#   an integer cast, or of an answer (SendMessage, a_SendPointer, an item's integer value).
set -euo pipefail
cd "$(dirname "$0")/.."

python3 - "${1:-.}" <<'PY'
import os, re, sys
root = sys.argv[1]
folders = ["platform", "automation", "services", "document", "common", "workspace", "dialogs", "app",
           "kelosupportlib", "Vexo"]
entries = {os.path.join("kelosupportlib", "KeloSupportLib.cpp"), os.path.join("Vexo", "Vexo.cpp")}

integer = (r"(?:(?:std::)?u?intptr_t|LPARAM|WPARAM|LRESULT|q(?:u)?intptr|(?:std::)?size_t|DWORD_PTR|"
           r"U?LONG_PTR|UINT_PTR|(?:unsigned\s+)?long(?:\s+long)?|unsigned|int|(?:std::)?u?int(?:32|64)_t|"
           r"DWORD|UINT)")
address = r"(?:&|this\b|[\w.>-]*\.(?:c_str|data)\(\))"
answer = r"(?:SendMessage|a_SendPointer|callback)\s*\(|[\w.>()-]*\.value<\s*" + integer + r"\s*>\(\)"

def strip(text):
    # Comments and literals out, line breaks kept so numbers stay right.
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)) if m.group(0)[0] == "/" else '""', text)

def names(text, kind):
    if kind == "integer":
        found = re.findall(r"\b" + integer + r"\s+(?:const\s+)?&?(\w+)\s*[,)=;{]", text)
    else:
        found = re.findall(r"[\w>]\s*\*\s*(?:const\s+)?(\w+)\s*[,)=;{]", text)
    return set(found)

def check(path):
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    ints = names(text, "integer") - {"const"}
    pointers = names(text, "pointer")
    int_name = r"(?:" + "|".join(sorted(map(re.escape, ints))) + r")\b" if ints else r"(?!)"
    pointer_name = r"(?:" + "|".join(sorted(map(re.escape, pointers))) + r")\b(?!\s*[\[(.]|\s*->)" if pointers else r"(?!)"
    from_integer = r"\s*(?:" + int_name + r"\s*\)|" + integer + r"\s*\(|\(\s*" + integer + r"\s*\)|" + answer + r")"
    rules = [
        ("pointer to integer", r"reinterpret_cast\s*<\s*(?:const\s+)?" + integer + r"\s*>"),
        ("pointer to integer", r"(?<![\w>])\(\s*" + integer + r"\s*\)\s*(?:" + address + "|" + pointer_name + ")"),
        ("pointer to integer", r"(?<![\w:.>])(?:LPARAM|WPARAM|LRESULT|u?intptr_t|quintptr|long)\s*\(\s*(?:"
         + address + "|" + pointer_name + r"\s*\))"),
        ("integer to pointer", r"reinterpret_cast\s*<[^<>;]*(?:\*|\bHWND|\bHANDLE|\bHMENU)\s*>\s*\(" + from_integer),
        ("integer to pointer", r"\(\s*(?:const\s+)?[\w:]+\s*\*+\s*\)\s*(?:" + int_name + "|" + answer + ")"),
    ]
    found = []
    for what, rule in rules:
        for m in re.finditer(rule, text):
            line = text.count("\n", 0, m.start()) + 1
            found.append((line, what))
    return found

hits = []
for folder in folders:
    for directory, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root)
            if not name.endswith((".h", ".cpp")) or relative in entries:
                continue
            hits += [f"{relative}:{line}: {what}" for line, what in sorted(set(check(path)))]
if hits:
    sys.exit("casts between pointers and integers outside the framework's typed calls:\n  " + "\n  ".join(hits))
print("no casts between pointers and integers outside framework/ and the module entries")
PY
