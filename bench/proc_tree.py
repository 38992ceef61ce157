#!/usr/bin/env python3
"""Memory and CPU of a process and all its descendants, from /proc.

  proc_tree.py memory PID       pss_kb=.. pss_anon_kb=.. anon_kb=.. rss_kb=.. processes=N
                                alone_kb=..
      PSS as smaps_rollup has it (shared pages divided among all their processes, on the
      machine); alone: the tree's resident pages each counted once, what it would take with no
      other process sharing its libraries (needs root to read page frames; "-" otherwise)
  proc_tree.py cpu PID SECONDS  cpu_s=.. percent=.. processes=N
      the user and system time the tree used over SECONDS (percent of one core)

A web engine's helpers are children of the viewer, its renderers children of those; a
process that ends inside the interval takes its time with it.
"""

import array
import os
import sys
import time

PAGE = os.sysconf("SC_PAGE_SIZE")
PFN_MASK = (1 << 55) - 1


def children_map():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    return children


def tree(pid):
    children = children_map()
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def rollup(pid):
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 3 and parts[2] == "kB":
                    fields[parts[0].rstrip(":")] = int(parts[1])
    except OSError:
        pass
    return fields


def ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return 0
    rest = stat[stat.rindex(")") + 2:].split()
    # utime, stime, cutime, cstime: fields 14 to 17 of the line, 12 to 15 after the name
    return sum(int(v) for v in rest[11:15])


def frames(pid):
    """The page frames the process has in memory (needs root to see them; none otherwise)."""
    found = set()
    try:
        with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/pagemap", "rb", 0) as pagemap:
            for line in maps:
                start, end = (int(x, 16) for x in line.split()[0].split("-"))
                if start >= 1 << 47:
                    continue  # [vsyscall]
                pagemap.seek(start // PAGE * 8)
                entries = array.array("Q")
                entries.frombytes(pagemap.read((end - start) // PAGE * 8))
                found.update(e & PFN_MASK for e in entries if e >> 63)
    except OSError:
        pass
    found.discard(0)
    return found


def memory(pid):
    procs = tree(pid)
    # What the tree would take alone: each of its pages counted once, however many of its
    # processes share it, and nothing divided with processes outside it.
    alone = set()
    for p in procs:
        alone |= frames(p)
    total = {"Pss": 0, "Pss_Anon": 0, "Anonymous": 0, "Rss": 0}
    for p in procs:
        fields = rollup(p)
        for k in total:
            total[k] += fields.get(k, 0)
    print(f"pss_kb={total['Pss']} pss_anon_kb={total['Pss_Anon']} anon_kb={total['Anonymous']} "
          f"rss_kb={total['Rss']} processes={len(procs)} "
          f"alone_kb={len(alone) * PAGE // 1024 if alone else '-'}")


def cpu(pid, seconds):
    hz = os.sysconf("SC_CLK_TCK")
    before = {p: ticks(p) for p in tree(pid)}
    time.sleep(seconds)
    procs = tree(pid)
    used = sum(ticks(p) - before.get(p, 0) for p in procs)
    cpu_s = used / hz
    print(f"cpu_s={cpu_s:.2f} percent={100 * cpu_s / seconds:.2f} processes={len(procs)}")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "memory":
        memory(int(sys.argv[2]))
    elif len(sys.argv) >= 4 and sys.argv[1] == "cpu":
        cpu(int(sys.argv[2]), float(sys.argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
