#!/bin/sh
# Stands in for the system's opener in tests: appends the address or path it is given to
# opened.txt in the working directory (the program's own folder).
printf '%s\n' "$1" >> opened.txt
