#!/usr/bin/env python3
"""Checks a server database after a kill and restart against crashLoad.py's log: "PRAGMA integrity_check" says
"ok", and every row a request was answered 200 for is there: the sign-in's session by its token, the usage event
by its appSessionId, the service by its id with the name of its last answered save (or of a later save whose answer
never came). Checks once for each line read, printing "ok <sessions> <usage events> <services> <answered other
than 200> <unanswered>" (the rows verified, then the requests not checked) or "fault <the faults>", until its input
ends, so that a run of a hundred checks starts Python once.
    crashCheck.py <server.db> <log>"""
import sqlite3
import sys

database, log_file = sys.argv[1:3]


def check():
    """(counts as printed, faults)."""
    connection = sqlite3.connect("file:%s?mode=ro" % database, uri=True, timeout=30)
    faults = []
    integrity = [row[0] for row in connection.execute("PRAGMA integrity_check")]
    if integrity != ["ok"]:
        faults.append("integrity_check: " + "; ".join(integrity[:5]))
    tokens = {row[0] for row in connection.execute("SELECT value FROM Sessions")}
    events = {row[0] for row in connection.execute(
        "SELECT appSessionId FROM AppEvents WHERE appSessionId LIKE 'crash-%'")}
    services = dict(connection.execute("SELECT id, name FROM Services WHERE name LIKE 'crash-%'"))
    connection.close()

    verified = {"session": 0, "event": 0, "service": 0}
    refused = 0
    unanswered = 0
    # A service's acceptable names: the last one answered 200 and those sent after it without an answer.
    names = {}
    for line in open(log_file):
        fields = line.split()
        kind = fields[0]
        status = fields[2] if kind == "session" else fields[-1]
        if status == "-":
            unanswered += 1
            if kind == "service":
                names.setdefault(int(fields[1]), set()).add(fields[2])
            continue
        if status != "200":
            refused += 1
        elif kind == "session":
            verified[kind] += 1
            if fields[3] not in tokens:
                faults.append("session of %s missing" % fields[1])
        elif kind == "event":
            verified[kind] += 1
            if fields[1] not in events:
                faults.append("usage event %s missing" % fields[1])
        elif kind == "service":
            names[int(fields[1])] = {fields[2]}
    for ident, acceptable in names.items():
        verified["service"] += 1
        if ident not in services:
            faults.append("service %d missing" % ident)
        elif services[ident] not in acceptable:
            faults.append("service %d is named %s, not %s" % (ident, services[ident], " or ".join(sorted(acceptable))))
    return (verified["session"], verified["event"], verified["service"], refused, unanswered), faults


for _ in sys.stdin:
    counts, faults = check()
    print("fault " + "; ".join(faults[:10]) if faults else "ok %d %d %d %d %d" % counts, flush=True)
