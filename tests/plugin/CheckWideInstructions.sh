#!/bin/sh
# CheckWideInstructions.sh <objdump> <module>
# Only the block functions' wide units may hold VEX or EVEX instructions, and
# they carry their instruction set (xsimd::avx2, xsimd::avx512f) in every
# symbol: an inline function compiled into a wide unit under a name the SSE2
# code shares could be the copy the linker keeps, and would then stop a CPU
# without AVX. Fails naming any other function that holds such instructions.
OBJDUMP="$1"
MODULE="$2"
"$OBJDUMP" -d --no-show-raw-insn "$MODULE" | awk '
/^[0-9a-f]+ <.*>:$/ { fn = $2; next }
# The constructor and destructor tables are pointers, not code: their bytes may read as anything.
fn ~ /^<\.(c|d)tors>:$/ { next }
/^ +[0-9a-f]+:\t/ {
    split($0, parts, "\t"); m = parts[2]; sub(/ .*/, "", m)
    if (m ~ /^v/ && m != "verr" && m != "verw") wide[fn]++
}
END {
    bad = 0; good = 0
    for (f in wide) {
        if (f ~ /xsimd4avx2E|xsimd7avx512fE/) { good++; continue }
        print "wide instructions outside the wide units: " f; bad++
    }
    print good " functions of the wide units hold wide instructions, " bad " others"
    if (good == 0) { print "no wide unit found: is the module built with them?"; exit 1 }
    exit bad > 0
}'
