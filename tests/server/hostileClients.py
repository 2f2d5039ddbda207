#!/usr/bin/env python3
"""Clients that cost a server more than their requests: the request server tests run them against the program.

    hostileClients.py idle <ca> <port>                  idle connections from several addresses, then one request
    hostileClients.py claim <ca> <port> <path> <length>  a head claiming a body, and the reply to it alone
    hostileClients.py chunks <ca> <port> <path> <total>  a chunked body sent until the server answers
    hostileClients.py uploads <ca> <port> <count>        chunked uploads begun at once from one address, a probe
                                                         upload from another while they trickle, then their ends
    hostileClients.py race <ca> <port> <total> <from> <from>  two chunked uploads side by side from the addresses:
                                                         the second's chunks follow the first's, then both end
    hostileClients.py early - <port> <length>            over plain HTTP: an upload whose head waits before the server
                                                         takes its connection ("sent"), then another on the connection
    hostileClients.py trickle <ca> <port> <count> <seconds> <rounds>  chunked uploads from one address, a byte each
                                                         every so many seconds, and a timed probe from another each time
    hostileClients.py stall <ca> <port> <path:framing>... bodies ('length' or 'chunks') begun and left standing,
                                                         at each SIGUSR1 whether the server ended them
    hostileClients.py unread <ca> <port> <cookie> <count> <most>  replies asked for from two addresses and never
                                                         read, on a server whose clock the test moves ("standing");
                                                         most: how many replies the server holds together
    hostileClients.py turns <ca> <port> <cookie> <count> <log>  slow searches in a loop from one address beside a
                                                         probe, the server's log telling which it waited behind
    hostileClients.py crowd <ca> <port> <probe> <group>... connections held by groups ('address:count:idle' or
                                                          'address:count:head'), then a request from the probe address
    hostileClients.py changing <ca> <port> <cookie> <workers> <asks>  slow searches, each from an address not seen
                                                         before, beside a client asking again on its kept connection
    hostileClients.py busy <ca> <port> <count>           an upload under way while bare connections come from as many
                                                         addresses, then a request from another and the upload's end
    hostileClients.py floor <ca> <port> <addresses>      an upload trickling and a fast one from each address, then
                                                         at each SIGUSR1 an upload from a fresh address, at SIGUSR2
                                                         the fast ones' ends
    hostileClients.py reader <ca> <port> <cookie> <rounds> <bytes>  a reply read a few bytes at each SIGUSR1, then whole
    hostileClients.py honest <ca> <port> <cookie> <before> <after>  an upload and a reply moving at an honest rate,
                                                         slow bodies from many addresses before and after SIGUSR1
    hostileClients.py readers <ca> <port> <cookie> <first> <probe,...> <group>...  large replies read slowly by groups
                                                         ('address:count:pace'), then probes ('address' or
                                                         'address:late') asking one by one, each read once the test
                                                         says the server answered it; then how the replies ended
    hostileClients.py bodies <ca> <port> <claim> <probe> <group>...  bodies claimed and begun by groups
                                                         ('address:count'), then at SIGUSR1 one as large from the probe
    hostileClients.py heads <ca> <port> <count> <bytes>  heads begun on as many connections from one address, each of
                                                         so many bytes; at SIGUSR1 what the server made of them
    hostileClients.py padded <ca> <port> <cookie> <lines> <width> <most>  large replies asked for with padded heads,
                                                         each from a fresh address and left unread, then one more
    hostileClients.py halfheads <ca> <port> <claim> <probe> <group>...  heads begun by groups ('address:count') and
                                                         left unfinished, then at SIGUSR1 a body from the probe address
    hostileClients.py beside <ca> <port> <cookie>        an upload under way beside bodies filling the bound on
                                                         requests, then at SIGUSR1 a bare GET and the upload's end
    hostileClients.py weighed <ca> <port> <claim> <lines> <width>  a body claimed with a padded head, taken and left
                                                         unsent, then one as large with a plain head from the address
"""
import fcntl
import os
import select
import signal
import socket
import ssl
import sys
import termios
import threading
import time

# Seconds a client waits for what it expects before calling it lost: a ceiling, never a pace. A minute short of the
# tests' kPatience, so that a client that waits in vain says what it has seen before its test stops listening.
PATIENCE = 240
# The start of a head left long by one header, as the heads clients begin them.
LONG_HEAD = b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: '


def secure(ca, port, source='127.0.0.1', receive_buffer=0):
    """A TLS connection from the source address; a receive buffer given keeps what the server can send ahead small."""
    context = ssl.create_default_context(cafile=ca)
    if receive_buffer:
        plain = socket.socket()
        plain.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        plain.settimeout(PATIENCE)
        plain.bind((source, 0))
        plain.connect(('127.0.0.1', port))
    else:
        plain = socket.create_connection(('127.0.0.1', port), timeout=PATIENCE, source_address=(source, 0))
    return context.wrap_socket(plain, server_hostname='127.0.0.1')


def status_line(connection, reply=b''):
    """The reply's first line; 'closed' when the server ended the connection without one."""
    try:
        while b'\r\n' not in reply:
            piece = connection.recv(4096)
            if not piece:
                break
            reply += piece
    except OSError:
        pass
    return reply.split(b'\r\n')[0].decode() if reply else 'closed'


def closed(connections):
    """How many of the connections the server has ended: each shows its end as readable."""
    ended = set()
    while True:
        ready, _, _ = select.select([c for c in connections if c not in ended], [], [], 2)
        if not ready:
            return len(ended)
        ended.update(ready)


def idle(ca, port):
    # Eight addresses under the cap each, together beyond the server's own cap, then one address beyond its cap.
    crowd = [socket.create_connection(('127.0.0.1', port), source_address=('127.0.0.%d' % (2 + i % 8), 0))
             for i in range(200)]
    greedy = [socket.create_connection(('127.0.0.1', port), source_address=('127.0.0.10', 0)) for _ in range(80)]
    client = secure(ca, port)
    client.sendall(b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n')
    print(status_line(client))
    print('greedy closed %d' % closed(greedy))
    print('crowd closed %d' % closed(crowd))


def claim(ca, port, path, length):
    connection = secure(ca, port)
    connection.sendall(('POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %s\r\n\r\n' % (path, length)).encode())
    connection.settimeout(PATIENCE)
    try:
        print(status_line(connection))
    except TimeoutError:
        print('waiting')


def chunks(ca, port, path, total):
    connection = secure(ca, port)
    connection.sendall(('POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n' % path).encode())
    print(status_line(connection, send_chunks(connection, total) or b''))


def send_chunks(connection, total, end=True):
    """Chunks of 64 KiB up to the total, then the last one when end is true, until the server answers early or the
    connection breaks: what the server sent early, None when the connection broke before it did (its reply, if it sent
    one, is still there to read). Nothing is sent once the server has answered: it refuses what follows."""
    chunk = b'%x\r\n' % 65536 + b'x' * 65536 + b'\r\n'
    pieces = [chunk] * ((total + 65535) // 65536) + ([b'0\r\n\r\n'] if end else [])
    for piece in pieces:
        early = arrived(connection)
        if early:
            return early
        if not send(connection, piece):
            return None
    return arrived(connection)


def send(connection, data):
    """Sends the bytes; False once the server refused them or ended the connection before it took them all. That is
    the connection's outcome, not the client's failure: the reply the server sent before it can still be read
    (status_line), and nothing more is to be sent on the connection."""
    try:
        connection.sendall(data)
        return True
    except OSError:
        return False


def arrived(connection):
    """What the server has sent so far, without waiting, 'closed' once it has ended the connection; TLS messages of
    its own (session tickets) make the socket readable with nothing for the application."""
    if not select.select([connection], [], [], 0)[0]:
        return b''
    connection.setblocking(False)
    try:
        return connection.recv(4096) or b'closed'
    except ssl.SSLWantReadError:
        return b''
    except OSError:
        return b'closed'
    finally:
        connection.settimeout(PATIENCE)


def begin_chunks(ca, port, source):
    """A chunked upload from the source address that has sent its head and a first byte."""
    connection = secure(ca, port, source)
    connection.sendall(b'POST /emailFile HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n')
    return connection


def answered_at_once(connections):
    """The connections the server answered before their bodies ended, with what it sent, once there is one (none
    when PATIENCE passes without): the heads may be read in any order, and those answered at once are those turned
    away."""
    answered = {}
    while not answered:
        ready = select.select(connections, [], [], PATIENCE)[0]
        if not ready:
            break
        for connection in ready:
            early = arrived(connection)
            if early:
                answered[connection] = early
    return answered


def probe(ca, port):
    connection = secure(ca, port, '127.0.0.3')
    connection.sendall(b'POST /emailFile HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n' + b'x' * 1000)
    return status_line(connection)


def uploads(ca, port, count):
    connections = [begin_chunks(ca, port, '127.0.0.2') for _ in range(count)]
    answered = answered_at_once(connections)
    for connection, early in answered.items():
        print('at once %s' % status_line(connection, early))
    print('probe %s' % probe(ca, port))
    for connection in connections:
        if connection not in answered:
            print(status_line(connection, send_chunks(connection, 0) or b''))


def race(ca, port, total, sources):
    connections = [begin_chunks(ca, port, source) for source in sources]
    early = [send_chunks(connection, total, False) for connection in connections]
    for connection, answered in zip(connections, early):
        if answered == b'':
            answered = send_chunks(connection, 0)
        print(status_line(connection, answered or b''))


def early(port, length):
    head = b'POST /emailFile HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % length
    connection = socket.create_connection(('127.0.0.1', port), timeout=PATIENCE)
    connection.sendall(head)
    print('sent', flush=True)
    connection.sendall(b'x' * length)
    reply = b''
    while b'\r\n\r\n' not in reply:
        reply += connection.recv(4096)
    print(reply.split(b'\r\n')[0].decode(), flush=True)
    # The next upload on the connection, whose head the server reads long after it took the connection.
    send(connection, head + b'x' * length)
    print(status_line(connection, reply.split(b'\r\n\r\n', 1)[1]), flush=True)


def trickle(ca, port, count, seconds, rounds):
    trickling = [begin_chunks(ca, port, '127.0.0.2') for _ in range(count)]
    worst = 0
    statuses = {}
    for _ in range(rounds):
        time.sleep(seconds)
        # Those answered or ended are turned away; the others send their next byte.
        trickling = [c for c in trickling if not arrived(c) and send(c, b'1\r\nx\r\n')]
        start = time.monotonic()
        status = probe(ca, port)
        worst = max(worst, time.monotonic() - start)
        statuses[status] = statuses.get(status, 0) + 1
    print('%d of %d trickling; probes %s, the slowest answered after %.3f s' % (len(trickling), count, statuses, worst))


def stall(ca, port, bodies):
    """Each body ('path:length' or 'path:chunks') begun and left standing, on a server whose clock the test moves
    ('sent' once all are on their way). At the first SIGUSR1 (blocked from the start, so none is lost) whether the
    server has ended each by then, at the second whether it ends each within PATIENCE: 'open' or 'ended'."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    connections = []
    for body in bodies:
        path, framing = body.split(':')
        connection = secure(ca, port)
        if framing == 'chunks':
            connection.sendall(('POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n' % path)
                               .encode() + b'64\r\n' + b'x' * 100 + b'\r\n')
        else:
            connection.sendall(('POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n' % path)
                               .encode() + b'x' * 100)
        connections.append(connection)
    print('sent', flush=True)
    for wait in (0, PATIENCE):
        signal.sigwait({signal.SIGUSR1})
        gone = set(ended(connections))
        deadline = time.monotonic() + wait
        while len(gone) < len(connections) and time.monotonic() < deadline:
            gone.update(ended([c for c in connections if c not in gone], deadline - time.monotonic()))
        print(' '.join('ended' if c in gone else 'open' for c in connections), flush=True)


def ended(connections, wait=0):
    """Those of the connections the server has ended, seen without reading what it sent; wait: seconds to wait for
    the first end."""
    poller = select.poll()
    for connection in connections:
        poller.register(connection, select.POLLRDHUP | select.POLLHUP | select.POLLERR)
    gone = {fd for fd, _ in poller.poll(int(wait * 1000))}
    return [c for c in connections if c.fileno() in gone]


def waiting_bytes(connection):
    """What has arrived and not been read; beyond the session tickets of TLS, a reply has begun."""
    count = bytearray(4)
    fcntl.ioctl(connection.fileno(), termios.FIONREAD, count)
    return int.from_bytes(count, sys.byteorder)


def unread(ca, port, cookie, count, most):
    """Each connection's reply is counted held from its first bytes until the server ends the connection. The probe
    from a third address asks once the first reply is held; the replies' order decides nothing. The server's clock
    stands still but for the test, so no reply stalls before the server has made all it may: once the most it may
    hold in all are held (or every connection not yet ended has its reply), the client says 'standing'. The test
    lets the server take a turn past everything sent, then asks with SIGUSR1 for a look ('looked': a reply made in
    that turn is counted), and moves the clock past the stall; the ends that follow let the waiting be answered. At
    each SIGUSR2 after a move, the client says whether every reply held at the look has ended ('ended') or one is
    still open ('open': its system sent a byte as the clock moved, and the test moves it again); until it has, it
    says nothing else."""
    asked_to_look = []
    asked_to_check = []
    signal.signal(signal.SIGUSR1, lambda *_: asked_to_look.append(True))
    signal.signal(signal.SIGUSR2, lambda *_: asked_to_check.append(True))
    request = ('GET /services/ HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: SESSIONID=%s\r\n\r\n' % cookie).encode()
    addresses = ('127.0.0.2', '127.0.0.4')
    connections = {address: [secure(ca, port, address, 4096) for _ in range(count)] for address in addresses}
    for group in connections.values():
        for connection in group:
            connection.sendall(request)
    everyone = [c for group in connections.values() for c in group]
    probe = None
    probe_status = 'not asked'
    most_per_address = most_in_all = 0
    standing = False
    # Those held at the last look, which the clock's moves past the stall end: until each is seen ended, one still
    # counts as held, and the client waits for the test's next check.
    stalled = set()
    checking = False
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        looking = bool(asked_to_look)
        check = bool(asked_to_check)
        # Answered first, ended second: a reply that arrives after the end of another is then never counted beside it.
        answered = {c for c in everyone if waiting_bytes(c) > 2048}
        gone = set(ended(everyone))
        held = {address: len([c for c in group if c in answered and c not in gone])
                for address, group in connections.items()}
        most_per_address = max(most_per_address, *held.values())
        most_in_all = max(most_in_all, sum(held.values()))
        if probe is None and answered:
            probe = secure(ca, port, '127.0.0.3')
            probe.sendall(b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n')
        if probe is not None and probe_status == 'not asked' and select.select([probe], [], [], 0)[0]:
            early = arrived(probe)
            if early:
                probe_status = status_line(probe, early)
        if looking:
            asked_to_look.clear()
            stalled = answered - gone
            standing = False
            checking = True
            print('looked', flush=True)
        if check:
            asked_to_check.clear()
            checking = not stalled <= gone
            print('open' if checking else 'ended', flush=True)
        if checking:
            select.select([], [], [], 0.02)
            continue
        if len(gone) == len(everyone) and probe_status != 'not asked':
            break
        if (not standing and len(gone) < len(everyone)
                and sum(held.values()) >= min(most, len(everyone) - len(gone))):
            standing = True
            print('standing', flush=True)
        select.select([], [], [], 0.02)
    print('probe %s' % probe_status)
    print('held at most %d per address, %d in all' % (most_per_address, most_in_all))
    print('ended %d of %d' % (len(ended(everyone)), len(everyone)))


def reply_status(connection):
    """The status line of a reply read whole."""
    reply = b''
    while b'\r\n\r\n' not in reply:
        piece = connection.recv(4096)
        if not piece:
            return 'closed'
        reply += piece
    head, body = reply.split(b'\r\n\r\n', 1)
    length = next((int(line.split(b':')[1]) for line in head.split(b'\r\n')
                   if line.lower().startswith(b'content-length:')), 0)
    while len(body) < length:
        piece = connection.recv(4096)
        if not piece:
            return 'closed'
        body += piece
    return head.split(b'\r\n')[0].decode()


def begin_secure(ca, port, source):
    """A TLS connection from the source address whose handshake the caller moves on (handshaken) as the socket
    becomes readable, so that nothing else it does waits for the server's side of it."""
    plain = socket.create_connection(('127.0.0.1', port), timeout=PATIENCE, source_address=(source, 0))
    connection = ssl.create_default_context(cafile=ca).wrap_socket(plain, server_hostname='127.0.0.1',
                                                                   do_handshake_on_connect=False)
    connection.setblocking(False)
    handshaken(connection)
    return connection


def handshaken(connection):
    """Moves the handshake on as far as it goes without waiting; True once it is done, the connection then waiting
    up to PATIENCE as the others do."""
    try:
        connection.do_handshake()
    except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
        return False
    connection.settimeout(PATIENCE)
    return True


def turns(ca, port, cookie, count, log):
    """Each slow search is asked again as its reply arrives. Once each has been answered, the probe connects from
    another address and asks: the searches the server's log notes after the probe was sent and before the probe
    itself are those it waited behind, however late the client reads the replies. The searches keep asking while
    the probe's handshake goes on, so that it asks with all of them waiting. Each connection asks as soon as it is
    made, so none waits for its first request past the server's deadline."""
    search = ('GET /services/?name=%s HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: SESSIONID=%s\r\n\r\n'
              % ('a' * 255 + 'b', cookie)).encode()
    probe = None
    connecting = None
    searches = []
    for _ in range(count):
        searches.append(secure(ca, port, '127.0.0.2'))
        searches[-1].sendall(search)
    answered = set()
    asked = None  # the log's length once the probe was sent
    status = 'not answered'
    while status == 'not answered':
        watched = searches + [c for c in (connecting, probe) if c is not None]
        ready = select.select(watched, [], [], PATIENCE)[0]
        if not ready:
            break
        for connection in ready:
            if connection is connecting:
                if handshaken(connecting):
                    probe, connecting = connecting, None
                    probe.sendall(b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')
                    # Read after the probe went, however late: the search under way as it arrived may be noted
                    # before, but none the server began after it.
                    asked = os.path.getsize(log)
                continue
            if connection is probe:
                status = reply_status(probe)
                continue
            if reply_status(connection) == 'closed':
                searches.remove(connection)
                continue
            answered.add(connection)
            connection.sendall(search)
        if probe is None and connecting is None and len(answered) == count:
            connecting = begin_secure(ca, port, '127.0.0.3')
    with open(log, 'rb') as noted:
        noted.seek(asked or 0)
        lines = noted.read().decode(errors='replace').split('\n')
    before_probe = lines[:next((i for i, line in enumerate(lines) if line.startswith('GET /settings/')), len(lines))]
    behind = len([line for line in before_probe if line.startswith('GET /services/')])
    print('probe %s behind %d' % (status, behind))


def crowd(ca, port, probe_source, groups):
    """Idle connections send nothing; busy ones send a head claiming a small body, within what an address's requests
    may hold together, wait until the server has read it (its "100 Continue") and send nothing more. Each group then
    reports how many of its connections the server ended, and whether those were its oldest."""
    held = []
    for group in groups:
        address, count, kind = group.split(':')
        connections = []
        for _ in range(int(count)):
            try:
                if kind == 'idle':
                    connections.append(socket.create_connection(('127.0.0.1', port), source_address=(address, 0)))
                    continue
                connection = secure(ca, port, address)
                connection.sendall(b'POST /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n'
                                   b'Expect: 100-continue\r\n\r\n')
                if status_line(connection) == 'HTTP/1.1 100 Continue':
                    connections.append(connection)
                    continue
            except OSError:
                pass
            print('%s refused one' % address)
        held.append((address, connections))
    try:
        probe = secure(ca, port, probe_source)
        probe.sendall(b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n')
        print(status_line(probe))
    except OSError:
        print('closed')
    for address, connections in held:
        gone = ended(connections)
        oldest = connections[:len(gone)] == gone
        print('%s lost %d%s' % (address, len(gone), '' if oldest else ' (not the oldest)'))


def fresh_address(n, network):
    """The nth of many loopback addresses in the network (127.<network>.x.y)."""
    return '127.%d.%d.%d' % (network, n // 250, 1 + n % 250)


def changing(ca, port, cookie, workers, asks):
    """Each worker asks for a slow search over a new connection from an address not seen before, again and again, the
    next connection opened while the search waits, so that a worker's next search arrives as its last is answered.
    Once each has been answered, the kept client connects and asks, again as each reply arrives, so its connection is
    never idle: the searches answered between its request and its reply are how long it waited. It gives up once that
    is four times the workers."""
    search = ('GET /services/?name=%s HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: SESSIONID=%s\r\nConnection: close\r\n\r\n'
              % ('a' * 255 + 'b', cookie)).encode()
    lock = threading.Lock()
    state = {'answered': 0, 'next': 0, 'stop': False, 'failed': 0}

    def connect():
        with lock:
            state['next'] += 1
            source = fresh_address(state['next'], 1)
        return secure(ca, port, source)

    def attack():
        upcoming = None
        while not state['stop']:
            # A connection the server ended (it waited past its deadline for its head, on a slow machine) is replaced.
            try:
                connection = upcoming or connect()
                upcoming = None
                connection.sendall(search)
                upcoming = connect()
                answered = reply_status(connection) != 'closed'
                connection.close()
            except OSError:
                answered = False
            with lock:
                state['answered' if answered else 'failed'] += 1

    threads = [threading.Thread(target=attack, daemon=True) for _ in range(workers)]
    for thread in threads:
        thread.start()
    while state['answered'] < workers and state['failed'] < 100 * workers:
        select.select([], [], [], 0.05)
    ask = b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'
    status = 'not asked'
    worst = 0
    try:
        kept = secure(ca, port, '127.0.0.3')
        for _ in range(asks):
            before = state['answered']
            kept.sendall(ask)
            while not select.select([kept], [], [], 0.05)[0] and state['answered'] - before <= 4 * workers:
                pass
            worst = max(worst, state['answered'] - before)
            if worst > 4 * workers:
                status = 'not answered'
                break
            status = reply_status(kept)
    except OSError as error:
        status = 'failed (%s)' % error
    state['stop'] = True
    for thread in threads:
        thread.join()
    print('kept %s behind at most %d' % (status, worst))


def upload_under_way(ca, port):
    """An upload from 127.0.0.2 whose head the server has taken ("100 Continue", printed at once) and of whose body
    256 KiB are sent: the connection, and what the server sent early."""
    upload = secure(ca, port, '127.0.0.2')
    upload.sendall(b'POST /emailFile HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n'
                   b'Expect: 100-continue\r\n\r\n')
    print('upload %s' % status_line(upload), flush=True)
    return upload, send_chunks(upload, 4 * 65536, False)


def probe_then_upload_end(ca, port, upload, early):
    """A request from 127.0.0.4, then the rest of the upload: each one's status."""
    probe = secure(ca, port, '127.0.0.4')
    probe.sendall(b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n')
    print('probe %s' % status_line(probe))
    if early == b'':
        early = send_chunks(upload, 4 * 65536)
    print('upload %s' % status_line(upload, early or b''))


def busy(ca, port, count):
    """The upload has its head taken ("100 Continue") and part of its body sent before the bare connections come. The
    server takes connections in the order they came, so once the request from the last address is answered, every
    bare connection has been taken and the server has made its room."""
    upload, early = upload_under_way(ca, port)
    bare = [socket.create_connection(('127.0.0.1', port), source_address=(fresh_address(i, 2), 0))
            for i in range(count)]
    probe_then_upload_end(ca, port, upload, early)
    print('bare closed %d of %d' % (len(ended(bare)), count))


def taken_upload(ca, port, source, first):
    """A chunked upload from the source address that, once the server has taken it (its "100 Continue"), sends the
    first bytes of its body and waits: the connection, and the status the server answered its head with."""
    connection = secure(ca, port, source)
    connection.sendall(b'POST /emailFile HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n'
                       b'Expect: 100-continue\r\n\r\n')
    status = status_line(connection)
    if status == 'HTTP/1.1 100 Continue':
        send(connection, b'%x\r\n' % len(first) + first + b'\r\n')
    return connection, status


def sent_whole(connection):
    """Waits until the server's system has taken every byte sent on the connection, so that the server reads them
    all at its next turn: True then. False once the server has ended the connection first: what waits is never taken
    (a reset leaves it counted as unsent), and the connection's outcome is what the server sent."""
    count = bytearray(4)
    poller = select.poll()
    poller.register(connection, select.POLLRDHUP | select.POLLHUP | select.POLLERR)
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        fcntl.ioctl(connection.fileno(), termios.TIOCOUTQ, count)
        if int.from_bytes(count, sys.byteorder) == 0:
            return True
        if poller.poll(10):
            return False
    return False


def floor(ca, port, addresses):
    """From each address one upload trickles, its first byte and no more, and another sends 32 KiB at once, far above
    the floor, and waits ('trickling <n> fast <n>' once the server's system holds every byte); the test moves the
    server's clock. At each SIGUSR1 (blocked from the start, so none is lost) an upload from an address not seen
    before, which once taken sends a byte and holds its slot: its status. At SIGUSR2 the fast uploads end: how many
    were answered with each status."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1, signal.SIGUSR2})
    trickling = []
    fast = []
    for i in range(addresses):
        for uploads, first in ((trickling, b'x'), (fast, b'x' * 32768)):
            connection, status = taken_upload(ca, port, fresh_address(i, 3), first)
            if status == 'HTTP/1.1 100 Continue' and sent_whole(connection):
                uploads.append(connection)
    print('trickling %d fast %d' % (len(trickling), len(fast)), flush=True)
    held = []
    while signal.sigwait({signal.SIGUSR1, signal.SIGUSR2}) == signal.SIGUSR1:
        connection, status = taken_upload(ca, port, fresh_address(len(held), 4), b'x')
        held.append(connection)
        print('fresh %s' % status, flush=True)
    statuses = {}
    for connection in fast:
        status = status_line(connection, send_chunks(connection, 0) or b'')
        statuses[status] = statuses.get(status, 0) + 1
    print(', '.join('fast %d %s' % (n, status) for status, n in sorted(statuses.items())), flush=True)


def read_exactly(connection, count):
    """Up to count bytes of what the server sends; fewer when it ends the connection first."""
    data = b''
    try:
        while len(data) < count:
            piece = connection.recv(min(65536, count - len(data)))
            if not piece:
                break
            data += piece
    except OSError:
        pass
    return data


def rest_of_reply(connection, taken):
    """The reply's status once the rest of it has been read, with 'whole' or how much came before the server ended
    it; taken is what was read of it so far."""
    while b'\r\n\r\n' not in taken:
        piece = read_exactly(connection, 1)
        if not piece:
            return 'closed after %d bytes' % len(taken)
        taken += piece
    head, body = taken.split(b'\r\n\r\n', 1)
    length = next(int(line.split(b':')[1]) for line in head.split(b'\r\n') if line.lower().startswith(b'content-length:'))
    body += read_exactly(connection, length - len(body))
    outcome = 'whole' if len(body) == length else 'cut after %d of %d bytes' % (len(body), length)
    return '%s %s' % (head.split(b'\r\n')[0].decode(), outcome)


def reply_standing(ca, port, source, cookie):
    """A connection whose reply fills what the system's buffers hold between the server and the client (a small
    receive buffer keeps the client's share small): the server's socket waits for room, and the reply's head is read."""
    connection = secure(ca, port, source, 65536)
    connection.sendall(('GET /services/ HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: SESSIONID=%s\r\n\r\n' % cookie).encode())
    taken = read_exactly(connection, 1)
    # The buffers are full once nothing more arrives; whatever the server still has waits for the client.
    before = -1
    while waiting_bytes(connection) != before:
        before = waiting_bytes(connection)
        select.select([], [], [], 0.05)
    return connection, taken


def reader(ca, port, cookie, rounds, count):
    """At each SIGUSR1 (blocked from the start, so none is lost) the client reads count bytes, more than its receive
    buffer holds, so it waits for the server's system to send what the room it made lets through, and says 'read';
    the server's socket has no cause to wake, as its buffers stay nearly full. Then it reads the rest."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    connection, taken = reply_standing(ca, port, '127.0.0.2', cookie)
    print('standing', flush=True)
    for _ in range(rounds):
        signal.sigwait({signal.SIGUSR1})
        taken += read_exactly(connection, count)
        print('read', flush=True)
    print(rest_of_reply(connection, taken), flush=True)


class Reply:
    """A reply taken as it comes, over a connection of its own: how much of it has come, and how it ended."""

    def __init__(self, connection, address, pace):
        self.connection = connection
        self.address = address
        self.pace = pace
        self.head = b''  # until it is whole, with the first bytes of the body behind it
        self.rest = None  # the bytes of the body still to come, once the head has come
        self.outcome = None  # 'whole' or 'cut', once it has ended

    def begun(self):
        """Whether the reply has begun to arrive: beyond the session tickets of TLS, its bytes wait to be read."""
        return bool(self.head) or waiting_bytes(self.connection) > 2048

    def take(self, count):
        """Reads count bytes of it (0: none, only a look whether the server has cut it), or what has come without
        waiting when count is None; ends it once it is whole or the server has cut it."""
        try:
            if count is None:
                self.connection.setblocking(False)
                while self.outcome is None:
                    piece = self.connection.recv(65536)
                    if not piece:
                        break
                    self.count(piece)
            elif count:
                self.count(read_exactly(self.connection, count))
        except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
            return
        except OSError:
            pass
        finally:
            self.connection.settimeout(PATIENCE)
        if self.outcome is None and count is not None and not ended([self.connection]):
            return
        self.outcome = self.outcome or 'cut'

    def count(self, piece):
        """Counts the bytes against the body's length, 'whole' once they reach it."""
        if self.rest is None:
            self.head += piece
            if b'\r\n\r\n' not in self.head:
                return
            head, body = self.head.split(b'\r\n\r\n', 1)
            self.rest = next(int(line.split(b':')[1]) for line in head.split(b'\r\n')
                             if line.lower().startswith(b'content-length:'))
            piece = body
        self.rest -= len(piece)
        if self.rest <= 0:
            self.outcome = 'whole'


def readers(ca, port, cookie, first, probes, groups):
    """Each group ('address:count:pace') asks for the account's services on as many connections from the address,
    each of which reads pace bytes of its reply at every round once it has begun (0: none). Once the first so many
    replies have begun, the first probe asks from its address ('asked'); one given as 'address:late' holds back the
    last byte of its head until the clock has moved, so that the server reads it only after a move. The signals are
    blocked from the start, so none is lost. A round: at SIGUSR1 the replies begun read their pace ('ready'); the test
    moves the server's clock and learns from the server whether it has answered the probe, which it says with the next
    signal: SIGUSR2 when it has, and the client says the probe's status ('probe ...'), SIGUSR1 when it has not
    ('waiting'). Once the last probe has its status, every reply is read as it comes, all at once: per address, and in
    all, how many came whole and how many the server cut."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1, signal.SIGUSR2})
    request = ('GET /services/ HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: SESSIONID=%s\r\n\r\n' % cookie).encode()
    replies = []
    for group in groups:
        address, count, pace = group.split(':')
        replies += [Reply(secure(ca, port, address, 65536), address, int(pace)) for _ in range(int(count))]
    # All at once, once every connection is made: the server reads them together, and answers an address's first
    # before any address's second.
    for reply in replies:
        reply.connection.sendall(request)
    deadline = time.monotonic() + PATIENCE
    while len([r for r in replies if r.begun()]) < first and time.monotonic() < deadline:
        select.select([], [], [], 0.02)
    begun = len([r for r in replies if r.begun()])
    if begun < first:
        print('not asked: %d of %d replies begun' % (begun, first), flush=True)
        return
    ask = b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n'
    for probe_given in probes:
        address, _, late = probe_given.partition(':')
        held_back = ask[-1:] if late else b''
        probe = secure(ca, port, address)
        probe.sendall(ask[:len(ask) - len(held_back)])
        print('asked', flush=True)
        answered = False
        while not answered:
            signal.sigwait({signal.SIGUSR1})
            for reply in replies:
                if reply.outcome is None and reply.begun():
                    reply.take(reply.pace)
            print('ready', flush=True)
            answered = signal.sigwait({signal.SIGUSR1, signal.SIGUSR2}) == signal.SIGUSR2
            send(probe, held_back)
            held_back = b''
            if not answered:
                print('waiting', flush=True)
        print('probe %s' % status_line(probe), flush=True)
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        open_ones = [r for r in replies if r.outcome is None]
        if not open_ones:
            break
        for connection in select.select([r.connection for r in open_ones], [], [], 1)[0]:
            next(r for r in open_ones if r.connection is connection).take(None)
    for address in dict.fromkeys(r.address for r in replies):
        mine = [r.outcome for r in replies if r.address == address]
        print('%s whole %d cut %d' % (address, mine.count('whole'), mine.count('cut')))
    outcomes = [r.outcome for r in replies]
    print('in all whole %d cut %d' % (outcomes.count('whole'), outcomes.count('cut')), flush=True)


def slow_body(ca, port, source):
    """A body claimed long and begun with a byte once the server has read its head; None when it was refused."""
    try:
        connection = secure(ca, port, source)
        connection.sendall(b'POST /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n'
                           b'Expect: 100-continue\r\n\r\n')
        if status_line(connection) != 'HTTP/1.1 100 Continue':
            return None
        connection.sendall(b'x')
        return connection
    except OSError:
        return None


def honest(ca, port, cookie, before, after):
    """An upload sends its head and 256 KiB, a client reads 1 MiB of a large reply, and slow bodies come from as many
    addresses; 'moving', and at SIGUSR1 (the test has moved the server's clock: the upload and the reply have kept
    the floor, the slow bodies not) many more slow bodies come from fresh addresses, beyond the server's cap. Then a
    probe from another address, the upload's end and the reply's rest."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    reply, taken = reply_standing(ca, port, '127.0.0.5', cookie)
    taken += read_exactly(reply, 1 << 20)
    upload, early = upload_under_way(ca, port)
    slow = [slow_body(ca, port, fresh_address(i, 5)) for i in range(before)]
    print('moving', flush=True)
    signal.sigwait({signal.SIGUSR1})
    slow += [slow_body(ca, port, fresh_address(before + i, 5)) for i in range(after)]
    taken_slow = [c for c in slow if c is not None]
    probe_then_upload_end(ca, port, upload, early)
    print('reply %s' % rest_of_reply(reply, taken))
    print('slow ended %d of %d' % (len(ended(taken_slow)), len(slow)))


def bodies(ca, port, claim, probe_source, groups):
    """Each group ('address:count') sends as many heads claiming a body of claim bytes to "/settings/", one after the
    other, each waiting to be taken ("100 Continue") or turned away; a body taken is begun with a byte and left so.
    Then how many bodies an address had taken at most, how many all had, and how many were turned away. At SIGUSR1
    (blocked from the start, so none is lost) a body as large, sent whole, from the probe address: its status, and how
    many of the crowd's bodies the server had ended by its answer."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    head = ('POST /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n' % claim).encode()
    taken = {}
    refused = 0
    for group in groups:
        address, count = group.split(':')
        taken[address] = []
        for _ in range(int(count)):
            connection = secure(ca, port, address)
            connection.sendall(head + b'Expect: 100-continue\r\n\r\n')
            if status_line(connection) != 'HTTP/1.1 100 Continue':
                refused += 1
                continue
            connection.sendall(b'x')
            taken[address].append(connection)
    everyone = [c for group in taken.values() for c in group]
    print('held at most %d per address, %d in all; %d turned away'
          % (max(len(group) for group in taken.values()), len(everyone), refused), flush=True)
    signal.sigwait({signal.SIGUSR1})
    probe = secure(ca, port, probe_source)
    send(probe, head + b'\r\n' + b'{' * claim)
    print('probe %s' % status_line(probe))
    print('crowd ended %d' % len(ended(everyone)), flush=True)


def heads(ca, port, count, size):
    """As many connections from 127.0.0.2 each send the first size bytes of a head, one long header, and no more;
    once the server's system has taken them all, or the server has ended those it refused, 'sent'. At SIGUSR1 (blocked
    from the start, so none is lost; the test has let the server take a turn past them) how many the server left open,
    answered (how), or closed unanswered. A small send buffer keeps each head arriving while the server reads it, so
    that the server refuses one while its client still sends, as on a busy machine."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    connections = []
    for _ in range(count):
        connection = secure(ca, port, '127.0.0.2')
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4096)
        if send(connection, LONG_HEAD + b'x' * (size - len(LONG_HEAD))):
            sent_whole(connection)
        connections.append(connection)
    print('sent', flush=True)
    signal.sigwait({signal.SIGUSR1})
    outcomes = {}
    for connection in connections:
        early = arrived(connection)
        outcome = 'open' if not early else 'closed' if early == b'closed' else status_line(connection, early)
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
    print(', '.join('%s %d' % (outcome, n) for outcome, n in sorted(outcomes.items())), flush=True)


def padded(ca, port, cookie, lines, width, most):
    """GETs of the account's services, each from an address not seen before with its head padded by so many header
    lines of width bytes, asked one after another: each is left unread once its reply has begun, the reply standing
    in the system's buffers (a small receive buffer keeps the client's share small), until one is turned away or most
    have been answered. Then one as large from another fresh address: 'answered <n> of <asked>, probe <status>'."""
    padding = b''.join(b'X-Pad-%d: %s\r\n' % (line, b'p' * width) for line in range(lines))
    request = (('GET /services/ HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: SESSIONID=%s\r\n' % cookie).encode()
               + padding + b'\r\n')

    def ask(source):
        connection = secure(ca, port, source, 65536)
        send(connection, request)
        return connection, status_line(connection)

    standing = []
    asked = 0
    while asked < most:
        connection, status = ask(fresh_address(asked, 8))
        asked += 1
        if status != 'HTTP/1.1 200 OK':
            break
        standing.append(connection)
    _, probe = ask(fresh_address(most, 8))
    print('answered %d of %d, probe %s' % (len(standing), asked, probe), flush=True)


def halfheads(ca, port, claim, probe_source, groups):
    """Each group ('address:count') begins as many heads, their first 60 KiB with one long header, and sends no more;
    once the server's system has taken them all, 'sent'. At SIGUSR1 (blocked from the start, so none is lost; the test
    has let the server take a turn past them) a body of claim bytes, sent whole with its head from the probe address:
    its status, then how many of the heads the server had not turned away it ended by its answer."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    begun = []
    for group in groups:
        address, count = group.split(':')
        for _ in range(int(count)):
            connection = secure(ca, port, address)
            send(connection, LONG_HEAD + b'x' * ((60 << 10) - len(LONG_HEAD)))
            begun.append(connection)
    for connection in begun:
        sent_whole(connection)
    print('sent', flush=True)
    signal.sigwait({signal.SIGUSR1})
    # Those turned away have their answer by now, as the server took its turn past them.
    held = [connection for connection in begun if not arrived(connection)]
    probe = secure(ca, port, probe_source)
    send(probe, ('POST /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % claim).encode()
         + b'{' * claim)
    print('probe %s' % status_line(probe))
    print('heads ended %d of %d' % (len(ended(held)), len(held)), flush=True)


def beside(ca, port, cookie):
    """An upload as the program sends it, from 127.14.0.1, taken ("100 Continue") and begun with its first 16 bytes.
    Then bodies claimed to "/settings/" from fresh addresses fill the bound on requests as closely as the server's
    answers tell: claims halving from 512 KiB to 2 bytes, each size again until one is turned away, each body taken
    begun with up to 4 KiB, more than the upload has sent, and left so; 'filled <n>, turned away <n>'. At SIGUSR1
    (blocked from the start, so none is lost; the test has moved the server's clock, so every body has been under way
    a while) a bare GET from a fresh address, its head larger than the smallest filler's and smaller than the
    upload's: its status; then the rest of the upload: its status."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    length = 1 << 18
    upload = secure(ca, port, '127.14.0.1')
    upload.sendall(('POST /emailFile?filename=diagnostics.zip&subject=Application%%20Diagnostics&contentType=application'
                    '/zip HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: SESSIONID=%s\r\nContent-Length: %d\r\n'
                    'Expect: 100-continue\r\n\r\n' % (cookie, length)).encode())
    if status_line(upload) != 'HTTP/1.1 100 Continue':
        print('upload not taken', flush=True)
        return
    upload.sendall(b'u' * 16)
    sent_whole(upload)
    fillers = []
    refused = 0
    claim = 1 << 19
    while claim >= 2:
        filler = secure(ca, port, fresh_address(len(fillers) + refused, 15))
        filler.sendall(('POST /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n'
                        'Expect: 100-continue\r\n\r\n' % claim).encode())
        if status_line(filler) != 'HTTP/1.1 100 Continue':
            refused += 1
            claim //= 2
            continue
        send(filler, b'{' * min(claim - 1, 4096))
        sent_whole(filler)
        fillers.append(filler)
    print('filled %d, turned away %d' % (len(fillers), refused), flush=True)
    signal.sigwait({signal.SIGUSR1})
    probe = secure(ca, port, fresh_address(len(fillers) + refused, 15))
    send(probe, b'GET /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nUser-Agent: probe\r\n'
                b'Connection: close\r\n\r\n')
    print('probe %s' % status_line(probe), flush=True)
    early = arrived(upload)
    if early == b'':
        send(upload, b'u' * (length - 16))
    print('upload %s' % status_line(upload, b'' if early == b'closed' else early), flush=True)


def weighed(ca, port, claim, lines, width):
    """From 127.17.0.1, a head claiming a body of claim bytes to "/settings/", padded by so many header lines of width
    bytes: its status ("100 Continue" once taken), its body left unsent. Then, from the same address, a plain head
    claiming as much: its status, and whether the first was still open by then."""
    head = ('POST /settings/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\nExpect: 100-continue\r\n'
            % claim).encode()
    padding = b''.join(b'X-Pad-%d: %s\r\n' % (line, b'p' * width) for line in range(lines))
    first = secure(ca, port, '127.17.0.1')
    send(first, head + padding + b'\r\n')
    taken = status_line(first)
    second = secure(ca, port, '127.17.0.1')
    send(second, head + b'\r\n')
    answer = status_line(second)
    print('first %s, second %s, first %s' % (taken, answer, 'ended' if arrived(first) else 'open'), flush=True)


if __name__ == '__main__':
    command, ca, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if command == 'idle':
        idle(ca, port)
    elif command == 'claim':
        claim(ca, port, sys.argv[4], sys.argv[5])
    elif command == 'uploads':
        uploads(ca, port, int(sys.argv[4]))
    elif command == 'stall':
        stall(ca, port, sys.argv[4:])
    elif command == 'unread':
        unread(ca, port, sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    elif command == 'turns':
        turns(ca, port, sys.argv[4], int(sys.argv[5]), sys.argv[6])
    elif command == 'crowd':
        crowd(ca, port, sys.argv[4], sys.argv[5:])
    elif command == 'race':
        race(ca, port, int(sys.argv[4]), sys.argv[5:7])
    elif command == 'early':
        early(port, int(sys.argv[4]))
    elif command == 'trickle':
        trickle(ca, port, int(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6]))
    elif command == 'changing':
        changing(ca, port, sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    elif command == 'busy':
        busy(ca, port, int(sys.argv[4]))
    elif command == 'floor':
        floor(ca, port, int(sys.argv[4]))
    elif command == 'reader':
        reader(ca, port, sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    elif command == 'honest':
        honest(ca, port, sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    elif command == 'bodies':
        bodies(ca, port, int(sys.argv[4]), sys.argv[5], sys.argv[6:])
    elif command == 'heads':
        heads(ca, port, int(sys.argv[4]), int(sys.argv[5]))
    elif command == 'padded':
        padded(ca, port, sys.argv[4], int(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7]))
    elif command == 'halfheads':
        halfheads(ca, port, int(sys.argv[4]), sys.argv[5], sys.argv[6:])
    elif command == 'beside':
        beside(ca, port, sys.argv[4])
    elif command == 'weighed':
        weighed(ca, port, int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
    elif command == 'readers':
        readers(ca, port, sys.argv[4], int(sys.argv[5]), sys.argv[6].split(','), sys.argv[7:])
    else:
        chunks(ca, port, sys.argv[4], int(sys.argv[5]))
