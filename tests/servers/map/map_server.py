#!/usr/bin/python3
"""Loopback HTTPS map service for tests.

Makes a throw-away test CA and a server certificate for 127.0.0.1 and
localhost with openssl, writes the CA certificate as <dir>/cacert.pem,
serves HTTPS on 127.0.0.1 on a free port and prints "PORT <n>" as its first
line. Each request is reported as a line "GET <path>".

Modes of the IP location answer (/v3/ip):
  normal     city and area code as strings
  empty      "province", "city" and "adcode" all empty arrays
  nocity     no "city" member
  nonstring  "city" and "adcode" given as numbers
  invalid    a body that is not JSON
  pieces     the normal answer sent in many small chunks
  slow       the normal answer after 6 s
  othercert  the certificate is signed by a CA other than cacert.pem's
  newline    a city name with a line break and a further "key=value" in it
  nullcity   "city" is null
  emptycity  "city" is an empty text
  arraycity  "city" is an empty array while "province" names a place
  nulladcode "adcode" is null
  nulcity    a city name with a NUL character in it
  status500  the normal body with HTTP status 500
  big        a normal answer padded to --size bytes in all
  bigpieces  the same sent in pieces without a length

Modes of the live weather answer (/v3/weather/weatherInfo, --weather-mode),
combinable with those of the IP location:
  normal     one live record for the area code asked for
  nowind     the record has no "windpower"
  emptylives "lives" is an empty array
  notarray   "lives" is an object, not an array
  longtext   a weather text of 48 bytes
  nultext    a weather text with a NUL character in it
  invalid    a body that is not JSON
  oversized  the normal answer padded to 100 KiB
  slow       the normal answer after 6 s
  notfound   404 Not Found
With --hold, each weather answer waits for a line on standard input first,
so that a test can look at the robot while its query is under way.
"""
import argparse
import http.server
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.parse

MODES = ["normal", "empty", "nocity", "nonstring", "invalid", "pieces", "slow",
         "othercert", "newline", "nullcity", "emptycity", "arraycity", "nulladcode",
         "nulcity", "status500", "big", "bigpieces"]
WEATHER_MODES = ["normal", "nowind", "emptylives", "notarray", "longtext", "nultext", "invalid",
                 "oversized", "slow", "notfound"]


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(work, name):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "2",
            "-subj", "/CN=Robot " + name, "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=work)


def make_server_cert(work, ca):
    with open(os.path.join(work, "ext.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                "basicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature\n"
                "extendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1", cwd=work)
    openssl("x509", "-req", "-in", "server.csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf",
            cwd=work)


def ip_answer(args):
    ok = {"status": "1", "info": "OK", "infocode": "10000", "province": args.province,
          "city": args.city, "adcode": args.adcode,
          "rectangle": "116.0119343,39.66127144;116.7829835,40.2164962"}
    if args.mode == "empty":
        ok.update(province=[], city=[], adcode=[], rectangle=[])
    elif args.mode == "nocity":
        del ok["city"]
    elif args.mode == "nonstring":
        ok.update(city=123, adcode=110000)
    elif args.mode == "newline":
        ok.update(city="北京市\nhour=99")
    elif args.mode == "invalid":
        return b"{\"status\": \"1\", \"city\": "
    elif args.mode == "nullcity":
        ok.update(city=None)
    elif args.mode == "emptycity":
        ok.update(city="")
    elif args.mode == "arraycity":
        ok.update(city=[])
    elif args.mode == "nulladcode":
        ok.update(adcode=None)
    elif args.mode == "nulcity":
        ok.update(city="北京市\0东城区")
    elif args.mode in ("big", "bigpieces"):
        ok["pad"] = ""
        size = len(json.dumps(ok, ensure_ascii=False).encode())
        ok["pad"] = "p" * (args.size - size)
    return json.dumps(ok, ensure_ascii=False).encode()


def weather_answer(args, query):
    city = urllib.parse.parse_qs(query).get("city", [""])[0]
    live = {"province": "广东", "city": "南山区", "adcode": city, "weather": args.weather,
            "temperature": args.temperature, "winddirection": "东南", "windpower": args.windpower,
            "humidity": args.humidity, "reporttime": "2025-01-01 10:00:00",
            "temperature_float": args.temperature + ".0", "humidity_float": args.humidity + ".0"}
    ok = {"status": "1", "count": "1", "info": "OK", "infocode": "10000", "lives": [live]}
    mode = args.weather_mode
    if mode == "nowind":
        del live["windpower"]
    elif mode == "emptylives":
        ok.update(count="0", lives=[])
    elif mode == "notarray":
        ok.update(lives=live)
    elif mode == "longtext":
        live.update(weather="雷阵雨并伴有冰雹雷阵雨并伴有冰雹")
    elif mode == "nultext":
        live.update(weather="晴\0有雨")
    elif mode == "oversized":
        ok.update(padding="x" * (100 * 1024))
    elif mode == "invalid":
        return b"{\"status\": \"1\", \"lives\": [{"
    return json.dumps(ok, ensure_ascii=False).encode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True, help="where cacert.pem is written")
    ap.add_argument("--mode", default="normal", choices=MODES)
    ap.add_argument("--province", default="北京市")
    ap.add_argument("--city", default="北京市")
    ap.add_argument("--adcode", default="110000")
    ap.add_argument("--size", type=int, default=200000, help="body size of big and bigpieces")
    ap.add_argument("--weather-mode", default="normal", choices=WEATHER_MODES)
    ap.add_argument("--weather", default="晴")
    ap.add_argument("--temperature", default="27")
    ap.add_argument("--humidity", default="62")
    ap.add_argument("--windpower", default="5")
    ap.add_argument("--hold", action="store_true", help="each weather answer waits for a line on standard input")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="mapsrv-")
    try:
        make_ca(work, "TestCA")
        if args.mode == "othercert":
            make_ca(work, "OtherCA")
            make_server_cert(work, "OtherCA")
        else:
            make_server_cert(work, "TestCA")
        shutil.copyfile(os.path.join(work, "TestCA.pem"), os.path.join(args.dir, "cacert.pem"))
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_GET(self):
            print("GET " + self.path, flush=True)
            if self.path.startswith("/v3/weather/weatherInfo?"):
                self.weather()
                return
            if not self.path.startswith("/v3/ip?"):
                self.send_error(404)
                return
            if args.mode == "slow":
                time.sleep(6)
            body = ip_answer(args)
            self.send_response(500 if args.mode == "status500" else 200)
            self.send_header("Content-Type", "application/json;charset=UTF-8")
            if args.mode in ("pieces", "bigpieces"):
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                step = 7 if args.mode == "pieces" else 4096
                for i in range(0, len(body), step):
                    piece = body[i:i + step]
                    try:
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                        self.wfile.flush()
                    except OSError:
                        return  # the client stopped reading
                    if args.mode == "pieces":
                        time.sleep(0.01)
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
            else:
                self.send_whole(body)

        def send_whole(self, body):
            """The rest of an answer: its length and its body."""
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except OSError:
                return  # the client stopped reading
            self.wfile.flush()

        def weather(self):
            if args.hold:
                sys.stdin.readline()
            if args.weather_mode == "notfound":
                self.send_error(404)
                return
            if args.weather_mode == "slow":
                time.sleep(6)
            body = weather_answer(args, self.path.split("?", 1)[1])
            self.send_response(200)
            self.send_header("Content-Type", "application/json;charset=UTF-8")
            self.send_whole(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
