#!/usr/bin/python3
"""Loopback SNTP server for tests.

Binds 127.0.0.1 on a free UDP port and prints "PORT <n>" as its first line.
Every reply gives the request's transmit time stamp back as its originate
time stamp, as a real server does, unless the mode says otherwise.
Modes:
  answer  a server-mode reply carrying --time (seconds since 1970)
  short   a 40-byte reply
  drop    no reply at all
  zero    a server-mode reply whose transmit time is zero
  client  a full reply in client mode instead of server mode
  other   a valid reply sent from another port
  unsynchronised  a reply with leap indicator 3 (clock not synchronised)
  kod     a kiss-o'-death reply (stratum 0, reference "RATE")
  forged  a valid-looking reply whose originate time stamp is random, as
          anyone who sends datagrams to the client could send
  tiny    a 2-byte datagram, then the reply
Transmit seconds are sent modulo 2**32, so a --time after 2036-02-07 gives
the count of the next NTP era.
Every request received is reported as a line "REQUEST <n>".
"""
import argparse
import os
import socket
import struct
import sys
import time

NTP_EPOCH_OFFSET = 2208988800


def reply(t, request, mode=4, zero=False, leap=0, stratum=1, ref=b"LOCL"):
    secs = 0 if zero else (int(t) + NTP_EPOCH_OFFSET) % (1 << 32)
    frac = 0 if zero else int((t - int(t)) * (1 << 32))
    head = bytes([(leap << 6) | (3 << 3) | mode, stratum, 0, 0xEC])
    body = b"\0" * 4 + b"\0" * 4 + ref
    originate = request[40:48].ljust(8, b"\0")
    stamps = (struct.pack("!II", secs, frac) + originate + struct.pack("!II", secs, frac) +
              struct.pack("!II", secs, frac))
    pkt = head + body + stamps
    assert len(pkt) == 48
    return pkt


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", default="answer",
                    choices=["answer", "short", "drop", "zero", "client", "other",
                             "unsynchronised", "kod", "forged", "tiny"])
    ap.add_argument("--time", type=float, default=None)
    args = ap.parse_args()

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    print("PORT %d" % sock.getsockname()[1], flush=True)
    count = 0
    while True:
        data, peer = sock.recvfrom(1024)
        count += 1
        print("REQUEST %d" % count, flush=True)
        t = args.time if args.time is not None else time.time()
        if args.mode == "answer":
            sock.sendto(reply(t, data), peer)
        elif args.mode == "short":
            sock.sendto(reply(t, data)[:40], peer)
        elif args.mode == "zero":
            sock.sendto(reply(t, data, zero=True), peer)
        elif args.mode == "client":
            sock.sendto(reply(t, data, mode=3), peer)
        elif args.mode == "other":
            other.sendto(reply(t, data), peer)
        elif args.mode == "unsynchronised":
            sock.sendto(reply(t, data, leap=3), peer)
        elif args.mode == "kod":
            sock.sendto(reply(t, data, stratum=0, ref=b"RATE"), peer)
        elif args.mode == "forged":
            sock.sendto(reply(t, os.urandom(48)), peer)
        elif args.mode == "tiny":
            sock.sendto(b"\x24\x01", peer)
            sock.sendto(reply(t, data), peer)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
