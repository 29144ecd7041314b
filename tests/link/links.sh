#!/bin/sh
# Every program and library given records only shared libraries that it calls, and finds every
# symbol it calls in them. A library recorded without being called is loaded, with all it needs in
# turn, before the program reads its first byte.
status=0
for file in "$@"; do
    report=$(ldd -u -r "$file" 2>&1)
    if [ $? -ne 0 ] || printf '%s\n' "$report" | grep -q 'undefined symbol'; then
        printf '%s:\n%s\n' "$file" "$report"
        status=1
    fi
done
exit $status
