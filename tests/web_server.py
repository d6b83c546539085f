#!/usr/bin/env python3
"""A web server for the tests: answers HEAD and GET with an empty 200, keeping the
connection open (HTTP/1.1), over TLS on one port and in plain HTTP on another (the
twin that htpdate, which has no TLS here, asks). Its Date is its own clock's, so under
libfaketime it runs ahead. Over TLS it answers only a client that took ALPN http/1.1,
as HTTP/2-capable servers tell the protocol apart, and closes on any other.

  web_server.py --cert PEM --key KEY [--https PORT] [--http PORT] [--no-date]
                [--trickle] [--close] [--count FILE] [--interim-flood]
                [--jump SECONDS] [--turns SECONDS [--other-cert PEM --other-key KEY]]
                [--two-dates] [--body] [--old-tls]

--no-date sends no Date header; --trickle sends each answer a byte every 50 ms;
--close closes the connection after each answer (Connection: close); --count appends
a line to FILE for each request; --interim-flood answers each request with
"100 Continue" heads, as fast as it can, for 20 s, and never with a final answer;
--jump tells every other answer's Date SECONDS ahead, a clock that jumps to and fro;
--turns tells every other connection's Dates SECONDS ahead, as two backends behind one
name do, those with --other-cert's certificate where it is given; --two-dates sends
two Date headers; --body sends a body after the head of a HEAD answer, in the same
write; --old-tls speaks TLS 1.0 and 1.1 alone."""
import argparse
import http.server
import ssl
import threading
import time


# Interim answers as fast as the peer takes them, for 20 s at most, then the connection
# closes: a client that waits for the final answer is held that long.
def flood(stream):
    interim = b"HTTP/1.1 100 Continue\r\n\r\n" * 64
    until = time.monotonic() + 20
    try:
        while time.monotonic() < until:
            stream.write(interim)
            stream.flush()
    except OSError:
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--https", type=int)
    parser.add_argument("--http", type=int)
    parser.add_argument("--no-date", action="store_true")
    parser.add_argument("--trickle", action="store_true")
    parser.add_argument("--close", action="store_true")
    parser.add_argument("--count")
    parser.add_argument("--interim-flood", action="store_true")
    parser.add_argument("--jump", type=float, default=0)
    parser.add_argument("--turns", type=float, default=0)
    parser.add_argument("--other-cert")
    parser.add_argument("--other-key")
    parser.add_argument("--two-dates", action="store_true")
    parser.add_argument("--body", action="store_true")
    parser.add_argument("--old-tls", action="store_true")
    options = parser.parse_args()
    count_lock = threading.Lock()
    turn_lock = threading.Lock()
    turns = {"connections": 0, "answers": 0}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def setup(self):
            super().setup()
            with turn_lock:
                turns["connections"] += 1
                self.turn = turns["connections"]

        # The second backend's connections: every other one, or those of the other
        # certificate where there is one (the handshake has chosen it by now).
        def other_backend(self):
            if options.other_cert:
                return getattr(self.connection, "context", None) is other_context
            return self.turn % 2 == 0

        def date_time_string(self, timestamp=None):
            ahead = options.turns if self.other_backend() else 0
            if options.jump:
                with turn_lock:
                    turns["answers"] += 1
                    ahead += options.jump if turns["answers"] % 2 == 0 else 0
            return super().date_time_string(time.time() + ahead)

        def do_HEAD(self):
            if hasattr(self.connection, "selected_alpn_protocol") and self.connection.selected_alpn_protocol() != "http/1.1":
                self.close_connection = True
                return
            if options.count:
                with count_lock, open(options.count, "a") as count:
                    count.write("%s\n" % self.path)
            if options.interim_flood:
                flood(self.wfile)
                self.close_connection = True
                return
            self.send_response_only(200)
            self.send_header("Server", "quorvel-test")
            if not options.no_date:
                self.send_header("Date", self.date_time_string())
            if options.two_dates:
                self.send_header("Date", self.date_time_string())
            self.send_header("Content-Length", "0")
            if options.close:
                self.send_header("Connection", "close")
            self.end_headers()

        do_GET = do_HEAD

        def flush_headers(self):
            data = b"".join(getattr(self, "_headers_buffer", []))
            self._headers_buffer = []
            if options.body:
                data += b"a body that a HEAD answer must not carry"
            if options.trickle:
                for i in range(len(data)):
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
                    time.sleep(0.05)
            else:
                self.wfile.write(data)
                self.wfile.flush()

        def log_message(self, *arguments):
            pass

    servers = []
    other_context = None
    if options.https:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
        context.set_alpn_protocols(["http/1.1"])
        if options.old_tls:
            context.set_ciphers("DEFAULT@SECLEVEL=0")
            context.minimum_version = ssl.TLSVersion.TLSv1
            context.maximum_version = ssl.TLSVersion.TLSv1_1
        if options.other_cert:
            # Every other handshake shows the other backend's certificate.
            other_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            other_context.load_cert_chain(options.other_cert, options.other_key)
            other_context.set_alpn_protocols(["http/1.1"])
            handshakes = {"count": 0}

            def choose(connection, name, chosen):
                with turn_lock:
                    handshakes["count"] += 1
                    if handshakes["count"] % 2 == 0:
                        connection.context = other_context

            context.sni_callback = choose
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.https), Handler)
        # The handshake on the connection's own thread: a slow client holds up no other.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        servers.append(server)
    if options.http:
        servers.append(http.server.ThreadingHTTPServer(("127.0.0.1", options.http), Handler))
    for server in servers:
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
    threading.Event().wait()


main()
