#!/usr/bin/env bash
# One copy of a plug-in module's code and statics per test process. A test program that loads
# modules defines nothing of a module's core or of another library the module links into itself
# (else the module's and the program's copies would each keep their own statics and locks); a
# program that links the cores loads no module.
# Usage: one_module_copy.sh [--loads PROGRAM...] [--links PROGRAM...] --cores ARCHIVE...
set -uo pipefail
loads=() links=() cores=() list=
for arg in "$@"; do
    case $arg in
    --loads | --links | --cores) list=${arg#--} ;;
    *) eval "$list+=(\"\$arg\")" ;;
    esac
done
[ ${#cores[@]} -gt 0 ] || { echo "usage: $0 [--loads PROGRAM...] [--links PROGRAM...] --cores ARCHIVE..."; exit 2; }
status=0
# The cores' own definitions: code and data, not the weak copies of inline functions that every
# user of a header makes.
core_symbols=$(nm --defined-only -g "${cores[@]}" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u)
[ -n "$core_symbols" ] || { echo "no symbols in ${cores[*]}"; exit 2; }
for program in ${loads[@]+"${loads[@]}"}; do
    both=$(comm -12 <(echo "$core_symbols") \
        <(nm --defined-only "$program" | awk 'NF == 3 && $2 ~ /^[TDBRtdbr]$/ { print $3 }' | sort -u))
    if [ -n "$both" ]; then
        echo "$program loads modules and holds a copy of their core:"
        echo "$both" | head -20 | c++filt | sed 's/^/  /'
        status=1
    fi
done
for program in ${links[@]+"${links[@]}"}; do
    imports=$(nm -DC --undefined-only "$program")
    if [[ $imports == *"a_LoadLibrarys("* ]]; then
        echo "$program links the modules' cores and loads modules (a_LoadLibrarys)"
        status=1
    fi
done
[ $status -eq 0 ] && echo "one copy: ${#loads[@]} program(s) load modules, ${#links[@]} link the cores"
exit $status
