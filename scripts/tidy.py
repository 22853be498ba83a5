#!/usr/bin/env python3
"""Runs clang-tidy (.clang-tidy, every finding an error) over the sources of src/ listed in a
build's compile_commands.json, in parallel, and remembers clean results.

A file that passed is not checked again while nothing it depends on changed: the cache key is
the hash of clang-tidy's version, .clang-tidy, the file's compile command and the contents of
the file and of every header its last compilation read (as Ninja recorded it, or the depfile).
Paths inside the checkout are keyed relative to it, so another clone on the same machine reuses
the results.
Without such a record the file is checked and nothing is remembered.

usage: tidy.py [BUILD_DIR] [--no-cache] [FILE...]   (cache: $MV_TIDY_CACHE or ~/.cache/morvane-tidy)
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import time

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
CLANG_TIDY = os.environ.get("CLANG_TIDY", "clang-tidy")


def file_hash(path, memo={}):
    if path not in memo:
        try:
            with open(path, "rb") as f:
                memo[path] = hashlib.sha256(f.read()).hexdigest()
        except OSError:
            memo[path] = "missing"
    return memo[path]


def relative(text):
    return text.replace(ROOT + "/", "<root>/")


def ninja_deps(build):
    """Inputs of every object as Ninja recorded them (it keeps depfiles in its log); only
    objects whose record is up to date."""
    try:
        text = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True).stdout
    except OSError:
        return {}
    deps, current = {}, None
    for line in text.splitlines():
        if line and not line[0].isspace():
            target, _, state = line.partition(": #deps")
            current = deps.setdefault(target, []) if state.rstrip().endswith("(VALID)") else None
        elif line.strip() and current is not None:
            current.append(line.strip())
    return deps


def inputs_of(entry, recorded):
    """Inputs of the file's last compilation, or None when the build has no current record."""
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    try:
        out = args[args.index("-o") + 1]
    except (ValueError, IndexError):
        return None
    deps = recorded.get(out)
    if deps is None:
        try:  # Makefile generators leave the depfile next to the object
            with open(os.path.join(entry["directory"], out + ".d")) as f:
                text = f.read().replace("\\\n", " ")
            deps = shlex.split(text.partition(": ")[2].split("\n")[0])
        except OSError:
            return None
    inputs = sorted({os.path.realpath(os.path.join(entry["directory"], d)) for d in deps})
    # A record older than an input may miss an include added since: not a key to trust.
    try:
        built = os.path.getmtime(os.path.join(entry["directory"], out))
        if any(os.path.getmtime(d) > built for d in inputs):
            return None
    except OSError:
        return None
    return inputs


def cache_key(entry, tool_id, recorded):
    deps = inputs_of(entry, recorded)
    if deps is None:
        return None
    h = hashlib.sha256(tool_id.encode())
    h.update(relative(entry.get("command", " ".join(entry.get("arguments", [])))).encode())
    h.update(file_hash(entry["file"]).encode())
    for d in deps:
        h.update(f"{relative(d)}={file_hash(d)}\n".encode())
    return h.hexdigest()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    use_cache = "--no-cache" not in sys.argv
    build = os.path.realpath(args[0] if args else os.path.join(ROOT, "build"))
    only = {os.path.realpath(a) for a in args[1:]}
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if os.path.realpath(e["file"]).startswith(ROOT + "/src/")]
    if only:
        entries = [e for e in entries if os.path.realpath(e["file"]) in only]
    version = subprocess.run([CLANG_TIDY, "--version"], capture_output=True, text=True, check=True).stdout
    with open(os.path.join(ROOT, ".clang-tidy")) as f:
        tool_id = version + f.read()
    cache = os.environ.get("MV_TIDY_CACHE", os.path.expanduser("~/.cache/morvane-tidy"))
    os.makedirs(cache, exist_ok=True)

    recorded = ninja_deps(build) if use_cache else {}
    todo = []
    for e in entries:
        key = cache_key(e, tool_id, recorded) if use_cache else None
        if key and os.path.exists(os.path.join(cache, key)):
            continue
        todo.append((e, key))
    print(f"tidy: {len(entries)} files, {len(entries) - len(todo)} unchanged since they passed, checking {len(todo)}",
          flush=True)

    def check(item):
        e, key = item
        # Asio turns on co_await under clang only with libc++; the build uses libstdc++'s
        # <coroutine>, as GCC does, so clang is told the same.
        cmd = [CLANG_TIDY, "-p", build, "--quiet", f"--header-filter=^{ROOT}/src/",
               "--extra-arg=-Wno-unknown-warning-option", "--extra-arg=-DBOOST_ASIO_HAS_CO_AWAIT=1",
               "--extra-arg=-DBOOST_ASIO_HAS_STD_COROUTINE=1", e["file"]]
        r = subprocess.run(cmd, capture_output=True, text=True)
        ok = r.returncode == 0 and "warning:" not in r.stdout and "error:" not in r.stdout
        if ok and key:
            open(os.path.join(cache, key), "w").close()
        return e["file"], ok, r.stdout + r.stderr

    start = time.monotonic()
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        for path, ok, output in pool.map(check, todo):
            if not ok:
                failed += 1
                print(output.rstrip(), flush=True)
    took = time.monotonic() - start
    if failed:
        print(f"tidy: {failed} of {len(todo)} files have findings ({took:.0f} s)")
        return 1
    print(f"tidy: clean ({took:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
