#!/usr/bin/env python3
"""Serves camera-page.html on 127.0.0.1 (a port the system picks, written to PORT-FILE), appends
each report the page POSTs to /report as one JSON line to REPORTS-FILE, and answers /command with
the content of COMMAND-FOLDER/<browser> (empty when there is none), which the test script writes.

Usage: camera-page-server.py PORT-FILE REPORTS-FILE COMMAND-FOLDER"""
import http.server
import json
import os
import sys
import time
import urllib.parse

Here = os.path.dirname(os.path.abspath(__file__))
PortFile, ReportsFile, CommandFolder = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    def Reply(self, Status, Type, Body):
        self.send_response(Status)
        self.send_header("Content-Type", Type)
        self.send_header("Content-Length", str(len(Body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(Body)

    def do_GET(self):
        Url = urllib.parse.urlparse(self.path)
        if Url.path == "/camera-page.html":
            with open(os.path.join(Here, "camera-page.html"), "rb") as File:
                self.Reply(200, "text/html; charset=utf-8", File.read())
        elif Url.path == "/command":
            # Only a plain word names a command file: nothing from the request reaches a path.
            Browser = urllib.parse.parse_qs(Url.query).get("browser", [""])[0]
            Command = b""
            if Browser.isalnum():
                try:
                    with open(os.path.join(CommandFolder, Browser), "rb") as File:
                        Command = File.read()
                except FileNotFoundError:
                    pass
            self.Reply(200, "text/plain", Command)
        else:
            self.Reply(404, "text/plain", b"not found")

    def do_POST(self):
        Length = int(self.headers.get("Content-Length", "0"))
        Body = self.rfile.read(Length)
        if urllib.parse.urlparse(self.path).path != "/report":
            self.Reply(404, "text/plain", b"not found")
            return
        Report = json.loads(Body)
        # When the report came, by this machine's clock: a page that stopped reporting shows.
        Report["received"] = time.time()
        with open(ReportsFile, "a") as File:
            File.write(json.dumps(Report) + "\n")
        self.Reply(204, "text/plain", b"")

    def log_message(self, *Arguments):
        pass


Server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(PortFile + ".new", "w") as File:
    File.write(str(Server.server_address[1]))
os.rename(PortFile + ".new", PortFile)
Server.serve_forever()
