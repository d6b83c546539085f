#!/usr/bin/env python3
"""A web server for the tests: answers HEAD and GET with an empty 200, keeping the
connection open (HTTP/1.1), over TLS on one port and in plain HTTP on another (the
twin that htpdate, which has no TLS here, asks). Its Date is its own clock's, so under
libfaketime it runs ahead.

  web_server.py --cert PEM --key KEY [--https PORT] [--http PORT] [--no-date]
                [--trickle] [--close] [--count FILE] [--interim-flood]

--no-date sends no Date header; --trickle sends each answer a byte every 50 ms;
--close closes the connection after each answer (Connection: close); --count appends
a line to FILE for each request; --interim-flood answers each request with
"100 Continue" heads, as fast as it can, for 20 s, and never with a final answer."""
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
    options = parser.parse_args()
    count_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_HEAD(self):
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
            self.send_header("Content-Length", "0")
            if options.close:
                self.send_header("Connection", "close")
            self.end_headers()

        do_GET = do_HEAD

        def flush_headers(self):
            data = b"".join(getattr(self, "_headers_buffer", []))
            self._headers_buffer = []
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
    if options.https:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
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
