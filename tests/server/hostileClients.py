#!/usr/bin/env python3
"""Clients that cost a server more than their requests: the request server tests run them against the program.

    hostileClients.py idle <ca> <port>                  idle connections from several addresses, then one request
    hostileClients.py claim <ca> <port> <path> <length>  a head claiming a body, and the reply to it alone
    hostileClients.py chunks <ca> <port> <path> <total>  a chunked body sent until the server answers
    hostileClients.py uploads <ca> <port> <count>        uploads begun at once, their bodies sent once one is answered
    hostileClients.py early - <port> <length>            over plain HTTP: an upload whose head waits before the server
                                                         takes its connection ("sent"), then another on the connection
"""
import select
import socket
import ssl
import sys


def secure(ca, port, source='127.0.0.1'):
    context = ssl.create_default_context(cafile=ca)
    plain = socket.create_connection(('127.0.0.1', port), timeout=60, source_address=(source, 0))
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
    connection.settimeout(30)
    try:
        print(status_line(connection))
    except TimeoutError:
        print('waiting')


def chunks(ca, port, path, total):
    connection = secure(ca, port)
    connection.sendall(('POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n' % path).encode())
    chunk = b'%x\r\n' % 65536 + b'x' * 65536 + b'\r\n'
    sent = 0
    early = b''
    try:
        while sent < total and not early:
            early = arrived(connection)
            connection.sendall(chunk)
            sent += 65536
        if not early:
            connection.sendall(b'0\r\n\r\n')
    except OSError:
        pass
    print(status_line(connection, early))


def arrived(connection):
    """What the server has sent so far, without waiting; TLS messages of its own (session tickets) make the socket
    readable with nothing for the application."""
    if not select.select([connection], [], [], 0)[0]:
        return b''
    connection.setblocking(False)
    try:
        return connection.recv(4096) or b'closed'
    except ssl.SSLWantReadError:
        return b''
    finally:
        connection.settimeout(60)


def uploads(ca, port, count):
    head = b'POST /emailFile HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n'
    connections = [secure(ca, port, '127.0.0.%d' % (2 + i)) for i in range(count)]
    for connection in connections:
        connection.sendall(head)
    # The heads may be read in any order: the one answered at once is the one turned away.
    answered = {}
    while not answered:
        for connection in select.select(connections, [], [], 60)[0]:
            early = arrived(connection)
            if early:
                answered[connection] = early
    for connection, early in answered.items():
        print('at once %s' % status_line(connection, early))
    for connection in connections:
        if connection not in answered:
            connection.sendall(b'x' * 1000)
            print(status_line(connection))


def early(port, length):
    head = b'POST /emailFile HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n' % length
    connection = socket.create_connection(('127.0.0.1', port), timeout=60)
    connection.sendall(head)
    print('sent', flush=True)
    connection.sendall(b'x' * length)
    reply = b''
    while b'\r\n\r\n' not in reply:
        reply += connection.recv(4096)
    print(reply.split(b'\r\n')[0].decode(), flush=True)
    # The next upload on the connection, whose head the server reads long after it took the connection.
    try:
        connection.sendall(head + b'x' * length)
    except OSError:
        pass
    print(status_line(connection, reply.split(b'\r\n\r\n', 1)[1]), flush=True)


if __name__ == '__main__':
    command, ca, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if command == 'idle':
        idle(ca, port)
    elif command == 'claim':
        claim(ca, port, sys.argv[4], sys.argv[5])
    elif command == 'uploads':
        uploads(ca, port, int(sys.argv[4]))
    elif command == 'early':
        early(port, int(sys.argv[4]))
    else:
        chunks(ca, port, sys.argv[4], int(sys.argv[5]))
