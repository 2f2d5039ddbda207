#!/usr/bin/env python3
"""The crash benchmark's load: workers each on a keep-alive TLS connection to the server, signing accounts in
(POST "/sessions/"), posting usage events (POST "/appEvents/") and saving services (POST "/services/", then PUT
"/services/<id>" renaming it), until SIGTERM. Every request that went out is logged with its answer, one line
once the answer is known, so crashCheck.py can look for the rows the server answered 200 for:

    session <username> <status> <token>
    event <appSessionId> <status>
    service <id> <name> <status>            the POST's status, or the PUT's that gave the service that name

The status is "-" when the connection died before an answer (the row may or may not be there). A request that
found no server to connect to never went out and is not logged. The log is appended to; accounts it names as
signed in are not signed in again, since a second sign-in from the same computer replaces its session.
    crashLoad.py <host file> <CA file> <tokens.txt> <signins.txt> <log> [workers]
The host file holds the server's "127.0.0.1:<port>" and is read again at each reconnection, since the server
listens on a new port after each restart. While "<log>.pause" exists no request goes out; once every worker waits,
"<log>.paused" appears, so that the server can be restarted and checked with nothing in flight."""
import http.client
import json
import os
import signal
import ssl
import sys
import threading
import time

host_file, ca_file, tokens_file, signins_file, log_file = sys.argv[1:6]
workers = int(sys.argv[6]) if len(sys.argv) > 6 else 4
pause_file, paused_file = log_file + ".pause", log_file + ".paused"
stopping = threading.Event()
log_lock = threading.Lock()
log = open(log_file, "a", buffering=1)
held_lock = threading.Lock()
held = [0]


def hold():
    """Waits while the pause file exists; the last worker to wait says so. True when it waited."""
    if not os.path.exists(pause_file):
        return False
    with held_lock:
        held[0] += 1
        if held[0] == workers:
            with open(paused_file, "w") as paused:
                paused.write("paused\n")
    while os.path.exists(pause_file) and not stopping.is_set():
        time.sleep(0.005)
    with held_lock:
        held[0] -= 1
    return True


def write(line):
    with log_lock:
        log.write(line + "\n")


def used_accounts():
    used = set()
    try:
        with open(log_file) as previous:
            for line in previous:
                if line.startswith("session "):
                    used.add(line.split()[1])
    except FileNotFoundError:
        pass
    return used


class Accounts:
    """The accounts not signed in yet, handed out once each."""

    def __init__(self):
        used = used_accounts()
        self.lock = threading.Lock()
        self.pending = [line.split() for line in open(signins_file) if line.split()[0] not in used]
        self.pending.reverse()

    def take(self):
        with self.lock:
            return self.pending.pop() if self.pending else None


class Died(Exception):
    """The request went out but no answer came back."""


class Stopped(Exception):
    """Asked to stop before the request went out."""


class Worker:
    def __init__(self, number, token, accounts):
        self.number = number
        self.token = token
        self.accounts = accounts
        self.connection = None
        self.context = ssl.create_default_context(cafile=ca_file)
        self.user = None
        self.services = []
        self.count = 0

    def connect(self):
        while not stopping.is_set():
            hold()
            host, port = open(host_file).read().split(":")
            connection = http.client.HTTPSConnection(host, int(port), context=self.context, timeout=30)
            try:
                connection.connect()
                self.connection = connection
                return True
            except OSError:
                time.sleep(0.02)
        return False

    def send(self, method, path, headers, body=None):
        """(status, body); Died when the connection breaks after the request may have gone out."""
        # After a pause the server listens elsewhere.
        if hold() and self.connection:
            self.connection.close()
            self.connection = None
        if not self.connection and not self.connect():
            raise Stopped()
        try:
            self.connection.request(method, path, body=body, headers=headers)
            response = self.connection.getresponse()
            return response.status, response.read()
        except (OSError, http.client.HTTPException):
            self.connection.close()
            self.connection = None
            raise Died()

    def key(self):
        self.count += 1
        return "crash-%d-%d-%d" % (os.getpid(), self.number, self.count)

    def cookie(self, extra=None):
        headers = {"Cookie": "SESSIONID=" + self.token, "Content-Type": "application/json"}
        headers.update(extra or {})
        return headers

    def sign_in(self):
        account = self.accounts.take()
        if not account:
            return
        username, client, identity = account
        try:
            status, body = self.send("POST", "/sessions/", {"username": username, "password": "benchPassword1",
                                                             "client": client, "identity": identity})
        except Died:
            write("session %s - -" % username)
            return
        token = json.loads(body).get("value", "-") if status == 200 else "-"
        write("session %s %d %s" % (username, status, token))

    def post_event(self):
        key = self.key()
        body = json.dumps({"datetime": "2026-12-13 10:00:00", "event": "app_started", "anonymousId": "anon",
                           "appSessionId": key, "platform": "Linux", "appVersion": "1.0.3", "payload": "{}"})
        try:
            status, _ = self.send("POST", "/appEvents/", self.cookie(), body)
        except Died:
            status = "-"
        write("event %s %s" % (key, status))

    def save_service(self):
        name = self.key()
        if self.services and self.count % 2:
            ident = self.services[self.count % len(self.services)]
            path, method, record = "/services/%d" % ident, "PUT", {"id": ident, "idUser": self.user, "name": name}
        else:
            ident, path, method, record = 0, "/services/", "POST", {"idUser": self.user, "name": name}
        try:
            status, body = self.send(method, path, self.cookie(), json.dumps(record))
        except Died:
            if ident:
                write("service %d %s -" % (ident, name))
            return
        if method == "POST" and status == 200:
            ident = json.loads(body)["id"]
            self.services.append(ident)
        if ident:
            write("service %d %s %d" % (ident, name, status))
        else:
            write("service 0 %s %d" % (name, status))

    def learn_user(self):
        while not stopping.is_set():
            try:
                status, body = self.send("GET", "/sessions/", self.cookie())
            except (Died, Stopped):
                continue
            sessions = json.loads(body) if status == 200 else []
            mine = [session for session in sessions if session.get("value") == self.token]
            if not mine:
                sys.exit("crashLoad: the seeded session %s is unknown to the server" % self.token)
            self.user = mine[0]["idUser"]
            return True
        return False

    def run(self):
        if not self.learn_user():
            return
        # A sign-in in four requests: each account signs in once, and the seeded ones last a run.
        steps = [self.sign_in, self.post_event, self.save_service, self.save_service]
        turn = 0
        try:
            while not stopping.is_set():
                steps[turn % len(steps)]()
                turn += 1
        except Stopped:
            pass


def main():
    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    global workers
    tokens = [line.strip() for line in open(tokens_file)][:workers]
    workers = len(tokens)
    accounts = Accounts()
    threads = [threading.Thread(target=Worker(n, token, accounts).run) for n, token in enumerate(tokens)]
    for thread in threads:
        thread.start()
    while any(thread.is_alive() for thread in threads):
        for thread in threads:
            thread.join(0.1)


main()
