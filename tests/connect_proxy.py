#!/usr/bin/env python3
"""An HTTP proxy for the tests that does CONNECT alone, and only to loopback, as
company proxies let HTTPS through. With --password it answers every request with 407,
as a proxy that wants a password does; with --interim-flood it answers CONNECT with
"100 Continue" heads as fast as it can, for 20 s, and never opens the tunnel; with
--inspect DIR it ends TLS itself, as a company's TLS-inspecting proxy does, for each
host that DIR has HOST.pem and HOST.key of, answering HEAD with its own Date, --ahead
seconds ahead of its clock. Each tunnel's target is logged to --log. It also serves
GET /proxy.pac: a PAC file that names it for every URL, as a company's automatic proxy
configuration does.

  connect_proxy.py --port PORT [--password | --interim-flood | --inspect DIR [--ahead S]]
                   [--log FILE]"""
import argparse
import email.utils
import os
import socket
import ssl
import socketserver
import threading
import time


def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


# Answers each HEAD on the TLS connection the proxy ended itself, until the client
# closes it.
def inspect(client, host, folder, ahead):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, host + ".pem"), os.path.join(folder, host + ".key"))
    try:
        stream = context.wrap_socket(client, server_side=True)
        head = b""
        while True:
            data = stream.recv(4096)
            if not data:
                return
            head += data
            while b"\r\n\r\n" in head:
                _, head = head.split(b"\r\n\r\n", 1)
                date = email.utils.formatdate(time.time() + ahead, usegmt=True)
                stream.sendall(b"HTTP/1.1 200 OK\r\nDate: %s\r\nContent-Length: 0\r\n\r\n" % date.encode())
    except (OSError, ssl.SSLError):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--password", action="store_true")
    parser.add_argument("--interim-flood", action="store_true")
    parser.add_argument("--inspect")
    parser.add_argument("--ahead", type=float, default=0)
    parser.add_argument("--log")
    options = parser.parse_args()
    log_lock = threading.Lock()

    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            client = self.request
            head = b""
            while b"\r\n\r\n" not in head and len(head) < 16384:
                data = client.recv(1)
                if not data:
                    return
                head += data
            words = head.split(b"\r\n")[0].split(b" ")
            if options.password:
                client.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                               b"Proxy-Authenticate: Basic realm=\"tests\"\r\nContent-Length: 0\r\n\r\n")
                return
            if options.interim_flood:
                interim = b"HTTP/1.1 100 Continue\r\n\r\n" * 64
                until = time.monotonic() + 20
                try:
                    while time.monotonic() < until:
                        client.sendall(interim)
                except OSError:
                    pass
                return
            if len(words) == 3 and words[0] == b"GET" and words[1] == b"/proxy.pac":
                pac = ('function FindProxyForURL(url, host) { return "PROXY 127.0.0.1:%d"; }\n'
                       % options.port).encode()
                client.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n"
                               b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(pac) + pac)
                return
            if len(words) != 3 or words[0] != b"CONNECT":
                client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
                return
            host, _, port = words[1].decode().rpartition(":")
            if options.inspect:
                if "/" in host or not os.path.exists(os.path.join(options.inspect, host + ".pem")):
                    client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                    return
                if options.log:
                    with log_lock, open(options.log, "a") as log:
                        log.write(words[1].decode() + "\n")
                client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                inspect(client, host, options.inspect, options.ahead)
                return
            if host.strip("[]") not in ("localhost", "127.0.0.1", "::1"):
                client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                return
            try:
                upstream = socket.create_connection((host.strip("[]"), int(port)), timeout=5)
                upstream.settimeout(None)
            except OSError:
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            if options.log:
                with log_lock, open(options.log, "a") as log:
                    log.write(words[1].decode() + "\n")
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            back = threading.Thread(target=pump, args=(upstream, client), daemon=True)
            back.start()
            pump(client, upstream)
            back.join()
            upstream.close()

    class Server(socketserver.ThreadingTCPServer):
        allow_reuse_address = True
        daemon_threads = True

    Server(("127.0.0.1", options.port), Handler).serve_forever()


main()
