#!/usr/bin/env python3
"""fake_ntp_server.py AHEAD: answers every SNTP request on port 123 of the first free
address of 127.0.0.254 down to 127.0.0.2, with this machine's time moved on by AHEAD
seconds (stratum 1), until it is ended. For tests of the program itself, which always
asks port 123 (binding it needs root). Prints the address once it listens, or
"no address" and ends with 1."""
import socket
import struct
import sys
import time

NTP_EPOCH_OFFSET = 2208988800  # seconds from 1900 to 1970


def ntp_stamp(seconds):
    whole = int(seconds)
    return struct.pack("!II", whole + NTP_EPOCH_OFFSET, int((seconds - whole) * 2**32) & 0xFFFFFFFF)


def bound_socket():
    for n in range(254, 1, -1):
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            server.bind((f"127.0.0.{n}", 123))
            return server
        except OSError:
            server.close()
    return None


def main():
    ahead = float(sys.argv[1])
    server = bound_socket()
    if server is None:
        print("no address", flush=True)
        sys.exit(1)
    print(server.getsockname()[0], flush=True)
    while True:
        request, peer = server.recvfrom(512)
        if len(request) < 48:
            continue
        now = ntp_stamp(time.time() + ahead)
        head = struct.pack("!BBbbII4s", (3 << 3) | 4, 1, 6, -20, 0, 0x10, b"TEST")
        server.sendto(head + now + request[40:48] + now + now, peer)


if __name__ == "__main__":
    main()
