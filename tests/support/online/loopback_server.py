#!/usr/bin/env python3
"""A loopback stand-in for the online patch library, its file host and the release
information service, for tests. Standard library only; it binds 127.0.0.1 and nothing else.

Start: loopback_server.py [--token TOKEN] [--tls CERT KEY]
With --tls it speaks HTTPS with the given certificate (tests use a self-signed one that no
client trusts, to show that certificates are verified).
It prints "PORT <n>" on its first line of standard output, then serves until it is killed
or receives POST /__control {"command": "quit"}.

Protocol (what the client speaks):
  GET    /patches                 the stored patches as a JSON array (needs the bearer token)
  POST   /upload                  stores a patch from the body and the upload headers
  DELETE /delete/<uuid>           removes a patch when the body's tripKey matches its owner's
  GET    /files/<path>            a stored patch file
  GET    /products/<id>/release   the release information set with "set_release"

Control (POST /__control with a JSON object; the reply is JSON):
  {"command": "rule", "path": P, ...}  misbehave on requests whose path starts with P
      "status": n, "body": text, "contentType": text, "delay": s   a fixed reply
      "hold": name              ... sent only once the gate of that name is released
      "behaviour": "stall"      read the request, then send nothing for "seconds"
                   "trickle"    headers promising "size" bytes, then one byte per "interval" s
                   "close"      read the request, close the connection without a reply
                   "redirect"   302 to "location"
                   "huge"       a 200 reply of "size" bytes
                   "keys"       a 200 reply [{"k0":0,"k1":0,...}]: one object of "count"
                                distinct keys
  {"command": "clear_rules"}
  {"command": "add_patch", "patch": {...}, "file": text}   store a patch (and its file)
  {"command": "set_release", "release": {...}}
  {"command": "requests"}      every request received (not control ones), in order:
                               method, path, headers ([name, value] in order), body (base64)
  {"command": "release", "gate": name}   lets the replies held at that gate go (and any later)
  {"command": "reset"}         no rules, patches, release or recorded requests; every gate released
  {"command": "quit"}
"""

import argparse
import base64
import hashlib
import http.server
import json
import os
import socketserver
import sys
import threading
import time


class State:
    def __init__(self, token):
        self.lock = threading.Lock()
        self.token = token
        self.gates = {}
        self.reset()

    def reset(self):
        self.rules = []
        self.patches = []
        self.files = {}
        self.release = None
        self.requests = []
        for gate in self.gates.values():
            gate.set()
        self.gates = {}

    def gate(self, name):
        """The gate of that name (call with the lock held)."""
        return self.gates.setdefault(name, threading.Event())


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LoopbackPatchLibrary/1"

    def log_message(self, *args):
        pass

    # --- plumbing -------------------------------------------------------------------
    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def reply(self, status, body=b"", content_type="application/json", extra=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if body:
            self.wfile.write(body)
        self.close_connection = True

    def reply_json(self, status, value):
        self.reply(status, json.dumps(value))

    def handle_any(self):
        body = self.read_body()
        state = self.server.state
        if self.path == "/__control":
            return self.control(json.loads(body.decode("utf-8") or "{}"))
        with state.lock:
            state.requests.append({
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": base64.b64encode(body).decode("ascii"),
            })
            rule = next((r for r in reversed(state.rules) if self.path.startswith(r.get("path", "/"))), None)
        if rule is not None:
            return self.misbehave(rule)
        return self.serve(body)

    do_GET = do_POST = do_DELETE = do_PUT = handle_any

    # --- misbehaviour ---------------------------------------------------------------
    def misbehave(self, rule):
        behaviour = rule.get("behaviour", "reply")
        if behaviour == "stall":
            time.sleep(float(rule.get("seconds", 30)))
            self.close_connection = True
        elif behaviour == "close":
            self.close_connection = True
            self.connection.shutdown(2)
        elif behaviour == "redirect":
            self.reply(302, "", "text/plain", {"Location": rule["location"]})
        elif behaviour == "trickle":
            size = int(rule.get("size", 100000))
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            self.wfile.flush()
            try:
                for _ in range(size):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(float(rule.get("interval", 0.2)))
            except OSError:
                pass
            self.close_connection = True
        elif behaviour == "huge":
            size = int(rule.get("size", 64 << 20))
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"[" + b" " * 65535
            try:
                sent = 0
                while sent < size:
                    part = chunk[: min(len(chunk), size - sent)]
                    self.wfile.write(part)
                    sent += len(part)
            except OSError:
                pass
            self.close_connection = True
        elif behaviour == "keys":
            count = int(rule.get("count", 200000))
            members = ",".join('"k%d":0' % i for i in range(count))
            self.reply(200, "[{" + members + "}]")
        else:
            if "hold" in rule:
                with self.server.state.lock:
                    gate = self.server.state.gate(rule["hold"])
                gate.wait(120)
            time.sleep(float(rule.get("delay", 0)))
            self.reply(int(rule.get("status", 200)), rule.get("body", ""),
                       rule.get("contentType", "application/json"))

    # --- the protocol ---------------------------------------------------------------
    def serve(self, body):
        state = self.server.state
        path = self.path
        if path == "/patches" and self.command == "GET":
            if self.headers.get("Authorization") != "Bearer " + state.token:
                return self.reply_json(401, {"error": "unauthorized"})
            with state.lock:
                return self.reply_json(200, state.patches)
        if path == "/upload" and self.command == "POST":
            return self.upload(body)
        if path.startswith("/delete/") and self.command == "DELETE":
            return self.delete(path[len("/delete/"):], body)
        if path.startswith("/files/") and self.command == "GET":
            with state.lock:
                data = state.files.get(path[len("/files/"):])
            if data is None:
                return self.reply(404, "<html><body>Not Found</body></html>", "text/html")
            return self.reply(200, data, "application/xml")
        if path.startswith("/products/") and path.endswith("/release") and self.command == "GET":
            with state.lock:
                release = state.release
            if release is None:
                return self.reply_json(404, {"error": "no such product"})
            return self.reply_json(200, release)
        return self.reply(404, "<html><body>Not Found</body></html>", "text/html")

    def upload(self, body):
        state = self.server.state
        h = self.headers
        uuid = h.get("file-uuid", "")
        md5 = h.get("patch-md5", "")
        trip_key = h.get("trip-key", "")
        if not trip_key:
            return self.reply_json(403, {"error": "missing trip key"})
        with state.lock:
            for p in state.patches:
                if p["patchMD5"] == md5:
                    return self.reply_json(409, {"error": "This patch is already in the library.",
                                                 "details": {"existingProgramName": p["programName"],
                                                             "existingAuthorName": p["authorName"]}})
            from urllib.parse import unquote
            s3 = "patches/" + h.get("file-name", uuid + ".zorprog")
            state.patches.append({
                "programName": unquote(h.get("program-name", "")),
                "authorName": unquote(h.get("author-name", "")),
                "tripKeyMD5": hashlib.md5(trip_key.encode("utf-8")).hexdigest(),
                "comment": unquote(h.get("comment", "")),
                "uuid": uuid,
                "uploadDate": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
                "patchMD5": md5,
                "s3Path": s3,
            })
            state.files[s3] = body
        return self.reply_json(200, {"message": "Uploaded", "uuid": uuid})

    def delete(self, uuid, body):
        state = self.server.state
        from urllib.parse import unquote
        uuid = unquote(uuid)
        try:
            trip_key = json.loads(body.decode("utf-8")).get("tripKey", "")
        except (ValueError, AttributeError):
            return self.reply_json(400, {"error": "bad request", "reason": "body is not JSON"})
        digest = hashlib.md5(trip_key.encode("utf-8")).hexdigest()
        with state.lock:
            found = [p for p in state.patches if p["uuid"] == uuid]
            if not found:
                return self.reply_json(404, {"error": "not found", "reason": "no patch " + uuid})
            if any(p["tripKeyMD5"] != digest for p in found):
                return self.reply_json(403, {"error": "forbidden"})
            state.patches = [p for p in state.patches if p["uuid"] != uuid]
        return self.reply_json(200, {"message": "Deleted"})

    # --- control --------------------------------------------------------------------
    def control(self, message):
        state = self.server.state
        command = message.get("command")
        with state.lock:
            if command == "rule":
                state.rules.append(message)
            elif command == "clear_rules":
                state.rules = []
            elif command == "add_patch":
                patch = message["patch"]
                state.patches.append(patch)
                if "file" in message:
                    state.files[patch.get("s3Path", "")] = message["file"].encode("utf-8")
            elif command == "set_release":
                state.release = message.get("release")
            elif command == "requests":
                return self.reply_json(200, state.requests)
            elif command == "release":
                state.gate(message.get("gate", "")).set()
            elif command == "reset":
                state.reset()
            elif command == "quit":
                threading.Thread(target=self.server.shutdown, daemon=True).start()
            else:
                return self.reply_json(400, {"error": "unknown command"})
        return self.reply_json(200, {"ok": True})


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--token", default="test-token")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    if args.tls:
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.state = State(args.token)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()

    # A test program that ends without saying "quit" (killed at its time limit, or aborted)
    # leaves no server behind: the server goes once its parent has.
    parent = os.getppid()

    def watch_parent():
        while os.getppid() == parent:
            time.sleep(1)
        server.shutdown()

    threading.Thread(target=watch_parent, daemon=True).start()
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    main()
