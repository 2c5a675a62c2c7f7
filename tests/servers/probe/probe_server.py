#!/usr/bin/python3
"""Loopback TCP listener for the reachability probe.

Prints "PORT <n>" as its first line. Modes:
  accept  accepts and closes every connection
  refuse  the port is bound but not listening, so connections are refused
  hang    the listen queue is kept full, so connection attempts never complete
"""
import argparse
import socket
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", default="accept", choices=["accept", "refuse", "hang"])
    args = ap.parse_args()

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    fillers = []
    if args.mode == "accept":
        sock.listen(16)
    elif args.mode == "hang":
        sock.listen(0)
        # Fill the accept queue; further SYNs are dropped by the kernel.
        for _ in range(4):
            c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            c.setblocking(False)
            try:
                c.connect(("127.0.0.1", port))
            except BlockingIOError:
                pass
            fillers.append(c)
        time.sleep(0.2)
    print("PORT %d" % port, flush=True)
    if args.mode == "accept":
        while True:
            conn, _ = sock.accept()
            print("ACCEPT", flush=True)
            conn.close()
    else:
        while True:
            time.sleep(3600)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
